#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "held_output.h"
#include "interrupt.h"
#include "number_reader.h"

// Input that arrives in the pieces a terminal or pipe would hand over: each string is what one
// device read returns (split further only when it exceeds the read's capacity).
struct MemoryInput {
  std::vector<std::string> reads;
  bool failsAtEnd = false;  // after the last piece a read fails instead of reporting the end
  std::size_t readsAsked = 0;
  std::size_t largestCapacity = 0;
  // When set, how much output had been delivered at each device read.
  const struct MemoryOutput* watched = nullptr;
  std::vector<std::size_t> deliveredAtRead;
  // When set, the user interrupts during this device read (counted from 0), which then gives
  // up as the system's does.
  InterruptFlag* interrupt = nullptr;
  std::size_t interruptedRead = 0;
};

// Every device write, in order, as it arrived.
struct MemoryOutput {
  std::vector<std::string> writes;
  // How many bytes the device takes before writes fail, as on a full disk.
  std::size_t room = static_cast<std::size_t>(-1);
  std::size_t writesAsked = 0;
  std::size_t bytesTaken = 0;
  // When set, every device write raises it (with SIGINT), so the interrupt has come by the
  // time the first write returns; the writes themselves go on as without it. Only writes that
  // carry bytes from `interruptedFromByte` on raise it, so that it can come late in a run.
  InterruptFlag* interrupt = nullptr;
  std::size_t interruptedFromByte = 0;
  std::string delivered() const;
};

// Where the output goes: a file or pipe as the dialogue writes it by default, or asked for Linux
// text (UTF-8, LF), or a console.
enum class Destination { file, utf8File, shiftJisTerminal, utf8Terminal };

InputDevice deviceFor(MemoryInput& input);
OutputDevice deviceFor(MemoryOutput& output, Destination destination);

// What `write` hands a fresh output on `destination`, as the device has it once everything held has
// been written out.
template <typename Write>
std::string writtenBy(Destination destination, Write write) {
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, destination));
  write(output);
  writeOutHeld(output);
  return memory.delivered();
}
