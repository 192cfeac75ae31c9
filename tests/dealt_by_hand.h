#pragma once
// The trial done with real cards, as a model that shares nothing with the program: unit tests
// check the deal against it, process tests the lines of `deal-under M N`.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <numeric>
#include <string>
#include <vector>

// Top card onto the table, next under the deck, until the deck is gone; then the table pile,
// last card on top, is picked up.
inline std::vector<std::int32_t> dealtByHand(const std::vector<std::int32_t>& cards) {
  std::deque<std::int32_t> inHand(cards.begin(), cards.end());
  std::vector<std::int32_t> pile;  // back is the top of the table pile
  while (!inHand.empty()) {
    pile.push_back(inHand.front());
    inHand.pop_front();
    if (!inHand.empty()) {
      inHand.push_back(inHand.front());
      inHand.pop_front();
    }
  }
  return {pile.rbegin(), pile.rend()};
}

// How many trials bring a deck of m cards back to its order, in decimal: the least common multiple
// of the lengths of the cycles that the cards go round, taken as the highest power of each prime
// among them, since it may run to a hundred digits.
inline std::string periodByHand(std::int32_t m) {
  std::vector<std::int32_t> cards(static_cast<std::size_t>(m));
  std::iota(cards.begin(), cards.end(), 0);
  const std::vector<std::int32_t> dealt = dealtByHand(cards);
  std::vector<bool> seen(cards.size());
  std::map<std::int32_t, std::int32_t> highestPowers;
  for (std::size_t start = 0; start < dealt.size(); ++start) {
    std::int32_t length = 0;
    for (std::size_t at = start; !seen[at]; at = static_cast<std::size_t>(dealt[at])) {
      seen[at] = true;
      ++length;
    }
    for (std::int32_t prime = 2; length > 1; ++prime) {
      std::int32_t power = 1;
      for (; length % prime == 0; length /= prime) {
        power *= prime;
      }
      highestPowers[prime] = std::max(highestPowers[prime], power);
    }
  }
  std::vector<int> digits{1};  // the lowest first
  for (const auto& [prime, power] : highestPowers) {
    int carry = 0;
    for (int& digit : digits) {
      const long long product = static_cast<long long>(digit) * power + carry;
      digit = static_cast<int>(product % 10);
      carry = static_cast<int>(product / 10);
    }
    for (; carry > 0; carry /= 10) {
      digits.push_back(carry % 10);
    }
  }
  std::string decimal;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    decimal += static_cast<char>('0' + *digit);
  }
  return decimal;
}
