#pragma once

#include <cstdint>

#include "held_output.h"
#include "interrupt.h"
#include "progress.h"
#include "workers.h"

// Writes the period of the trial on each deck size from `first` to `last` (1 <= first <= last <=
// DeckCapacity), one line each: the period alone when `withSizes` is false, else the size, a space
// and the period. The periods are worked out on as many of the workers as the range gives work
// to, all gone by the time it returns. A long table shows its progress to whoever watches. False
// when the interrupt came or the output failed before the last line.
bool writePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  const InterruptFlag& interrupt, const ThreadServices& workers,
                  const ProgressWatch& watch = unwatched);

// Writes the cycles of the trial on m cards (1 <= m <= DeckCapacity), one line each: the
// positions, counted from 1 at the top, that a card passes through in successive trials, from the
// lowest of its cycle, the lines in the order of their first positions. False when the interrupt
// came or the output failed before the last line.
bool writeCycles(HeldOutput& output, std::int32_t m, const InterruptFlag& interrupt);
