#include "deck_after.h"

#include <cstddef>

#include "deck.h"

namespace {

// Nine digits at a time keep the remainder times 10^9 within 64 bits.
constexpr std::uint64_t DigitsAtATime = 9;

// Positions stepped between two looks at the interrupt: a fraction of a millisecond at most, while
// the longest cycle at the largest deck takes seconds to go round.
constexpr std::uint32_t StepsBetweenLooks = 1 << 16;

// Counts the steps and looks at the interrupt every StepsBetweenLooks of them, and shows how many
// cards are in place where someone watches. False once the interrupt came.
struct Pace {
  std::uint32_t steps;
  const InterruptFlag& interrupt;
  ProgressLine* progress;
  std::uint64_t placed;
};

bool goOn(Pace& pace) {
  if (++pace.steps % StepsBetweenLooks != 0) {
    return true;
  }
  if (pace.progress != nullptr) {
    showProgress(*pace.progress, pace.placed, pace.placed);
  }
  return !interrupted(pace.interrupt);
}

// The remainders of the number of trials kept by the lengths they were taken by: a deck of 10^8
// cards has 8129 cycles but only 449 lengths among them, and the number may be a hundred
// thousand digits long. One kept in each place, the last taken there.
constexpr std::size_t KeptRemainders = 1024;

struct Remainders {
  std::string_view trials;
  std::uint32_t length[KeptRemainders];  // 0 where none is kept yet
  std::uint32_t remainder[KeptRemainders];
};

std::uint32_t turnOf(Remainders& kept, std::uint32_t length) {
  const std::size_t place = length % KeptRemainders;
  if (kept.length[place] != length) {
    kept.length[place] = length;
    kept.remainder[place] = decimalRemainder(kept.trials, length);
  }
  return kept.remainder[place];
}

// The length of the cycle through position q; 0 when the interrupt came first.
std::uint32_t cycleLength(std::int32_t m, std::int32_t q, Pace& pace) {
  std::uint32_t length = 0;
  std::int32_t at = q;
  do {
    if (!goOn(pace)) {
      return 0;
    }
    at = positionAfterTrial(m, at);
    ++length;
  } while (at != q);
  return length;
}

// The card that starts at each position of the cycle through q lies `turn` positions further
// along it after the trials: one walker goes that far ahead of another and puts each card that
// the one behind passes where it stands.
bool turnCycle(std::int32_t* cards, std::int32_t m, std::int32_t q, std::uint32_t length,
               std::uint32_t turn, Pace& pace) {
  std::int32_t ahead = q;
  for (std::uint32_t i = 0; i < turn; ++i) {
    if (!goOn(pace)) {
      return false;
    }
    ahead = positionAfterTrial(m, ahead);
  }
  std::int32_t behind = q;
  for (std::uint32_t i = 0; i < length; ++i) {
    if (!goOn(pace)) {
      return false;
    }
    cards[ahead] = behind + 1;
    ++pace.placed;
    ahead = positionAfterTrial(m, ahead);
    behind = positionAfterTrial(m, behind);
  }
  return true;
}

}  // namespace

std::uint32_t decimalRemainder(std::string_view digits, std::uint32_t divisor) {
  std::uint64_t rest = 0;
  std::size_t at = 0;
  // The first group takes what is left over, so that every later one is whole.
  for (std::size_t group = (digits.size() - 1) % DigitsAtATime + 1; at < digits.size();
       group = DigitsAtATime) {
    std::uint64_t value = 0;
    std::uint64_t scale = 1;
    for (std::size_t i = 0; i < group; ++i, ++at) {
      value = value * 10 + static_cast<std::uint64_t>(digits[at] - '0');
      scale *= 10;
    }
    rest = (rest * scale + value) % divisor;
  }
  return static_cast<std::uint32_t>(rest);
}

// A cycle is turned whole before the next is found, so every position below the next one that
// holds no card yet has one, and that position is the lowest of its cycle.
bool layOutDeckAfterTrials(std::int32_t* cards, std::int32_t m, std::string_view trials,
                           const InterruptFlag& interrupt, ProgressLine* progress) {
  Pace pace{0, interrupt, progress, 0};
  Remainders kept{trials, {}, {}};
  for (std::int32_t q = 0; q < m; ++q) {
    if (!goOn(pace)) {
      return false;
    }
    if (cards[q] != 0) {
      continue;
    }
    const std::uint32_t length = cycleLength(m, q, pace);
    if (length == 0 || !turnCycle(cards, m, q, length, turnOf(kept, length), pace)) {
      return false;
    }
  }
  return true;
}
