#pragma once

#include <cstdint>

#include "exact_integer.h"
#include "interrupt.h"
#include "workers.h"

// The periods of the trial on the deck sizes from `first` to `last` (1 <= first <= last <=
// DeckCapacity), handed over one by one in order of size. Where the workers offer more than one
// processor and the range is long enough to share, they work the periods out side by side, a
// little ahead of the one handed over; otherwise each is worked out when it is asked for. One
// table at a time.
void startPeriodTable(std::int32_t first, std::int32_t last, const ThreadServices& workers,
                      const InterruptFlag& interrupt);

// The next size's period, valid until the next call; nullptr once the interrupt has come, whether
// the workers or the caller's own thread work it out.
const ExactInteger* nextPeriod();

// Ends the table, whole or not: the workers take no more sizes, and it returns once they are
// gone.
void stopPeriodTable();
