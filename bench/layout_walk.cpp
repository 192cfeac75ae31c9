// The reference for the period of a large deck: the plain O(m) way, one thread. The deck after one
// trial is laid out as where each position's card goes (4 bytes a position), then each cycle is
// walked in turn from its lowest unvisited position, the visited ones marked in the layout itself;
// it prints how many distinct cycle lengths there are, which the period is made from.
// Usage: layout_walk M
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "deck.h"

int main(int count, char** arguments) {
  if (count != 2) {
    std::fprintf(stderr, "usage: layout_walk M\n");
    return 2;
  }
  const auto m = static_cast<std::int32_t>(std::atoll(arguments[1]));
  auto* next = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * std::size_t(m)));
  if (next == nullptr) {
    std::fprintf(stderr, "layout_walk: no memory for %d positions\n", m);
    return 1;
  }
  for (std::int32_t q = 0; q < m; ++q) {
    next[q] = positionAfterTrial(m, q);
  }
  std::set<std::int32_t> lengths;
  for (std::int32_t start = 0; start < m; ++start) {
    std::int32_t length = 0;
    for (std::int32_t p = start; next[p] >= 0; ++length) {
      const std::int32_t to = next[p];
      next[p] = -1;
      p = to;
    }
    if (length > 0) {
      lengths.insert(length);
    }
  }
  std::printf("%zu\n", lengths.size());
  std::free(next);
  return 0;
}
