// Stands in for the period unit until it arrives: the deck is dealt trial after trial until it is
// back in its starting order, which takes long for all but small decks.
#include "period.h"

#include <string_view>

#include "deck.h"

namespace {

bool inStartingOrder(const Deck& deck, std::int32_t m) {
  for (std::int32_t i = 0; i < m; ++i) {
    if (deck.cards[i] != i + 1) {
      return false;
    }
  }
  return true;
}

// False when the interrupt came first.
bool countTrials(Deck& deck, std::int32_t m, const InterruptFlag& interrupt,
                 std::uint64_t& period) {
  for (std::int32_t i = 0; i < m; ++i) {
    deck.cards[i] = i + 1;
  }
  period = 0;
  do {
    if (interrupted(interrupt) || !runTrial(deck, m, interrupt)) {
      return false;
    }
    ++period;
  } while (!inStartingOrder(deck, m));
  return true;
}

void writeNumber(ConsoleOutput& output, std::uint64_t number) {
  char digits[20];
  char* const end = digits + sizeof digits;
  char* start = end;
  do {
    *--start = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  const std::string_view text(start, static_cast<std::size_t>(end - start));
  writeText(output, Text{text, text});
}

}  // namespace

bool writePeriods(ConsoleOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  const InterruptFlag& interrupt) {
  Deck deck;
  for (std::int32_t m = first; m <= last && !output.failed; ++m) {
    std::uint64_t period = 0;
    if (!countTrials(deck, m, interrupt, period)) {
      return false;
    }
    if (withSizes) {
      writeNumber(output, static_cast<std::uint64_t>(m));
      writeText(output, Text{" ", " "});
    }
    writeNumber(output, period);
    writeText(output, Text{"\n", "\n"});
    showGathered(output);
  }
  return true;
}
