#include "records.h"

#include "card_writer.h"
#include "period.h"
#include "texts.h"

namespace {

void writePeriodLine(HeldOutput& output, std::int32_t m, bool withSizes) {
  char digits[ExactIntegerDigits];
  const std::string_view period(digits, writeDecimal(trialPeriod(m), digits));
  if (withSizes) {
    writeText(output, texts::periodTableSize, m);
  }
  hold(output, period);
  writeText(output, texts::lineEnd);
}

}  // namespace

bool writePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  const InterruptFlag& interrupt) {
  // One size takes well under a millisecond, even the largest (bench/README.md), so a look
  // before each stops a table at once. A failed output ends it too: the rest would be work for
  // nothing, and the caller sees the failure.
  for (std::int32_t m = first; m <= last && !output.failed; ++m) {
    if (interrupted(interrupt)) {
      return false;
    }
    writePeriodLine(output, m, withSizes);
  }
  return true;
}
