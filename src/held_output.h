#pragma once

#include <cstddef>
#include <string_view>

#include "devices.h"
#include "texts.h"

// Into a file or pipe the output is held in 512 bytes and handed over only when the next byte
// does not fit: the buffer that the C runtime gives a redirected stream on the system the
// dialogue was first written for, so that a reader gets its bytes in the same pieces.
inline constexpr std::size_t FileHoldSize = 512;

// At a terminal the output is gathered in up to this many bytes, so that the screen gets a few
// large writes rather than one per card (bench/README.md tells how the size was chosen), and shown
// before the program waits or computes at length.
inline constexpr std::size_t TerminalGatherSize = 16 * 1024;

struct HeldOutput {
  OutputDevice device;
  // Held, counted as given: a line feed is one byte. The capacity counts these, and they never
  // exceed it.
  std::size_t bytesGiven;
  std::size_t bytesHeld;  // in `held`, as they will be written: a line feed may take two
  std::size_t capacity;   // FileHoldSize for a file or pipe, TerminalGatherSize at a terminal
  bool failed;            // a write failed: the rest of the output is dropped
  char held[2 * TerminalGatherSize];
};

HeldOutput openHeldOutput(OutputDevice device);

// Holds one piece of output, of any size. At a terminal a piece that fits the gather is never split
// between two device writes, and a larger one only between two characters, so no write ends
// inside a character; into a file or pipe it fills the hold to the last byte.
void hold(HeldOutput& output, std::string_view piece);

// Room in the hold for a piece of `count` bytes that holds no line feed, or nullptr where the piece
// does not fit whole; the caller then holds it as any other piece. What is put there is held once
// committed.
char* roomFor(HeldOutput& output, std::size_t count);
void commit(HeldOutput& output, std::size_t count);

// A text in the form that the output reads, and the form itself.
void writeText(HeldOutput& output, const Text& text);
std::string_view formOf(const HeldOutput& output, const Text& text);

// At a terminal, puts everything gathered on the screen, before the program waits for an answer
// or computes at length; into a file or pipe the output stays held.
void showGathered(HeldOutput& output);

// Hands everything held to the device, wherever it goes: at the end, or when interrupted.
void writeOutHeld(HeldOutput& output);
