#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform.h"

namespace {

// The number of the interrupt signal that came; set by the handler, which does nothing else.
InterruptFlag interruption{0};

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void noteInterrupt(int signal) {
  interruption.store(signal, std::memory_order_relaxed);
}

sigset_t interruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : InterruptSignals) {
    sigaddset(&signals, signal);
  }
  return signals;
}

// Another process may have left a shared descriptor non-blocking. Its flags are not ours to
// change, so "nothing yet" is waited out here instead.
bool mustWait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Waits until standard input has something to give; false once an interrupt has come. The
// interrupt signals stay blocked from the look at the flag until ppoll waits, which lets them in
// again: one that comes in between ends the wait rather than being missed.
bool waitForInput() {
  const sigset_t signals = interruptSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &signals, &previous);
  if (!interrupted(interruption)) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    ppoll(&input, 1, nullptr, &previous);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return !interrupted(interruption);
}

std::ptrdiff_t readStandardInput(void* context, char* bytes, std::size_t capacity) {
  for (;;) {
    if (!waitForInput()) {
      return -1;
    }
    const ssize_t got = read(STDIN_FILENO, bytes, capacity);
    if (got >= 0) {
      return got;
    }
    if (errno != EINTR && !mustWait(errno)) {
      static_cast<SystemError*>(context)->code = errno;
      return -1;
    }
  }
}

void waitUntilWritable() {
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  while (poll(&output, 1, -1) < 0 && errno == EINTR) {
  }
}

// An interrupt does not cut a write short: what is held is written out before the program
// ends by it.
bool writeStandardOutput(void* context, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = write(STDOUT_FILENO, bytes, count);
    if (put >= 0) {
      bytes += put;
      count -= static_cast<std::size_t>(put);
    } else if (mustWait(errno)) {
      waitUntilWritable();
    } else if (errno != EINTR) {
      static_cast<SystemError*>(context)->code = errno;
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

bool reserveStack(SystemError& error) {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0) {
    error.code = errno;
    return false;
  }
  if (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= DialogueStack) {
    return true;
  }
  if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < DialogueStack) {
    error.code = EPERM;  // only the hard limit's owner may raise it
    return false;
  }
  stack.rlim_cur = DialogueStack;
  if (setrlimit(RLIMIT_STACK, &stack) != 0) {
    error.code = errno;
    return false;
  }
  return true;
}

InputDevice standardInput(SystemError& error) {
  return {readStandardInput, &error};
}

// Terminals here read UTF-8; files and pipes get the texts' own Shift_JIS bytes unless asked
// for Linux text, which is also this system's own.
OutputDevice standardOutput(SystemError& error, FileText fileText) {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  const bool linuxText = !terminal && fileText != FileText::shiftJisCrLf;
  return {writeStandardOutput, &error, terminal, terminal || linuxText, !linuxText};
}

// No SA_RESTART, so a waiting system call returns to look at the flag; SA_RESETHAND, so a second
// signal of the kind takes its default action at once. A signal that the parent had ignored, as
// nohup does with SIGHUP, stays ignored.
const InterruptFlag& catchInterrupts() {
  for (int signal : InterruptSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction catching {};
    catching.sa_handler = noteInterrupt;
    sigemptyset(&catching.sa_mask);
    catching.sa_flags = SA_RESETHAND;
    sigaction(signal, &catching, nullptr);
  }
  return interruption;
}

[[noreturn]] void endByInterrupt(const InterruptFlag& interrupt) {
  const int signal = interrupt.load(std::memory_order_relaxed);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the default action ends the process
}

void reportFailure(const char* what, SystemError error) {
  char line[256];
  const int length =
      std::snprintf(line, sizeof line, "deal-under: %s%s%s\n", what, error.code != 0 ? ": " : "",
                    error.code != 0 ? std::strerror(error.code) : "");
  if (length <= 0) {
    return;
  }
  // If even this write fails, nothing is left to tell.
  [[maybe_unused]] const ssize_t written =
      write(STDERR_FILENO, line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}

namespace {

// If even this write fails, nothing is left to tell.
void writeErrors(std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(STDERR_FILENO, text.data(), text.size());
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0 || errno != EINTR) {
      return;
    }
  }
}

}  // namespace

void reportUsageError(const Refusal& refusal) {
  for (std::string_view piece :
       {std::string_view("deal-under: "), refusal.before, refusal.argument, refusal.after,
        std::string_view("\nTry 'deal-under --help' for more information.\n")}) {
    writeErrors(piece);
  }
}
