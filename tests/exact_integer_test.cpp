#include "exact_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "helpers.h"

namespace {

std::vector<std::uint32_t> repeated(std::uint32_t factor, int times) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(times), factor);
}

struct ProductCase {
  std::uint32_t start;
  std::vector<std::uint32_t> factors;
  std::string expected;
};

// Products that cross limbs, leave zero limbs inside and at the top, carry through limbs of
// nines, and fill every digit there is.
TEST(ExactInteger, MultipliesAndWritesItsDecimalDigits) {
  const ProductCase cases[] = {
      {0, {}, "0"},
      {7, {}, "7"},
      {4294967295, {}, "4294967295"},
      {4294967295, {4294967295}, "18446744065119617025"},
      {1, repeated(65536, 4), "18446744073709551616"},
      {999999999, {999999999}, "999999998000000001"},
      {1000000001, {1000000000}, "1000000001000000000"},
      {1000000000, repeated(1000000000, 2), "1" + std::string(27, '0')},
      {2,
       {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
        43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97},
       "2305567963945518424753102147331756070"},
      {1, repeated(10, 100), "1" + std::string(100, '0')},
      {1, repeated(10, ExactIntegerDigits - 1), "1" + std::string(ExactIntegerDigits - 1, '0')},
      {4294967295, {1000000000, 0}, "0"},
  };
  for (const ProductCase& c : cases) {
    ExactInteger number = exactInteger(c.start);
    for (const std::uint32_t factor : c.factors) {
      multiply(number, factor);
    }
    EXPECT_EQ(decimal(number), c.expected)
        << c.start << " times " << c.factors.size() << " factors";
  }
}

// A product past the limbs there are ends the program rather than being cut short into a wrong
// number, in either size.
TEST(ExactIntegerDeathTest, EndsTheProgramRatherThanOverflow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ExactInteger number = exactInteger(1);
        for (std::size_t i = 0; i < ExactIntegerLimbs; ++i) {
          multiply(number, 1000000000);
        }
      },
      "");
  EXPECT_DEATH(
      {
        LargeExactInteger number;
        setExactInteger(number, 1);
        for (std::size_t i = 0; i < LargeExactIntegerLimbs; ++i) {
          multiply(number, 1000000000);
        }
      },
      "");
}

}  // namespace
