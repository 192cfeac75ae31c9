#pragma once

#include <cstdint>

// The cycles of the trial on m cards: each position's card goes to the next position of its
// cycle in one trial, and the last position's to the first. Positions are counted from 1 at the
// top. They are read out a cycle at a time, each from its lowest position, in the order of those.
struct TrialCycles {
  std::uint64_t* read;  // bit p - 1 is set once position p has been read out
  std::int32_t m;
  std::int32_t first;  // the first position of the cycle being read, 0 before the first cycle
  std::int32_t next;   // the position it reads next, 0 once it is read to its end
};

// Makes ready to read the cycles of the trial on m cards (1 <= m <= INT32_MAX) from the first:
// one bit of memory for each position. False where the system gives not that much.
bool findTrialCycles(TrialCycles& cycles, std::int32_t m);

// Gives the memory back.
void releaseTrialCycles(TrialCycles& cycles);

// Goes on to the next cycle; false when every cycle has been read.
bool nextTrialCycle(TrialCycles& cycles);

// The positions of the cycle that follow those read before, at most `capacity` of them (at least
// 1), into `positions`; how many, 0 at the cycle's end.
std::int32_t readCyclePositions(TrialCycles& cycles, std::int32_t* positions,
                                std::int32_t capacity);
