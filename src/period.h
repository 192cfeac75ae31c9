#pragma once

#include <cstdint>

#include "cycle_lengths.h"
#include "exact_integer.h"

// The period of the trial on m cards (1 <= m <= DeckCapacity): the least number of trials that
// bring the deck 1..m back to 1..m.
ExactInteger trialPeriod(std::int32_t m);

// The period of the trial on a deck of any size, from the lengths of its cycles
// (countCycleLengths): their least common multiple.
void periodOfCycleLengths(const CycleLengths& lengths, LargeExactInteger& period);
