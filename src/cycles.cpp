#include "cycles.h"

#include "cycle_walk.h"
#include "deck.h"

namespace {

// The deck after one trial links each position to where its card came from, which goes round
// the cycles backwards; they are read out forwards, so every link is turned round first. Walkers
// go at once, as in the period's walk and for the same reason. A walker standing on one position
// steps to where its card came from, and leaves there the position it came from: where that
// slot's card goes. Its stretch ends on a slot that a walker started from, which gets its link
// just so, and only so: every other visited slot was entered from the one position that leads
// there. A started slot holds minus its own position until then, which marks it visited. The
// walker then starts again at the lowest unvisited position, as in the period's walk.
struct LinkTurning {
  std::int32_t* slots;
  std::int32_t m;
  std::int32_t lowestUnvisited;     // no slot below it is unvisited
  int walking;                      // walkers 0 to walking-1 are on their way
  std::int32_t at[CycleWalkers];    // the position the walker stands on
  std::int32_t from[CycleWalkers];  // where that position's card came from, its next step;
                                    // negative once its stretch has ended
};

// Steps from `at` onto `from`, links `from` to `at` and returns what `from` held: where its card
// came from, or a negative number if a walker started there.
inline std::int32_t stepBack(std::int32_t* slots, std::int32_t at, std::int32_t from) {
  const std::int32_t held = slots[from - 1];
  slots[from - 1] = -at;
  return held;
}

// False when no unvisited position is left for walker w.
bool startWalker(LinkTurning& turning, int w) {
  const std::int32_t slot = firstUnvisited(turning.slots, turning.m, turning.lowestUnvisited);
  turning.lowestUnvisited = slot;
  if (slot == turning.m) {
    return false;
  }
  turning.at[w] = slot + 1;
  turning.from[w] = turning.slots[slot];
  turning.slots[slot] = -(slot + 1);
  return true;
}

// Every walker steps until one of them ends its stretch.
void stepTogether(LinkTurning& turning) {
  std::int32_t at[CycleWalkers];
  std::int32_t from[CycleWalkers];
  for (int w = 0; w < CycleWalkers; ++w) {
    at[w] = turning.at[w];
    from[w] = turning.from[w];
  }
  std::int32_t anyEnded = 0;
  do {
    anyEnded = 0;
    for (int w = 0; w < CycleWalkers; ++w) {
      const std::int32_t held = stepBack(turning.slots, at[w], from[w]);
      at[w] = from[w];
      from[w] = held;
      anyEnded |= held;
    }
  } while (anyEnded >= 0);
  for (int w = 0; w < CycleWalkers; ++w) {
    turning.at[w] = at[w];
    turning.from[w] = from[w];
  }
}

// Fewer walkers than CycleWalkers are left only once every slot is visited (or on a deck of
// fewer slots): one step each ends them.
void stepEach(LinkTurning& turning) {
  for (int w = 0; w < turning.walking; ++w) {
    const std::int32_t held = stepBack(turning.slots, turning.at[w], turning.from[w]);
    turning.at[w] = turning.from[w];
    turning.from[w] = held;
  }
}

// From the last walker down, so that a walker moved into a freed place has been seen to.
void endStretches(LinkTurning& turning) {
  for (int w = turning.walking - 1; w >= 0; --w) {
    if (turning.from[w] < 0 && !startWalker(turning, w)) {
      --turning.walking;
      turning.at[w] = turning.at[turning.walking];
      turning.from[w] = turning.from[turning.walking];
    }
  }
}

void turnLinks(std::int32_t* slots, std::int32_t m) {
  LinkTurning turning{slots, m, 0, 0, {}, {}};
  walkAll(turning);
}

}  // namespace

void findTrialCycles(TrialCycles& cycles, std::int32_t m) {
  layOutPositionsAfterOneTrial(cycles.nextPosition, m);
  turnLinks(cycles.nextPosition, m);
  cycles.m = m;
  cycles.first = 0;
  cycles.next = 0;
}

// Every position up to the last cycle's first one has been read, so the next unread one is the
// lowest of its cycle.
bool nextTrialCycle(TrialCycles& cycles) {
  const std::int32_t* const slots = cycles.nextPosition;
  std::int32_t position = cycles.first + 1;
  while (position <= cycles.m && slots[position - 1] > 0) {
    ++position;
  }
  if (position > cycles.m) {
    cycles.next = 0;
    return false;
  }
  cycles.first = position;
  cycles.next = position;
  return true;
}

std::int32_t readCyclePositions(TrialCycles& cycles, std::int32_t* positions,
                                std::int32_t capacity) {
  std::int32_t* const slots = cycles.nextPosition;
  std::int32_t next = cycles.next;
  std::int32_t count = 0;
  while (count < capacity && next != 0) {
    positions[count++] = next;
    const std::int32_t goesTo = -slots[next - 1];
    slots[next - 1] = goesTo;
    next = goesTo == cycles.first ? 0 : goesTo;
  }
  cycles.next = next;
  return count;
}
