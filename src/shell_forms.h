#pragma once

#include <cstdint>
#include <string_view>

#include "cycle_lengths.h"
#include "held_output.h"
#include "interrupt.h"
#include "period.h"
#include "progress.h"
#include "workers.h"

// What the forms that walk a deck's cycles without laying the deck out work in: the count of the
// cycle lengths and the period made from them, 1.2 MB from the heap.
struct WalkMemory {
  CycleLengths lengths;
  AnyPeriod* period;
};

// Takes it before the run begins; false, with nothing taken, where the system gives no memory.
bool takeWalkMemory(WalkMemory& memory);
void giveBackWalkMemory(WalkMemory& memory);

// Writes the period of the trial on each deck size from `first` to `last` (1 <= first <= last <=
// INT32_MAX), one line each: the period alone when `withSizes` is false, else the size, a space
// and the period. The periods of up to DeckCapacity cards are worked out on as many of the
// workers as the range gives work to, each size on one; a larger size's cycles are walked on all
// of them, one size after another, in `memory` (needed only then). The workers are
// all gone by the time it returns. False when the interrupt came or the output failed before the
// last line. A long table shows its progress to whoever watches.
bool writePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  WalkMemory& memory, const InterruptFlag& interrupt, const ThreadServices& workers,
                  const ProgressWatch& watch = unwatched);

// How a form that allocates for its deck ended: every line written; cut short by the interrupt or a
// failed output; or never begun, the system giving not the memory it needs.
enum class FormEnd { whole, cut, withoutMemory };

// Writes the cycles of the trial on m cards (1 <= m <= INT32_MAX), one line each: the positions,
// counted from 1 at the top, that a card passes through in successive trials, from the lowest of
// its cycle, the lines in the order of their first positions. It needs one bit for each position.
FormEnd writeCycles(HeldOutput& output, std::int32_t m, const InterruptFlag& interrupt,
                    const ProgressWatch& watch = unwatched);

// Writes how many cycles of each length the trial on m cards has (1 <= m <= INT32_MAX), one line
// for each length, ascending: the length, a space and the count. The cycles are walked on the
// workers and counted in `memory`. False when the interrupt came or the output failed before the
// last line.
bool writeCycleLengths(HeldOutput& output, std::int32_t m, WalkMemory& memory,
                       const InterruptFlag& interrupt, const ThreadServices& workers,
                       const ProgressWatch& watch = unwatched);

// Writes the deck of m cards (1 <= m <= INT32_MAX) after a number of trials of any length, written
// as decimal digits, as one line of `deal-under M N`: the cards in plain decimal one space apart,
// from the top. It needs 4 bytes for each card.
FormEnd writeDeckAfter(HeldOutput& output, std::int32_t m, std::string_view trials,
                       const InterruptFlag& interrupt, const ProgressWatch& watch = unwatched);
