#include "period_table.h"

#include <algorithm>
#include <atomic>

#include "deck.h"
#include "period.h"

namespace {

// Sizes go to the workers this many at a time: taking a block costs next to nothing beside
// working it out, and a block of the largest is short enough to leave the other workers little
// to wait for at the end of the table (bench/README.md has the times of both).
constexpr std::int32_t SizesPerBlock = 16;

// The workers run at most this many blocks each ahead of the one being handed over: enough that
// a worker the system holds up does not hold up the rest, while the periods kept stay few (a
// block's take 3.7 KB).
constexpr int SlotsPerWorker = 4;
constexpr int MostSlots = SlotsPerWorker * MostWorkers;

// Blocks are numbered from 0 at the first size; block b is worked out into slot b % slots.
struct PeriodTable {
  std::int32_t first;
  std::int32_t last;
  std::int32_t blocks;
  int slots;  // 0 when each period is worked out as it is asked for
  ThreadServices workers;
  const InterruptFlag* interrupt;
  std::int32_t nextSize;                       // whose period nextPeriod hands over next
  ExactInteger asked;                          // that period, when worked out as asked for
  std::atomic<std::int32_t> blocksTaken;       // by the workers, in order
  std::atomic<std::int32_t> blocksHandedOver;  // all of them, so their slots are free again
  std::atomic<bool> stopping;
  std::atomic<std::int32_t> finishedIn[MostSlots];  // the block each slot holds, or -1
  ExactInteger periods[MostSlots][SizesPerBlock];
  // Goes up whenever a block is finished or given up, a slot is freed or the table stops: the
  // one thing that the threads wait on.
  std::atomic<std::uint32_t> progress;
};

// In static storage, where only the slots in use take memory: laid out by the compiler, so that a
// run that never starts a table never touches it.
constinit PeriodTable table{};

void announceProgress() {
  table.workers.announceProgress(table.progress);
}

// Sleeps until `ready()` holds, looking again at every step of progress. The progress is read
// before the look, so a step that comes in between ends the sleep rather than being missed.
template <typename Ready>
void waitUntil(Ready ready) {
  for (;;) {
    const std::uint32_t seen = table.progress.load(std::memory_order_acquire);
    if (ready()) {
      return;
    }
    table.workers.waitForProgress(table.progress, seen);
  }
}

bool stopping() {
  return table.stopping.load(std::memory_order_acquire);
}

// False when the table stops, or the interrupt comes, before the block is whole.
bool workOut(std::int32_t block) {
  ExactInteger* const periods = table.periods[block % table.slots];
  const std::int32_t start = table.first + block * SizesPerBlock;
  const std::int32_t end = std::min(table.last + 1, start + SizesPerBlock);
  for (std::int32_t m = start; m < end; ++m) {
    if (stopping() || interrupted(*table.interrupt)) {
      return false;
    }
    periods[m - start] = trialPeriod(m);
  }
  return true;
}

// A worker takes the next block, waits until its slot is free, works it out and says so, until
// no block is left. A block it gives up is announced all the same, so that the main thread,
// which may be waiting for it, wakes and sees why.
void workBlocks() {
  for (;;) {
    const std::int32_t block = table.blocksTaken.fetch_add(1, std::memory_order_relaxed);
    if (block >= table.blocks) {
      return;
    }
    waitUntil([block] {
      return stopping() ||
             block < table.blocksHandedOver.load(std::memory_order_acquire) + table.slots;
    });
    const bool done = !stopping() && workOut(block);
    if (done) {
      table.finishedIn[block % table.slots].store(block, std::memory_order_release);
    }
    announceProgress();
    if (!done) {
      return;
    }
  }
}

// The main thread goes on with what the caller does with each period, the workers ahead of it.
// A single block is worked out as it is asked for, so that a single size starts no thread.
void startWorkers(int count) {
  table.slots = SlotsPerWorker * count;
  table.blocksTaken.store(0, std::memory_order_relaxed);
  table.blocksHandedOver.store(0, std::memory_order_relaxed);
  table.stopping.store(false, std::memory_order_relaxed);
  for (int slot = 0; slot < table.slots; ++slot) {
    table.finishedIn[slot].store(-1, std::memory_order_relaxed);
  }
  if (table.workers.start(count, workBlocks, DeckStackBytes) == 0) {
    table.slots = 0;
  }
}

const ExactInteger* workedOutAsAsked() {
  table.asked = trialPeriod(table.nextSize++);
  return &table.asked;
}

}  // namespace

void startPeriodTable(std::int32_t first, std::int32_t last, const ThreadServices& workers,
                      const InterruptFlag& interrupt) {
  table.first = first;
  table.last = last;
  table.blocks = (last - first) / SizesPerBlock + 1;
  table.workers = workers;
  table.interrupt = &interrupt;
  table.nextSize = first;
  table.slots = 0;
  const int count =
      table.blocks > 1 ? std::min({workers.available(), MostWorkers, table.blocks}) : 1;
  if (count > 1) {
    startWorkers(count);
  }
}

const ExactInteger* nextPeriod() {
  if (interrupted(*table.interrupt)) {
    return nullptr;
  }
  if (table.slots == 0) {
    return workedOutAsAsked();
  }
  const std::int32_t index = table.nextSize++ - table.first;
  const std::int32_t block = index / SizesPerBlock;
  if (index % SizesPerBlock == 0 && block > 0) {
    table.blocksHandedOver.store(block, std::memory_order_release);
    announceProgress();
  }
  const std::atomic<std::int32_t>& finished = table.finishedIn[block % table.slots];
  waitUntil([&] {
    return finished.load(std::memory_order_acquire) == block || interrupted(*table.interrupt);
  });
  if (finished.load(std::memory_order_acquire) != block) {
    return nullptr;
  }
  return &table.periods[block % table.slots][index % SizesPerBlock];
}

void stopPeriodTable() {
  if (table.slots == 0) {
    return;
  }
  table.stopping.store(true, std::memory_order_release);
  announceProgress();
  table.workers.waitForAll();
  table.slots = 0;
}
