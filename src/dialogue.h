#pragma once

#include <cstdint>

#include "held_output.h"
#include "interrupt.h"
#include "number_reader.h"
#include "progress.h"

// Runs the experiment over and over: asks for the number of cards and of trials, prints the
// starting deck and the deck after each trial. Returns the exit status once the input ends
// (0) or a read or write fails (1). Once `interrupt` is set it stops where it is, writes out
// what is held and returns 1; the caller then ends the process by the interrupt itself.
int runDialogue(TypedInput& input, HeldOutput& output, const InterruptFlag& interrupt);

// The experiment asked for on the command line, a run of the dialogue's without its questions and
// texts: the deck 1..m, then the deck after each of n trials, one line each, the cards in plain
// decimal one space apart (1 <= m <= DeckCapacity, n >= 0). Long runs show their progress to
// whoever watches. False when the interrupt came or the output failed before the last line.
bool writeExperiment(HeldOutput& output, std::int32_t m, std::int32_t n,
                     const InterruptFlag& interrupt, const ProgressWatch& watch = unwatched);
