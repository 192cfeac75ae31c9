#include "exact_integer.h"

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

ExactInteger exactInteger(std::uint32_t value) {
  ExactInteger number{};
  number.limbs[0] = value % LimbBase;
  number.limbs[1] = value / LimbBase;
  number.count = number.limbs[1] == 0 ? 1 : 2;
  return number;
}

void multiply(ExactInteger& number, std::uint32_t factor) {
  // A limb times a 32-bit factor, plus a carry below 2^32, stays below 2^64.
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < number.count; ++i) {
    const std::uint64_t product = std::uint64_t{number.limbs[i]} * factor + carry;
    number.limbs[i] = static_cast<std::uint32_t>(product % LimbBase);
    carry = product / LimbBase;
  }
  for (; carry != 0 && number.count < ExactIntegerLimbs; carry /= LimbBase) {
    number.limbs[number.count++] = static_cast<std::uint32_t>(carry % LimbBase);
  }
  while (number.count > 1 && number.limbs[number.count - 1] == 0) {
    --number.count;
  }
}

std::size_t writeDecimal(const ExactInteger& number, char* digits) {
  char top[LimbDigits];
  writeLimb(number.limbs[number.count - 1], top);
  std::size_t zeros = 0;
  while (zeros + 1 < LimbDigits && top[zeros] == '0') {
    ++zeros;
  }
  std::size_t length = LimbDigits - zeros;
  for (std::size_t i = 0; i < length; ++i) {
    digits[i] = top[zeros + i];
  }
  for (std::size_t i = number.count - 1; i > 0; --i) {
    writeLimb(number.limbs[i - 1], digits + length);
    length += LimbDigits;
  }
  return length;
}
