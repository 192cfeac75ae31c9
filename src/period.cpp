#include "period.h"

#include <algorithm>
#include <array>

#include "cycle_walk.h"
#include "deck.h"

namespace {

// ---- The prime factors of cycle lengths

constexpr bool isPrime(std::int32_t n) {
  for (std::int32_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) {
      return false;
    }
  }
  return n >= 2;
}

// Every cycle length is at most DeckCapacity, so trial division by the primes up to its square
// root leaves a prime or 1.
constexpr int SmallPrimeCount = [] {
  int count = 0;
  for (std::int32_t n = 2; n * n <= DeckCapacity; ++n) {
    count += isPrime(n) ? 1 : 0;
  }
  return count;
}();

constexpr std::array<std::int32_t, SmallPrimeCount> SmallPrimes = [] {
  std::array<std::int32_t, SmallPrimeCount> primes{};
  int count = 0;
  for (std::int32_t n = 2; n * n <= DeckCapacity; ++n) {
    if (isPrime(n)) {
      primes[count++] = n;
    }
  }
  return primes;
}();

// The primes of a period divide cycle lengths that add up to at most DeckCapacity, and the primes
// of one length add up to no more than the length: so there are no more of them than of the
// first primes whose sum is within DeckCapacity.
constexpr int MostPrimesInAPeriod = [] {
  int count = 0;
  std::int32_t sum = 0;
  for (std::int32_t n = 2; sum + n <= DeckCapacity; ++n) {
    if (isPrime(n)) {
      sum += n;
      ++count;
    }
  }
  return count;
}();

// The period is the least common multiple of the cycle lengths: the product of the highest power
// of each prime that divides one of them. Lengths seen before add nothing and are skipped.
struct PeriodFactors {
  std::uint64_t lengthSeen[DeckCapacity / 64 + 1];
  std::int32_t primes[MostPrimesInAPeriod];
  std::int32_t highestPowers[MostPrimesInAPeriod];
  int primeCount;
};

void startFactors(PeriodFactors& factors, std::int32_t m) {
  for (std::int32_t word = 0; word <= m / 64; ++word) {
    factors.lengthSeen[word] = 0;
  }
  factors.primeCount = 0;
}

void notePrimePower(PeriodFactors& factors, std::int32_t prime, std::int32_t power) {
  for (int i = 0; i < factors.primeCount; ++i) {
    if (factors.primes[i] == prime) {
      if (power > factors.highestPowers[i]) {
        factors.highestPowers[i] = power;
      }
      return;
    }
  }
  factors.primes[factors.primeCount] = prime;
  factors.highestPowers[factors.primeCount] = power;
  ++factors.primeCount;
}

void noteCycleLength(PeriodFactors& factors, std::int32_t length) {
  std::uint64_t& seen = factors.lengthSeen[length / 64];
  const std::uint64_t bit = std::uint64_t{1} << (length % 64);
  if ((seen & bit) != 0) {
    return;
  }
  seen |= bit;
  for (const std::int32_t prime : SmallPrimes) {
    if (prime * prime > length) {
      break;
    }
    if (length % prime != 0) {
      continue;
    }
    std::int32_t power = 1;
    do {
      length /= prime;
      power *= prime;
    } while (length % prime == 0);
    notePrimePower(factors, prime, power);
  }
  if (length > 1) {
    notePrimePower(factors, length, length);
  }
}

// The powers are gathered into factors of up to 32 bits, so the long product takes few passes.
ExactInteger productOfPowers(const PeriodFactors& factors) {
  ExactInteger product = exactInteger(1);
  std::uint64_t factor = 1;
  for (int i = 0; i < factors.primeCount; ++i) {
    const auto power = static_cast<std::uint64_t>(factors.highestPowers[i]);
    if (factor * power > UINT32_MAX) {
      multiply(product, static_cast<std::uint32_t>(factor));
      factor = 1;
    }
    factor *= power;
  }
  multiply(product, static_cast<std::uint32_t>(factor));
  return product;
}

// ---- The cycles of the trial

