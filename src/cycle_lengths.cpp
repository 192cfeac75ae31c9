#include "cycle_lengths.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "deck.h"

namespace {

// Positions go to the threads this many at a time from a shared counter: every cycle's lowest
// position is low, so the walks that go round whole cycles gather at the bottom of the deck, and
// shared out in contiguous ranges they would all fall to the first thread. A chunk takes about a
// tenth of a millisecond to walk, so the interrupt, looked at between chunks, is seen at once.
constexpr std::int32_t PositionsPerChunk = 4096;

// A deck smaller than this is walked on the caller's thread alone, in a few milliseconds at most,
// of which starting and ending a thread for each processor would take a good part.
constexpr std::int32_t SharedFrom = 1 << 20;

// The walk's threads keep nothing on their stacks but a few numbers.
constexpr std::size_t WalkStackBytes = 64 * 1024;

// The walk that every thread takes part in; one at a time.
struct LengthWalk {
  std::int32_t m;
  std::uint64_t* slots;
  const InterruptFlag* interrupt;
  std::atomic<std::int64_t> handedOut;  // positions given to a thread so far
  std::atomic<std::int64_t> walked;     // positions whose walks are finished
  std::atomic<bool> stopped;            // by the interrupt
};

constinit LengthWalk walk{};

std::size_t slotOf(std::uint32_t length) {
  // Fibonacci hashing: the top bits of the product spread lengths that differ little.
  return static_cast<std::size_t>((std::uint64_t{length} * 0x9E3779B97F4A7C15) >> 47);
}
static_assert(CycleLengthSlots == std::size_t{1} << 17, "slotOf gives 17 bits");

// Several threads may find cycles of the same length at once: the first claims an empty slot for
// it, the others count in the slot it claimed.
void countCycle(std::uint32_t length) {
  const std::uint64_t first = std::uint64_t{length} << 32 | 1;
  for (std::size_t slot = slotOf(length);; slot = (slot + 1) % CycleLengthSlots) {
    std::atomic_ref<std::uint64_t> entry(walk.slots[slot]);
    std::uint64_t seen = 0;
    if (entry.compare_exchange_strong(seen, first, std::memory_order_relaxed)) {
      return;
    }
    if (seen >> 32 == length) {
      entry.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
}

constexpr std::uint32_t StepsBetweenLooks = 1 << 20;

// Walks on from `p`, `length` steps from `q`, until the walk meets q or a lower position, and
// counts the cycle if it came back to q; false if the interrupt came first. A walk that goes round
// a long cycle looks at the interrupt now and then on its way.
bool walkOn(std::int32_t q, std::int32_t p, std::uint32_t length) {
  const std::int32_t m = walk.m;
  while (p > q) {
    p = positionAfterTrial(m, p);
    ++length;
    if (length % StepsBetweenLooks == 0 && interrupted(*walk.interrupt)) {
      return false;
    }
  }
  if (p == q) {
    countCycle(length);
  }
  return true;
}

// Each step waits for the one before, a few cycles of arithmetic, so several walks go at once, in
// lanes, and the processor overlaps their steps.
constexpr int Lanes = 4;

// Walks from each position of [start, end); false if the interrupt came first. The lanes step
// together while every one of their walks goes on; a lane whose walk ends takes the next position,
// and once none is left the lanes' walks are finished one by one.
bool walkChunk(std::int32_t start, std::int32_t end) {
  const std::int32_t m = walk.m;
  std::int32_t from[Lanes];
  std::int32_t at[Lanes];
  std::uint32_t length[Lanes];
  int lanes = 0;
  std::int32_t next = start;
  for (; lanes < Lanes && next < end; ++lanes, ++next) {
    from[lanes] = next;
    at[lanes] = positionAfterTrial(m, next);
    length[lanes] = 1;
  }
  while (lanes == Lanes) {
    std::uint32_t steps = 0;
    for (;;) {
      bool allGoOn = true;
      for (int lane = 0; lane < Lanes; ++lane) {
        allGoOn &= at[lane] > from[lane];
      }
      if (!allGoOn) {
        break;
      }
      for (int lane = 0; lane < Lanes; ++lane) {
        at[lane] = positionAfterTrial(m, at[lane]);
      }
      if (++steps % StepsBetweenLooks == 0 && interrupted(*walk.interrupt)) {
        return false;
      }
    }
    for (int lane = Lanes - 1; lane >= 0; --lane) {
      length[lane] += steps;
      if (at[lane] > from[lane]) {
        continue;
      }
      if (at[lane] == from[lane]) {
        countCycle(length[lane]);
      }
      if (next < end) {
        from[lane] = next;
        at[lane] = positionAfterTrial(m, next);
        length[lane] = 1;
        ++next;
      } else {
        --lanes;
        from[lane] = from[lanes];
        at[lane] = at[lanes];
        length[lane] = length[lanes];
      }
    }
  }
  for (int lane = 0; lane < lanes; ++lane) {
    if (!walkOn(from[lane], at[lane], length[lane])) {
      return false;
    }
  }
  return true;
}

// The caller's thread shows the walk's progress between its chunks; the workers' do not.
void walkChunksShowing(ProgressLine* progress, std::uint64_t positionsBefore) {
  while (!walk.stopped.load(std::memory_order_relaxed)) {
    const std::int64_t start =
        walk.handedOut.fetch_add(PositionsPerChunk, std::memory_order_relaxed);
    if (start >= walk.m) {
      return;
    }
    const auto end =
        static_cast<std::int32_t>(std::min<std::int64_t>(walk.m, start + PositionsPerChunk));
    if (interrupted(*walk.interrupt) || !walkChunk(static_cast<std::int32_t>(start), end)) {
      walk.stopped.store(true, std::memory_order_relaxed);
      return;
    }
    const std::int64_t walked = walk.walked.fetch_add(end - start, std::memory_order_relaxed);
    if (progress != nullptr) {
      const std::uint64_t done = positionsBefore + static_cast<std::uint64_t>(walked + end - start);
      showProgress(*progress, done, done);
    }
  }
}

void walkChunks() {
  walkChunksShowing(nullptr, 0);
}

// The lengths found move to the front of the table, ascending; the slots they leave are emptied,
// so that only the front needs emptying before the next walk.
void sortLengths(CycleLengths& lengths) {
  std::size_t distinct = 0;
  for (std::size_t slot = 0; slot < CycleLengthSlots; ++slot) {
    if (lengths.slots[slot] != 0) {
      lengths.slots[distinct] = lengths.slots[slot];
      if (slot != distinct) {
        lengths.slots[slot] = 0;
      }
      ++distinct;
    }
  }
  std::sort(lengths.slots, lengths.slots + distinct);
  lengths.distinct = distinct;
}

}  // namespace

bool makeCycleLengths(CycleLengths& lengths) {
  lengths.slots = static_cast<std::uint64_t*>(std::calloc(CycleLengthSlots, sizeof(std::uint64_t)));
  lengths.distinct = 0;
  return lengths.slots != nullptr;
}

void freeCycleLengths(CycleLengths& lengths) {
  std::free(lengths.slots);
  lengths.slots = nullptr;
}

bool countCycleLengths(CycleLengths& lengths, std::int32_t m, const ThreadServices& workers,
                       const InterruptFlag& interrupt, ProgressLine* progress,
                       std::uint64_t positionsBefore) {
  std::fill(lengths.slots, lengths.slots + lengths.distinct, 0);
  lengths.distinct = 0;
  walk.m = m;
  walk.slots = lengths.slots;
  walk.interrupt = &interrupt;
  walk.handedOut.store(0, std::memory_order_relaxed);
  walk.walked.store(0, std::memory_order_relaxed);
  walk.stopped.store(false, std::memory_order_relaxed);
  // The caller's thread walks too, beside the workers.
  const int helpers = m >= SharedFrom ? std::min(workers.available(), int{MostWorkers}) - 1 : 0;
  const int started = helpers > 0 ? workers.start(helpers, walkChunks, WalkStackBytes) : 0;
  walkChunksShowing(progress, positionsBefore);
  if (started > 0) {
    workers.waitForAll();
  }
  // Sorted even when cut short, so that the table is left with only its front to empty.
  sortLengths(lengths);
  return !walk.stopped.load(std::memory_order_relaxed);
}
