#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "interrupt.h"

inline constexpr std::int32_t DeckCapacity = 100000;

// Position 0 is the top card. Only positions 0 to m-1 are in use; the rest are never read
// or written, so the deck is not cleared between runs. The deal works on whole 64-byte blocks
// of the deck, so it starts on a block boundary.
struct alignas(64) Deck {
  std::int32_t cards[DeckCapacity];
};

// The stack of every thread that keeps a deck in a frame: the main thread, where the dialogue, the
// experiment and the cycles keep theirs, and each worker of the period table. The build reads it
// from here for the Windows program's reserve, and the stack failures' texts name it.
inline constexpr std::size_t DeckStackBytes = 1024 * 1024;
static_assert(sizeof(Deck) + 256 * 1024 <= DeckStackBytes,
              "the stack holds a deck and the calls around it, the period's factors included");

// One trial: deal the deck card by card, alternately onto the table and under the deck,
// then pick up the table pile. Requires m <= DeckCapacity; m <= 0 changes nothing. False when
// the interrupt came partway: the deck is then left half dealt, for nobody to print.
bool runTrial(Deck& deck, std::int32_t m, const InterruptFlag& interrupt);

// The deal: afterwards positions 0 to m-1 list the cards in the order they reached the table.
// False, the deal unfinished, when the interrupt came partway.
bool dealUnder(Deck& deck, std::int32_t m, const InterruptFlag& interrupt);

// Picking up the table pile: the card dealt last becomes the top.
void reverseDeck(Deck& deck, std::int32_t m);

// The starting deck: position i holds card i + 1. Requires m <= DeckCapacity.
void layOutStartingDeck(Deck& deck, std::int32_t m);

// The deck that one trial makes from the starting deck 1..m, laid out card by card in O(m)
// rather than dealt in O(m*m). Requires m <= DeckCapacity; m <= 0 lays out nothing.
void layOutDeckAfterOneTrial(Deck& deck, std::int32_t m);

// The same into `slots` (DeckCapacity of them), where what it lays out is read as positions: the
// card at each position is the position it started from.
void layOutPositionsAfterOneTrial(std::int32_t* slots, std::int32_t m);

// Where the card at position q (0 <= q < m) lies after one trial, in O(1) for any m up to
// INT32_MAX: traced as in layOutPositionsAfterOneTrial, the distance 2m - 1 - q halves until it is
// odd, 2k + 1, and k is the position. Where a whole deck's positions are wanted at once, the
// layout above fills them faster while they fit the cache.
constexpr std::int32_t positionAfterTrial(std::int32_t m, std::int32_t q) {
  const std::uint64_t distance =
      2 * static_cast<std::uint64_t>(m) - 1 - static_cast<std::uint64_t>(q);
  return static_cast<std::int32_t>((distance >> std::countr_zero(distance)) / 2);
}
