#include "deck.h"

#include <utility>

#include "deal_kernels.h"

namespace {

// Steps of the deal between two looks at the interrupt: each moves at most m cards, so at the
// largest deck a look comes within about a millisecond (bench/README.md). It is a whole number
// of the kernels' passes (16 and 8 steps), so that no slice ends in steps made one at a time.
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

void layOutStartingDeck(Deck& deck, std::int32_t m) {
  for (std::int32_t i = 0; i < m; ++i) {
    deck.cards[i] = i + 1;
  }
}

// Number the moves of the deal 0, 1, 2, ...: each takes the top card, onto the table at an even
// move and under the deck at an odd one, and a card put under at move i is on top again at move
// m + (i - 1) / 2. So the card dealt t-th, at move 2t, is traced back by q -> 2q - (2m - 1),
// which doubles its distance from 2m - 1 each time, until q < m is where it started:
// q = 2m - 1 - (2m - 1 - 2t) * 2^s for the least such s. Picked up, it lies at k = m - 1 - t,
// so 2m - 1 - 2t = 2k + 1: s is 0 for the bottom half of the deck, 1 for the quarter above it,
// and so on, and each run of positions is filled in one plain loop.
void layOutDeckAfterOneTrial(Deck& deck, std::int32_t m) {
  layOutPositionsAfterOneTrial(deck.cards, m);
}

void layOutPositionsAfterOneTrial(std::int32_t* slots, std::int32_t m) {
  std::int32_t end = m;
  for (int s = 0; end > 0; ++s) {
    // The least k with (2k + 1) * 2^s >= m: from there on, s doublings take q below m.
    const std::int32_t begin = (((m - 1) >> s) + 1) / 2;
    for (std::int32_t k = begin; k < end; ++k) {
      slots[k] = 2 * m - ((2 * k + 1) << s);
    }
    end = begin;
  }
}
