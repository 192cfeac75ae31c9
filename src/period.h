#pragma once

#include <cstdint>

#include "console.h"
#include "exact_integer.h"
#include "interrupt.h"

// The period of the trial on m cards (1 <= m <= DeckCapacity): the least number of trials that
// bring the deck 1..m back to 1..m.
ExactInteger trialPeriod(std::int32_t m);

// Writes the period of the trial on each deck size from `first` to `last` (1 <= first <= last <=
// DeckCapacity), one line each: the period alone when `withSizes` is false, else the size, a space
// and the period. False when the interrupt came before the last line.
bool writePeriods(ConsoleOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  const InterruptFlag& interrupt);
