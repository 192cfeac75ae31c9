#pragma once
// Small things that the unit tests, the fuzz target and the benchmarks share.

#include <algorithm>
#include <cstdint>
#include <string>

#include "exact_integer.h"
#include "interrupt.h"

// An interrupt that never comes, for work that is not meant to be stopped.
inline const InterruptFlag noInterrupt{0};

// What a slot outside the deck holds, so that a card written past the deck's end shows.
inline constexpr std::int32_t Guard = -7;

// Slots 0 to `slots`-1 hold guards, then the first m hold cards 1..m: the starting deck.
inline void layOutCards(std::int32_t* cards, std::int32_t slots, std::int32_t m) {
  std::fill(cards, cards + slots, Guard);
  for (std::int32_t i = 0; i < m; ++i) {
    cards[i] = i + 1;
  }
}

// Whether every slot from `from` (or 0, for a deck of no cards) up to `slots` still holds its
// guard.
inline bool guardsIntact(const std::int32_t* cards, std::int32_t from, std::int32_t slots) {
  return std::all_of(cards + std::max(from, 0), cards + slots,
                     [](std::int32_t card) { return card == Guard; });
}

template <std::size_t Limbs>
std::string decimal(const BaseBillionInteger<Limbs>& number) {
  std::string digits(BaseBillionInteger<Limbs>::Digits, '0');
  digits.resize(writeDecimal(number, digits.data()));
  return digits;
}

// The remainder of a decimal number of any length, for periods of hundreds of digits.
inline std::uint32_t remainder(const std::string& decimal, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  for (const char digit : decimal) {
    rest = (rest * 10 + static_cast<std::uint64_t>(digit - '0')) % divisor;
  }
  return static_cast<std::uint32_t>(rest);
}
