#pragma once

#include <cstdint>

#include "held_output.h"
#include "interrupt.h"
#include "texts.h"

// A card: right-aligned in five characters, wider only when it must be.
void writeCard(HeldOutput& output, std::int32_t card);

// Cards one after another, each as writeCard writes it.
void writeCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count);

// Cards in plain decimal, one space between two, as shell tools read a list of numbers: the
// first of them after a space too, unless it begins its line.
void writePlainCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count,
                     bool beginsLine);

// How a deck's cards are written: as the dialogue writes them, each in its field, or as shell
// tools read them, plainly.
enum class CardForm { fields, plain };

// A deck's m cards, one after another in the given form. They go out in slices, with a look at
// the interrupt before each. False when interrupted partway.
bool writeDeckCards(HeldOutput& output, const std::int32_t* cards, std::int32_t m, CardForm form,
                    const InterruptFlag& interrupt);

// A text with the number in place of its "%d", held as one piece.
void writeText(HeldOutput& output, const Text& text, std::int32_t number);