// The deck after one trial is a map: the card at position k started at position cards[k] - 1.
// Going from a position to where its card started goes round the trial's cycles, backwards,
// which takes as many steps. A visited slot holds minus the card that started there instead.
//
// Walkers go at once (cycle_walk.h), each along a stretch of a cycle from a start of its own. A
// walker's stretch ends when it steps onto a
// visited slot, which is always the start of an open stretch: any other visited slot was
// entered by its own walker, from the one slot that leads there. If that start is the walker's
// own, its cycle is closed; otherwise the walker that started there carries on for both,
// taking over the first start and the length so far. Either way the walker starts again at the
// lowest unvisited position; once none is left, every slot is visited and the walkers end.
struct CycleWalk {
  std::int32_t* cards;
  std::int32_t m;
  PeriodFactors* factors;        // where each cycle's length goes
  std::int32_t lowestUnvisited;  // no position below it is unvisited
  int walking;                   // walkers 0 to walking-1 are on their way
  // The card whose starting slot the walker visits next; after a step onto a visited slot,
  // minus the card that started there.
  std::int32_t nextCard[CycleWalkers];
  std::int32_t firstCard[CycleWalkers];  // the card that started where the walker's stretches begin
  std::int32_t length[CycleWalkers];     // slots visited along them
};

// Visits the slot where `card` started and returns what it held.
inline std::int32_t visit(std::int32_t* cards, std::int32_t card) {
  const std::int32_t held = cards[card - 1];
  cards[card - 1] = -card;
  return held;
}

// False when no unvisited position is left for walker w.
bool startWalker(CycleWalk& walk, int w) {
  const std::int32_t position = firstUnvisited(walk.cards, walk.m, walk.lowestUnvisited);
  walk.lowestUnvisited = position;
  if (position == walk.m) {
    return false;
  }
  const std::int32_t card = position + 1;
  walk.nextCard[w] = visit(walk.cards, card);
  walk.firstCard[w] = card;
  walk.length[w] = 1;
  return true;
}

// Every walker steps until one of them steps onto a visited slot; stretches end seldom, so one
// test a round looks at all of them.
void stepTogether(CycleWalk& walk) {
  std::int32_t next[CycleWalkers];
  for (int w = 0; w < CycleWalkers; ++w) {
    next[w] = walk.nextCard[w];
  }
  std::int32_t steps = 0;
  std::int32_t anyVisited = 0;
  do {
    anyVisited = 0;
    for (int w = 0; w < CycleWalkers; ++w) {
      next[w] = visit(walk.cards, next[w]);
      anyVisited |= next[w];
    }
    ++steps;
  } while (anyVisited >= 0);
  for (int w = 0; w < CycleWalkers; ++w) {
    walk.nextCard[w] = next[w];
    walk.length[w] += next[w] < 0 ? steps - 1 : steps;
  }
}

// Fewer walkers than CycleWalkers are left only once every slot is visited (or on a deck of fewer
// slots): one step each ends them.
void stepEach(CycleWalk& walk) {
  for (int w = 0; w < walk.walking; ++w) {
    walk.nextCard[w] = visit(walk.cards, walk.nextCard[w]);
    walk.length[w] += walk.nextCard[w] < 0 ? 0 : 1;
  }
}

void endStretch(CycleWalk& walk, int w) {
  const std::int32_t reached = -walk.nextCard[w];
  int owner = 0;
  while (walk.firstCard[owner] != reached) {
    ++owner;
  }
  if (owner == w) {
    noteCycleLength(*walk.factors, walk.length[w]);
  } else {
    walk.firstCard[owner] = walk.firstCard[w];
    walk.length[owner] += walk.length[w];
  }
  if (!startWalker(walk, w)) {
    --walk.walking;
    walk.nextCard[w] = walk.nextCard[walk.walking];
    walk.firstCard[w] = walk.firstCard[walk.walking];
    walk.length[w] = walk.length[walk.walking];
  }
}

// From the last walker down, so that a walker moved into a freed place has been seen to.
void endStretches(CycleWalk& walk) {
  for (int w = walk.walking - 1; w >= 0; --w) {
    if (walk.nextCard[w] < 0) {
      endStretch(walk, w);
    }
  }
}

