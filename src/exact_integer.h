#pragma once

#include <cstddef>
#include <cstdint>

// A non-negative integer of up to ExactIntegerDigits decimal digits, held exactly in base 10^9 so
// that its decimal digits come straight out of its limbs. The largest period of any deck has at
// most 490 digits (tests/period_test.cpp works the bound out).
inline constexpr std::size_t ExactIntegerLimbs = 56;
inline constexpr std::size_t ExactIntegerDigits = 9 * ExactIntegerLimbs;

struct ExactInteger {
  std::uint32_t limbs[ExactIntegerLimbs];  // limbs[0] is the lowest, each below 10^9
  std::size_t count;  // limbs in use, at least 1; the top one is not 0 unless it is the only one
};

ExactInteger exactInteger(std::uint32_t value);

// The product must have at most ExactIntegerDigits digits.
void multiply(ExactInteger& number, std::uint32_t factor);

// Writes the decimal digits, without leading zeros, from `digits` on: at most ExactIntegerDigits.
// Returns how many.
std::size_t writeDecimal(const ExactInteger& number, char* digits);
