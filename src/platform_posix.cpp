#include <cerrno>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform.h"

namespace {

// Another process may have left a shared descriptor non-blocking. Its flags are not ours to
// change, so "nothing yet" is waited out here instead.
bool mustWait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

void waitUntilReady(int descriptor, short readiness) {
  pollfd ready{descriptor, readiness, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

std::ptrdiff_t readStandardInput(void*, char* bytes, std::size_t capacity) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, bytes, capacity);
    if (got >= 0) {
      return got;
    }
    if (mustWait(errno)) {
      waitUntilReady(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

bool writeStandardOutput(void*, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = write(STDOUT_FILENO, bytes, count);
    if (put >= 0) {
      bytes += put;
      count -= static_cast<std::size_t>(put);
    } else if (mustWait(errno)) {
      waitUntilReady(STDOUT_FILENO, POLLOUT);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// What the Windows build reserves at link time. The main thread's stack grows against the
// limit in force when it grows, so raising the soft limit here, before the dialogue's frame
// exists, is enough.
constexpr rlim_t DialogueStack = 1024 * 1024;

}  // namespace

bool reserveStack() {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0) {
    return false;
  }
  if (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= DialogueStack) {
    return true;
  }
  if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < DialogueStack) {
    return false;
  }
  stack.rlim_cur = DialogueStack;
  return setrlimit(RLIMIT_STACK, &stack) == 0;
}

InputDevice standardInput() {
  return {readStandardInput, nullptr};
}

// Terminals here read UTF-8; files and pipes get the texts' own Shift_JIS bytes.
OutputDevice standardOutput() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  return {writeStandardOutput, nullptr, terminal, terminal};
}
