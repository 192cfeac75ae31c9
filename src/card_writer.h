#pragma once

#include <cstdint>

#include "held_output.h"
#include "texts.h"

// A card: right-aligned in five characters, wider only when it must be.
void writeCard(HeldOutput& output, std::int32_t card);

// Cards one after another, each as writeCard writes it.
void writeCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count);

// Cards in plain decimal, one space between two, as shell tools read a list of numbers: the
// first of them after a space too, unless it begins its line.
void writePlainCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count,
                     bool beginsLine);

// A text with the number in place of its "%d", held as one piece.
void writeText(HeldOutput& output, const NumberedText& text, std::int32_t number);
