#include "cycles.h"

#include <bit>
#include <cstdlib>

#include "deck.h"

namespace {

constexpr std::int64_t BitsAWord = 64;

}  // namespace

// Where a card goes is worked out, not looked up (positionAfterTrial), so all that is kept is
// which positions were read: 268 MB at the largest deck, where a slot for each would take 8.6 GB.
bool findTrialCycles(TrialCycles& cycles, std::int32_t m) {
  const auto words = static_cast<std::size_t>((m + BitsAWord - 1) / BitsAWord);
  cycles.read = static_cast<std::uint64_t*>(std::calloc(words, sizeof(std::uint64_t)));
  cycles.m = m;
  cycles.first = 0;
  cycles.next = 0;
  return cycles.read != nullptr;
}

void releaseTrialCycles(TrialCycles& cycles) {
  std::free(cycles.read);
  cycles.read = nullptr;
}

// Every position up to the last cycle's first one has been read, so the next unread one is the
// lowest of its cycle. Read positions come in long runs, skipped a word at a time.
bool nextTrialCycle(TrialCycles& cycles) {
  std::int64_t slot = cycles.first;  // that of the position after the last cycle's first
  while (slot < cycles.m) {
    const std::uint64_t unread = ~cycles.read[slot / BitsAWord] >> (slot % BitsAWord);
    if (unread != 0) {
      slot += std::countr_zero(unread);
      break;
    }
    slot = (slot / BitsAWord + 1) * BitsAWord;
  }
  if (slot >= cycles.m) {
    cycles.next = 0;
    return false;
  }
  cycles.first = static_cast<std::int32_t>(slot + 1);
  cycles.next = cycles.first;
  return true;
}

std::int32_t readCyclePositions(TrialCycles& cycles, std::int32_t* positions,
                                std::int32_t capacity) {
  std::int32_t next = cycles.next;
  std::int32_t count = 0;
  while (count < capacity && next != 0) {
    positions[count++] = next;
    const std::int32_t slot = next - 1;
    cycles.read[slot / BitsAWord] |= std::uint64_t{1} << (slot % BitsAWord);
    const std::int32_t goesTo = positionAfterTrial(cycles.m, slot) + 1;
    next = goesTo == cycles.first ? 0 : goesTo;
  }
  cycles.next = next;
  return count;
}
