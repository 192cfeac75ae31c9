#include "shell_forms.h"

#include <algorithm>
#include <cstdlib>

#include "card_writer.h"
#include "cycles.h"
#include "deck.h"
#include "deck_after.h"
#include "period.h"
#include "period_table.h"
#include "texts.h"

namespace {

// The positions of every deck from `first` to `last` cards: a size's work grows with the size, so
// a range's is told by them.
std::uint64_t positionsOfSizes(std::int32_t first, std::int32_t last) {
  return (static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(last)) *
         (static_cast<std::uint64_t>(last - first) + 1) / 2;
}

void writePeriodLine(HeldOutput& output, std::int32_t m, const ExactInteger& period,
                     bool withSizes) {
  char digits[ExactIntegerDigits];
  const std::string_view decimal(digits, writeDecimal(period, digits));
  if (withSizes) {
    writeText(output, texts::periodTableSize, m);
  }
  hold(output, decimal);
  writeText(output, texts::lineEnd);
}

// A cycle is read a few positions at a time, and they are written before the next are read: each
// position read waits for the one before, and the processor goes on reading the next few while
// it writes these. At the largest deck 8 at a time take much less time than 256 do
// (bench/README.md has the figures).
constexpr std::int32_t PositionsAPiece = 8;

// A failed output ends the line at once: the rest would be work for nothing. So does the
// interrupt, looked at before each piece: the longest cycle's line is over half a megabyte, which
// a slow reader may take minutes over, and the program must end soon after the interrupt. False
// when the line was left unfinished so.
bool writeCycleLine(HeldOutput& output, TrialCycles& cycles, const InterruptFlag& interrupt,
                    std::uint64_t& written) {
  std::int32_t positions[PositionsAPiece];
  std::int32_t count = 0;
  for (bool first = true;
       !output.failed && (count = readCyclePositions(cycles, positions, PositionsAPiece)) > 0;
       first = false) {
    if (interrupted(interrupt)) {
      return false;
    }
    writePlainCards(output, positions, count, first);
    written += static_cast<std::uint64_t>(count);
  }
  writeText(output, texts::lineEnd);
  return true;
}

}  // namespace

namespace {

// One size takes well under a millisecond, even the largest (bench/README.md), so a look
// before each stops a table at once. A failed output ends it too: the rest would be work for
// nothing, and the caller sees the failure. Either way the workers take no more sizes.
bool writeTablePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                       const InterruptFlag& interrupt, const ThreadServices& workers,
                       const ProgressWatch& watch) {
  startPeriodTable(first, last, workers, interrupt);
  ProgressLine progress =
      startProgress(watch, texts::sizesDone, static_cast<std::uint64_t>(last - first) + 1,
                    positionsOfSizes(first, last));
  std::uint64_t workDone = 0;
  bool whole = true;
  for (std::int32_t m = first; m <= last && !output.failed; ++m) {
    const ExactInteger* const period = nextPeriod();
    if (period == nullptr) {
      whole = false;
      break;
    }
    writePeriodLine(output, m, *period, withSizes);
    workDone += static_cast<std::uint64_t>(m);
    showProgress(progress, static_cast<std::uint64_t>(m - first) + 1, workDone);
  }
  endProgress(progress);
  stopPeriodTable();
  return whole && !output.failed;
}

// A period of up to 98,249 digits, a few limbs at a time, so that the digits need little stack.
void writeLargePeriodLine(HeldOutput& output, std::int32_t m, const LargeExactInteger& period,
                          bool withSizes) {
  if (withSizes) {
    writeText(output, texts::periodTableSize, m);
  }
  char digits[ExactIntegerDigits];
  std::size_t below = period.count - 1;
  hold(output, {digits, writeLimbsDecimal(period.limbs + below, 1, digits)});
  while (below > 0) {
    const std::size_t limbs = std::min(below, ExactIntegerLimbs);
    below -= limbs;
    writeNineDigitLimbs(period.limbs + below, limbs, digits);
    hold(output, {digits, 9 * limbs});
  }
  writeText(output, texts::lineEnd);
}

// A deck beyond the table's is worked out one size at a time, each size's walk shared among the
// workers; the walk looks at the interrupt every few thousand positions. Its progress is counted
// in positions, the sizes' work.
bool writeLargePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                       WalkMemory& memory, const InterruptFlag& interrupt,
                       const ThreadServices& workers, const ProgressWatch& watch) {
  const std::uint64_t positions = positionsOfSizes(first, last);
  ProgressLine progress = startProgress(watch, texts::positionsDone, positions, positions);
  std::uint64_t positionsBefore = 0;
  bool whole = true;
  for (std::int64_t m = first; whole && m <= last && !output.failed; ++m) {
    const auto size = static_cast<std::int32_t>(m);
    whole = countCycleLengths(memory.lengths, size, workers, interrupt, &progress, positionsBefore);
    if (whole) {
      periodOfCycleLengths(memory.lengths, *memory.period);
      writeLargePeriodLine(output, size, memory.period->period, withSizes);
      positionsBefore += static_cast<std::uint64_t>(size);
    }
  }
  endProgress(progress);
  return whole && !output.failed;
}

}  // namespace

