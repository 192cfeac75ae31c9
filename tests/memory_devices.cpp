/*
 * In-memory devices for the held output and the number reader. A read hands out the queued strings
 * of a MemoryInput and a write appends one string to a MemoryOutput; both keep counters that the
 * tests check afterwards. Optional settings fail or interrupt a chosen read, refuse writes once
 * the room is used, or raise an interrupt from a chosen byte on.
 */
#include "memory_devices.h"

#include <algorithm>
#include <csignal>
#include <cstring>

namespace {

std::ptrdiff_t readMemory(void* context, char* bytes, std::size_t capacity) {
  auto& input = *static_cast<MemoryInput*>(context);
  ++input.readsAsked;
  input.largestCapacity = std::max(input.largestCapacity, capacity);
  if (input.watched != nullptr) {
    input.deliveredAtRead.push_back(input.watched->delivered().size());
  }
  // readsAsked has already been counted, so interruptedRead 0 stops the very first read; that read
  // raises the flag and gives up with -1, handing out nothing.
  if (input.interrupt != nullptr && input.readsAsked == input.interruptedRead + 1) {
    input.interrupt->store(SIGINT);
    return -1;
  }
  if (input.reads.empty()) {
    return input.failsAtEnd ? -1 : 0;
  }
  // A piece longer than the capacity is handed out over several reads, and it leaves the queue
  // only once it has been emptied.
  std::string& piece = input.reads.front();
  const std::size_t count = std::min(capacity, piece.size());
  std::memcpy(bytes, piece.data(), count);
  piece.erase(0, count);
  if (piece.empty()) {
    input.reads.erase(input.reads.begin());
  }
  return static_cast<std::ptrdiff_t>(count);
}

bool writeMemory(void* context, const char* bytes, std::size_t count) {
  auto& output = *static_cast<MemoryOutput*>(context);
  ++output.writesAsked;
  if (output.interrupt != nullptr && output.bytesTaken + count > output.interruptedFromByte) {
    output.interrupt->store(SIGINT);
  }
  // bytesTaken never exceeds room, so this subtraction cannot wrap. A refused write takes and
  // records nothing, yet it still counts in writesAsked.
  if (count > output.room - output.bytesTaken) {
    return false;
  }
  output.bytesTaken += count;
  output.writes.emplace_back(bytes, count);
  return true;
}

}  // namespace

std::string MemoryOutput::delivered() const {
  std::string all;
  for (const std::string& write : writes) {
    all += write;
  }
  return all;
}

InputDevice deviceFor(MemoryInput& input) {
  return {readMemory, &input};
}

OutputDevice deviceFor(MemoryOutput& output, Destination destination) {
  const struct {
    Place place;
    bool linuxText;
  } choices[] = {
      {Place::fileOrPipe, false},
      {Place::fileOrPipe, true},
      {Place::shiftJisTerminal, false},
      {Place::utf8Terminal, false},
  };
  // The rows are indexed by the Destination value, so they must stay in the order of its
  // enumerators.
  const auto& chosen = choices[static_cast<int>(destination)];
  return outputDevice({writeMemory, nullptr, &output, chosen.place},
                      outputForm(Writing::dialogue, chosen.linuxText, chosen.place,
                                 Language::english, {false, false}));
}
