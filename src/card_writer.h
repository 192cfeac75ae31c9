#pragma once

#include <cstdint>

#include "held_output.h"
#include "texts.h"

// A card: right-aligned in five characters, wider only when it must be.
void writeCard(HeldOutput& output, std::int32_t card);

// Cards one after another, each as writeCard writes it.
void writeCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count);

// Numbers in plain decimal, each after one space: the rest of a line that a number began.
void writeSpacedNumbers(HeldOutput& output, const std::int32_t* numbers, std::int32_t count);

// A text with the number in place of its "%d", held as one piece.
void writeText(HeldOutput& output, const Text& text, std::int32_t number);
