#pragma once

// The period's walk round the trial's cycles: the walkers that go at once, the search for where
// the next one starts, and the driver.
#include <cstdint>
#include <cstring>

// Each step of one walk waits for the load before it, so several walkers go at once, each along a
// stretch of a cycle from a start of its own, and the processor overlaps their loads.
inline constexpr int CycleWalkers = 8;

// The lowest slot from `from` on whose value is not negative, the mark of a visited slot in the
// walk; m when there is none. Visited slots come in long runs once a walk is under way, so
// they are skipped a block at a time, two slots to a 64-bit word: a block is visited throughout
// when every slot's sign bit is set (which lies at bits 31 and 63 of a word in either byte order).
inline std::int32_t firstUnvisited(const std::int32_t* slots, std::int32_t m, std::int32_t from) {
  constexpr std::int32_t Block = 16;
  constexpr std::uint64_t BothSigns = 0x8000000080000000;
  std::int32_t position = from;
  for (; position + Block <= m; position += Block) {
    std::uint64_t all = ~std::uint64_t{0};
    for (std::int32_t i = 0; i < Block; i += 2) {
      std::uint64_t pair;
      std::memcpy(&pair, slots + position + i, sizeof pair);
      all &= pair;
    }
    if ((all & BothSigns) != BothSigns) {
      break;
    }
  }
  while (position < m && slots[position] < 0) {
    ++position;
  }
  return position;
}

// The walk goes so: as many walkers as there are start at the lowest unvisited
// positions; while all of them walk they step together, and once fewer are left, one by one;
// whenever a stretch ends, its walker starts again or, with nothing left to visit, stops. The
// walk gives startWalker, stepTogether, stepEach and endStretches.
template <typename Walk>
void walkAll(Walk& walk) {
  while (walk.walking < CycleWalkers && startWalker(walk, walk.walking)) {
    ++walk.walking;
  }
  while (walk.walking > 0) {
    if (walk.walking == CycleWalkers) {
      stepTogether(walk);
    } else {
      stepEach(walk);
    }
    endStretches(walk);
  }
}
