#pragma once

#include <cstdint>

#include "cycle_lengths.h"
#include "exact_integer.h"

// The period of the trial on m cards (1 <= m <= DeckCapacity): the least number of trials that
// bring the deck 1..m back to 1..m.
ExactInteger trialPeriod(std::int32_t m);

// As for the small decks: the distinct primes of a period add up to at most the deck size (those
// of one cycle length add up to at most the length), and the first 20,043 primes are all that add
// up to at most INT32_MAX (tests/period_test.cpp counts them).
inline constexpr int MostPrimesInAnyPeriod = 20043;

// The highest power of each prime that divides a cycle length, in order of the primes, so that
// one is found by halving.
struct AnyPeriodFactors {
  std::uint32_t primes[MostPrimesInAnyPeriod];
  std::uint32_t highestPowers[MostPrimesInAnyPeriod];
  int primeCount;
};

// The period of a deck of any size and what it is worked out in: 200 KB, more than the stack
// holds before the program raises it, so taken from the heap.
struct AnyPeriod {
  AnyPeriodFactors factors;
  LargeExactInteger period;
};

// The period of the trial on a deck of any size, from the lengths of its cycles
// (countCycleLengths): their least common multiple, into worked.period.
void periodOfCycleLengths(const CycleLengths& lengths, AnyPeriod& worked);
