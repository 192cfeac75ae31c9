#pragma once
// The trial done with real cards, as a model that shares nothing with the program: unit tests
// check the deal against it, process tests the lines of `deal-under M N`.

#include <cstdint>
#include <deque>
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
