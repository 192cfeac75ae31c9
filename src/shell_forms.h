#pragma once

#include <cstdint>
#include <string_view>

#include "held_output.h"
#include "interrupt.h"
#include "workers.h"

// Writes the period of the trial on each deck size from `first` to `last` (1 <= first <= last <=
// DeckCapacity), one line each: the period alone when `withSizes` is false, else the size, a space
// and the period. The periods are worked out on as many of the workers as the range gives work
// to, all gone by the time it returns. False when the interrupt came or the output failed before
// the last line.
bool writePeriods(HeldOutput& output, std::int32_t first, std::int32_t last, bool withSizes,
                  const InterruptFlag& interrupt, const ThreadServices& workers);

// How a form that allocates for its deck ended: every line written; cut short by the interrupt or a
// failed output; or never begun, the system giving not the memory it needs.
enum class FormEnd { whole, cut, withoutMemory };

// Writes the cycles of the trial on m cards (1 <= m <= INT32_MAX), one line each: the positions,
// counted from 1 at the top, that a card passes through in successive trials, from the lowest of
// its cycle, the lines in the order of their first positions. It needs one bit for each position.
FormEnd writeCycles(HeldOutput& output, std::int32_t m, const InterruptFlag& interrupt);

// Writes the deck of m cards (1 <= m <= INT32_MAX) after a number of trials of any length, written
// as decimal digits, as one line of `deal-under M N`: the cards in plain decimal one space apart,
// from the top. It needs 4 bytes for each card.
FormEnd writeDeckAfter(HeldOutput& output, std::int32_t m, std::string_view trials,
                       const InterruptFlag& interrupt);
