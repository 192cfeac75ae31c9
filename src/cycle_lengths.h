#pragma once

#include <cstddef>
#include <cstdint>

#include "interrupt.h"
#include "progress.h"
#include "workers.h"

// The lengths of the trial's cycles on a deck of any size up to INT32_MAX, each found once, at the
// lowest position of its cycle, and counted by length. No deck is laid out: each position walks
// where its card goes (positionAfterTrial), trial after trial, until it meets a lower position,
// which ends the walk, or comes back to itself, which makes it the lowest of its cycle and gives
// the cycle's length. The walk needs no memory beyond the count of each length.
//
// Distinct lengths add up to at most the deck size, so there are at most 65,535 of them (the
// first 65,536 numbers add up to more than INT32_MAX). They are counted in a table of twice as
// many slots, so that a slot is always found after a few probes.
inline constexpr std::size_t MostDistinctCycleLengths = 65535;
inline constexpr std::size_t CycleLengthSlots = 131072;
static_assert(CycleLengthSlots >= 2 * MostDistinctCycleLengths);

struct CycleLengths {
  // Each slot holds a length in its upper 32 bits and how many cycles have it in its lower 32
  // (no more than the deck size), 0 when empty. After a walk the first `distinct` slots hold the
  // lengths found, ascending, and the rest are empty.
  std::uint64_t* slots;
  std::size_t distinct;
};

// The table, 1 MB from the heap, empty; false where the system gives no memory.
bool makeCycleLengths(CycleLengths& lengths);
void freeCycleLengths(CycleLengths& lengths);

// Counts the cycles of the trial on m cards (1 <= m <= INT32_MAX) by length, into `lengths`. A
// large deck is walked on every processor that `workers` offer, its positions handed out a few
// thousand at a time. False, the count unfinished, when the interrupt came first.
// Between the chunks it walks itself, the caller's thread shows the positions walked, after
// `positionsBefore` of earlier walks, on `progress` where it is given.
bool countCycleLengths(CycleLengths& lengths, std::int32_t m, const ThreadServices& workers,
                       const InterruptFlag& interrupt, ProgressLine* progress = nullptr,
                       std::uint64_t positionsBefore = 0);

inline std::uint32_t lengthAt(const CycleLengths& lengths, std::size_t i) {
  return static_cast<std::uint32_t>(lengths.slots[i] >> 32);
}

inline std::uint32_t countAt(const CycleLengths& lengths, std::size_t i) {
  return static_cast<std::uint32_t>(lengths.slots[i]);
}
