#include <cerrno>

#include <unistd.h>

#include "platform.h"

namespace {

std::ptrdiff_t readStandardInput(void*, char* bytes, std::size_t capacity) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, bytes, capacity);
    if (got >= 0 || errno != EINTR) {
      return got;
    }
  }
}

bool writeStandardOutput(void*, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = write(STDOUT_FILENO, bytes, count);
    if (put < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

InputDevice standardInput() {
  return {readStandardInput, nullptr};
}

// Terminals here read UTF-8; files and pipes get the texts' own Shift_JIS bytes.
OutputDevice standardOutput() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  return {writeStandardOutput, nullptr, terminal, terminal};
}
