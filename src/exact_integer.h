#pragma once

#include <cstddef>
#include <cstdint>

// A non-negative integer held exactly in base 10^9, so that its decimal digits come straight out
// of its limbs, with room for `Limbs` limbs: two sizes, one for the periods of the decks that the
// table works out by the thousand, one for a period of any deck size.
template <std::size_t Limbs>
struct BaseBillionInteger {
  static constexpr std::size_t Digits = 9 * Limbs;
  std::uint32_t limbs[Limbs];  // limbs[0] is the lowest, each below 10^9
  std::size_t count;  // limbs in use, at least 1; the top one is not 0 unless it is the only one
};

// The largest period of any deck of up to DeckCapacity cards has at most 490 digits
// (tests/period_test.cpp works the bound out).
inline constexpr std::size_t ExactIntegerLimbs = 56;
using ExactInteger = BaseBillionInteger<ExactIntegerLimbs>;
inline constexpr std::size_t ExactIntegerDigits = ExactInteger::Digits;

// A period is the least common multiple of cycle lengths that add up to the deck size m, so it is
// at most Landau's g(m), the largest such multiple of any numbers that add up to m; and
// ln g(m) <= 1.05314 sqrt(m ln m) for every m >= 1 (Massias, Nicolas and Robin, 1989), which at
// m = 2147483647 is 226,225: at most 98,249 decimal digits, 10,917 limbs. (The longest period
// below 2^31 has 3,585 digits; tests/period_test.cpp holds the bound.)
inline constexpr std::size_t LargeExactIntegerLimbs = 10917;
using LargeExactInteger = BaseBillionInteger<LargeExactIntegerLimbs>;
inline constexpr std::size_t LargeExactIntegerDigits = LargeExactInteger::Digits;

// The arithmetic of both sizes, on their limbs.
void setLimbs(std::uint32_t* limbs, std::size_t& count, std::uint32_t value);
void multiplyLimbs(std::uint32_t* limbs, std::size_t& count, std::size_t capacity,
                   std::uint32_t factor);
std::size_t writeLimbsDecimal(const std::uint32_t* limbs, std::size_t count, char* digits);

// Writes limbs[count - 1] down to limbs[0], nine digits each, leading zeros included: the digits
// that follow higher limbs, for a number written a few limbs at a time.
void writeNineDigitLimbs(const std::uint32_t* limbs, std::size_t count, char* digits);

template <std::size_t Limbs>
void setExactInteger(BaseBillionInteger<Limbs>& number, std::uint32_t value) {
  setLimbs(number.limbs, number.count, value);
}

inline ExactInteger exactInteger(std::uint32_t value) {
  ExactInteger number;
  setExactInteger(number, value);
  return number;
}

// A product with more limbs than the number holds ends the program at once: the sizes are chosen
// so that no period needs more, and a period cut short must never be written as if it were whole.
template <std::size_t Limbs>
void multiply(BaseBillionInteger<Limbs>& number, std::uint32_t factor) {
  multiplyLimbs(number.limbs, number.count, Limbs, factor);
}

// Writes the decimal digits, without leading zeros, from `digits` on: at most Digits of them.
// Returns how many.
template <std::size_t Limbs>
std::size_t writeDecimal(const BaseBillionInteger<Limbs>& number, char* digits) {
  return writeLimbsDecimal(number.limbs, number.count, digits);
}
