#pragma once

#include <cstdint>
#include <string_view>

#include "interrupt.h"
#include "progress.h"

// The remainder of a number of any length, written as decimal digits (at least one, nothing
// else), divided by `divisor` (1 <= divisor <= INT32_MAX).
std::uint32_t decimalRemainder(std::string_view digits, std::uint32_t divisor);

// The deck of m cards after a number of trials of any length, written as decimal digits, laid out
// card by card in `cards` (m slots, each 0 on entry) in O(m), however many trials: each cycle of
// the trial turns the cards on it by the number of trials modulo its length. 1 <= m <= INT32_MAX.
// False, the deck unfinished, when the interrupt came partway. The cards in place are shown on
// `progress` where it is given.
bool layOutDeckAfterTrials(std::int32_t* cards, std::int32_t m, std::string_view trials,
                           const InterruptFlag& interrupt, ProgressLine* progress = nullptr);
