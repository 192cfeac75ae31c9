#include "deck.h"

#include <cstring>
#include <utility>

void runTrial(Deck& deck, std::int32_t m) {
  dealUnder(deck, m);
  reverseDeck(deck, m);
}

void dealUnder(Deck& deck, std::int32_t m) {
  std::int32_t* cards = deck.cards;
  // Step i: positions before i lie on the table, the card at i goes under the rest of the
  // deck. Moving the rest up one slot is one block move rather than a card at a time. The
  // last step moves nothing, so it is left out (and `i + 1 < m` cannot overflow for any m).
  for (std::int32_t i = 1; i + 1 < m; ++i) {
    const std::int32_t card = cards[i];
    std::memmove(cards + i, cards + i + 1, static_cast<std::size_t>(m - 1 - i) * sizeof *cards);
    cards[m - 1] = card;
  }
}

void reverseDeck(Deck& deck, std::int32_t m) {
  const std::int32_t half = m / 2;
  for (std::int32_t i = 0; i < half; ++i) {
    std::swap(deck.cards[i], deck.cards[m - 1 - i]);
  }
}
