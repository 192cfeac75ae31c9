#pragma once

#include <cstddef>

// What a byte of UTF-8 says of the character it belongs to, so that a cut between two writes, or
// a quote of one character, never splits a character.

// A byte that continues a character rather than begins one.
inline bool continuesCharacter(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes the character that `lead` begins takes.
inline std::size_t characterLength(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}