void walkCycles(Deck& deck, std::int32_t m, PeriodFactors& factors) {
  CycleWalk walk{deck.cards, m, &factors, 0, 0, {}, {}, {}};
  walkAll(walk);
}

}  // namespace

ExactInteger trialPeriod(std::int32_t m) {
  Deck deck;
  layOutDeckAfterOneTrial(deck, m);
  PeriodFactors factors;
  startFactors(factors, m);
  walkCycles(deck, m, factors);
  return productOfPowers(factors);
}

// ---- The period of any deck, from its cycle lengths

namespace {

// Every length is at most INT32_MAX, so trial division by the primes whose square is within it
// leaves a prime or 1.
constexpr std::int32_t LargestFactoringPrime = 46340;
static_assert(std::int64_t{LargestFactoringPrime + 1} * (LargestFactoringPrime + 1) > INT32_MAX);

// Sieved rather than tried one by one, which would take the compiler much longer.
constexpr std::array<bool, LargestFactoringPrime + 1> Composite = [] {
  std::array<bool, LargestFactoringPrime + 1> composite{};
  for (std::int32_t p = 2; p * p <= LargestFactoringPrime; ++p) {
    for (std::int32_t multiple = p * p; !composite[p] && multiple <= LargestFactoringPrime;
         multiple += p) {
      composite[multiple] = true;
    }
  }
  return composite;
}();

constexpr int FactoringPrimeCount = [] {
  int count = 0;
  for (std::int32_t n = 2; n <= LargestFactoringPrime; ++n) {
    count += Composite[n] ? 0 : 1;
  }
  return count;
}();

constexpr std::array<std::int32_t, FactoringPrimeCount> FactoringPrimes = [] {
  std::array<std::int32_t, FactoringPrimeCount> primes{};
  int count = 0;
  for (std::int32_t n = 2; n <= LargestFactoringPrime; ++n) {
    if (!Composite[n]) {
      primes[count++] = n;
    }
  }
  return primes;
}();

void notePower(AnyPeriodFactors& factors, std::uint32_t prime, std::uint32_t power) {
  std::uint32_t* const end = factors.primes + factors.primeCount;
  std::uint32_t* const place = std::lower_bound(factors.primes, end, prime);
  const auto at = static_cast<int>(place - factors.primes);
  if (place != end && *place == prime) {
    factors.highestPowers[at] = std::max(factors.highestPowers[at], power);
    return;
  }
  std::copy_backward(place, end, end + 1);
  std::copy_backward(factors.highestPowers + at, factors.highestPowers + factors.primeCount,
                     factors.highestPowers + factors.primeCount + 1);
  *place = prime;
  factors.highestPowers[at] = power;
  ++factors.primeCount;
}

void noteLength(AnyPeriodFactors& factors, std::uint32_t length) {
  for (const std::int32_t divisor : FactoringPrimes) {
    const auto prime = static_cast<std::uint32_t>(divisor);
    if (prime * prime > length) {
      break;
    }
    if (length % prime != 0) {
      continue;
    }
    std::uint32_t power = 1;
    do {
      length /= prime;
      power *= prime;
    } while (length % prime == 0);
    notePower(factors, prime, power);
  }
  if (length > 1) {
    notePower(factors, length, length);
  }
}

}  // namespace

void periodOfCycleLengths(const CycleLengths& lengths, AnyPeriod& worked) {
  AnyPeriodFactors& factors = worked.factors;
  LargeExactInteger& period = worked.period;
  factors.primeCount = 0;
  for (std::size_t i = 0; i < lengths.distinct; ++i) {
    noteLength(factors, lengthAt(lengths, i));
  }
  setExactInteger(period, 1);
  std::uint64_t factor = 1;
  for (int i = 0; i < factors.primeCount; ++i) {
    const std::uint64_t power = factors.highestPowers[i];
    if (factor * power > UINT32_MAX) {
      multiply(period, static_cast<std::uint32_t>(factor));
      factor = 1;
    }
    factor *= power;
  }
  multiply(period, static_cast<std::uint32_t>(factor));
}
