#include "deck.h"

#include <utility>

#include "deal_kernels.h"

void runTrial(Deck& deck, std::int32_t m) {
  dealUnder(deck, m);
  reverseDeck(deck, m);
}

void dealUnder(Deck& deck, std::int32_t m) {
  // Asking costs a load and a test of what the processor was found to have at start-up.
  dealUnderWith(fastestDealKernel(), deck.cards, m);
}

void reverseDeck(Deck& deck, std::int32_t m) {
  const std::int32_t half = m / 2;
  for (std::int32_t i = 0; i < half; ++i) {
    std::swap(deck.cards[i], deck.cards[m - 1 - i]);
  }
}