bool takeWalkMemory(WalkMemory& memory) {
  memory.period = static_cast<AnyPeriod*>(std::malloc(sizeof(AnyPeriod)));
  if (memory.period != nullptr && makeCycleLengths(memory.lengths)) {
    return true;
  }
  std::free(memory.period);
  memory.period = nullptr;
  return false;
}

void giveBackWalkMemory(WalkMemory& memory) {
  freeCycleLengths(memory.lengths);
  std::free(memory.period);
  memory.period = nullptr;
}

bool writePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  WalkMemory& memory, const InterruptFlag& interrupt, const ThreadServices& workers,
                  const ProgressWatch& watch) {
  if (first <= DeckCapacity && !writeTablePeriods(output, first, std::min(last, DeckCapacity),
                                                  withSizes, interrupt, workers, watch)) {
    return false;
  }
  return last <= DeckCapacity || writeLargePeriods(output, std::max(first, DeckCapacity + 1), last,
                                                   withSizes, memory, interrupt, workers, watch);
}

// An interrupt may leave the last line cut short, without its line end, as any tool's output
// stops where the tool was; the status it ends with tells a script so.
FormEnd writeCycles(HeldOutput& output, std::int32_t m, const InterruptFlag& interrupt,
                    const ProgressWatch& watch) {
  TrialCycles cycles;
  if (!findTrialCycles(cycles, m)) {
    return FormEnd::withoutMemory;
  }
  const auto positions = static_cast<std::uint64_t>(m);
  ProgressLine progress = startProgress(watch, texts::positionsDone, positions, positions);
  std::uint64_t written = 0;
  bool whole = true;
  while (whole && !output.failed && nextTrialCycle(cycles)) {
    whole = writeCycleLine(output, cycles, interrupt, written);
    showProgress(progress, written, written);
  }
  endProgress(progress);
  releaseTrialCycles(cycles);
  return whole && !output.failed ? FormEnd::whole : FormEnd::cut;
}

// The deck is written as the experiment writes each of its decks, a slice of cards between two
// looks at the interrupt, and stops at a failed output: the line may be 22.5 GB long.
// Its progress counts the cards put in place and then those written, as much work each.
FormEnd writeDeckAfter(HeldOutput& output, std::int32_t m, std::string_view trials,
                       const InterruptFlag& interrupt, const ProgressWatch& watch) {
  constexpr std::int32_t CardsBetweenLooks = 256;
  auto* const cards =
      static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(m), sizeof(std::int32_t)));
  if (cards == nullptr) {
    return FormEnd::withoutMemory;
  }
  const auto count = static_cast<std::uint64_t>(m);
  ProgressLine progress = startProgress(watch, texts::positionsDone, count, 2 * count);
  bool whole = layOutDeckAfterTrials(cards, m, trials, interrupt, &progress);
  for (std::int64_t i = 0; whole && !output.failed && i < m; i += CardsBetweenLooks) {
    whole = !interrupted(interrupt);
    if (whole) {
      writePlainCards(output, cards + i,
                      static_cast<std::int32_t>(std::min<std::int64_t>(CardsBetweenLooks, m - i)),
                      i == 0);
      showProgress(progress, static_cast<std::uint64_t>(i), count + static_cast<std::uint64_t>(i));
    }
  }
  endProgress(progress);
  std::free(cards);
  if (!whole || output.failed) {
    return FormEnd::cut;
  }
  writeText(output, texts::lineEnd);
  return FormEnd::whole;
}

bool writeCycleLengths(HeldOutput& output, std::int32_t m, WalkMemory& memory,
                       const InterruptFlag& interrupt, const ThreadServices& workers,
                       const ProgressWatch& watch) {
  const CycleLengths& lengths = memory.lengths;
  const auto positions = static_cast<std::uint64_t>(m);
  ProgressLine progress = startProgress(watch, texts::positionsDone, positions, positions);
  const bool counted = countCycleLengths(memory.lengths, m, workers, interrupt, &progress);
  endProgress(progress);
  if (!counted) {
    return false;
  }
  for (std::size_t i = 0; i < lengths.distinct && !output.failed; ++i) {
    if (interrupted(interrupt)) {
      return false;
    }
    writeText(output, texts::cycleLength, static_cast<std::int32_t>(lengthAt(lengths, i)));
    writeText(output, texts::cycleCount, static_cast<std::int32_t>(countAt(lengths, i)));
  }
  return !output.failed;
}
