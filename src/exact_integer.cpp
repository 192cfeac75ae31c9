/*
 * Integers held as base-10^9 limbs, lowest first, are set from a 32-bit value, multiplied in place
 * by 32-bit factors (aborting when the carry outgrows capacity) and written in decimal: the top
 * limb without leading zeros, each lower limb as nine digits.
 */
#include "exact_integer.h"

#include <cstdlib>

namespace {

constexpr std::uint32_t LimbBase = 1000000000;
constexpr std::size_t LimbDigits = 9;

// A limb's nine digits, leading zeros included.
void writeLimb(std::uint32_t limb, char* digits) {
  for (std::size_t i = LimbDigits; i > 0; --i) {
    digits[i - 1] = static_cast<char>('0' + limb % 10);
    limb /= 10;
  }
}

}  // namespace

void setLimbs(std::uint32_t* limbs, std::size_t& count, std::uint32_t value) {
  limbs[0] = value % LimbBase;
  limbs[1] = value / LimbBase;
  // Any 32-bit value needs at most two limbs: 4000000000 becomes limbs 0 and 4.
  count = limbs[1] == 0 ? 1 : 2;
}

void multiplyLimbs(std::uint32_t* limbs, std::size_t& count, std::size_t capacity,
                   std::uint32_t factor) {
  // A limb times a 32-bit factor, plus a carry below 2^32, stays below 2^64.
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
    limbs[i] = static_cast<std::uint32_t>(product % LimbBase);
    carry = product / LimbBase;
  }
  for (; carry != 0; carry /= LimbBase) {
    if (count == capacity) {
      std::abort();
    }
    limbs[count++] = static_cast<std::uint32_t>(carry % LimbBase);
  }
  // A factor of 0 leaves zero limbs on top; dropping them keeps the rule that the top limb is 0
  // only when it is the only one.
  while (count > 1 && limbs[count - 1] == 0) {
    --count;
  }
}

std::size_t writeLimbsDecimal(const std::uint32_t* limbs, std::size_t count, char* digits) {
  char top[LimbDigits];
  writeLimb(limbs[count - 1], top);
  std::size_t zeros = 0;
  // At most eight zeros are skipped, so the number zero still writes one digit.
  while (zeros + 1 < LimbDigits && top[zeros] == '0') {
    ++zeros;
  }
  std::size_t length = LimbDigits - zeros;
  for (std::size_t i = 0; i < length; ++i) {
    digits[i] = top[zeros + i];
  }
  writeNineDigitLimbs(limbs, count - 1, digits + length);
  // Limbs {5, 12} give "12" and then "000000005": 2 + 9 = 11 digits.
  return length + LimbDigits * (count - 1);
}

void writeNineDigitLimbs(const std::uint32_t* limbs, std::size_t count, char* digits) {
  for (std::size_t i = count; i > 0; --i) {
    writeLimb(limbs[i - 1], digits);
    digits += LimbDigits;
  }
}
