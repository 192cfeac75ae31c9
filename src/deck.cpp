#include "deck.h"

#include <utility>

#include "deal_kernels.h"

namespace {

// Steps of the deal between two looks at the interrupt: each moves at most m cards, so at the
// largest deck a look comes every few milliseconds.
constexpr std::int32_t StepsBetweenLooks = 256;

}  // namespace

bool runTrial(Deck& deck, std::int32_t m, const InterruptFlag& interrupt) {
  if (!dealUnder(deck, m, interrupt)) {
    return false;
  }
  reverseDeck(deck, m);
  return true;
}

bool dealUnder(Deck& deck, std::int32_t m, const InterruptFlag& interrupt) {
  // Asking costs a load and a test of what the processor was found to have at start-up.
  const DealKernel kernel = fastestDealKernel();
  for (std::int32_t first = 1; first + 1 < m; first += StepsBetweenLooks) {
    if (interrupted(interrupt)) {
      return false;
    }
    dealStepsWith(kernel, deck.cards, m, first, first + StepsBetweenLooks);
  }
  return true;
}

void reverseDeck(Deck& deck, std::int32_t m) {
  const std::int32_t half = m / 2;
  for (std::int32_t i = 0; i < half; ++i) {
    std::swap(deck.cards[i], deck.cards[m - 1 - i]);
  }
}
