#pragma once

#include <cstddef>
#include <cstdint>

#include "devices.h"
#include "held_output.h"

// Input arrives in device reads of at most this many bytes, as the C runtime's own buffer
// read a redirected stream where the dialogue was first written.
inline constexpr std::size_t InputReadSize = 512;

// The answers as typed, read a device read at a time.
struct TypedInput {
  InputDevice device;
  HeldOutput* shownBeforeWaiting;  // output to put on the screen before each device read
  char buffer[InputReadSize];
  std::size_t next;
  std::size_t end;
  bool ended;   // the device is not asked again
  bool failed;  // the input ended because a read failed
};

enum class ReadResult { number, notANumber, endOfInput };

// Before every device read, which may wait, what `shownBeforeWaiting` (when given) gathered for
// a terminal is shown, so that a prompt is on the screen before the program waits for its answer;
// once that output has failed, the input ends instead.
TypedInput openTypedInput(InputDevice device, HeldOutput* shownBeforeWaiting);

// Reads one decimal number, leaving the byte after it unread. On anything but a number the
// target keeps its value.
ReadResult readNumber(TypedInput& input, std::int32_t& target);

// Skips the input up to and including the next line feed.
void dropLine(TypedInput& input);
