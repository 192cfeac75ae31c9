#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "deck.h"
#include "platform.h"

namespace {

// The number of the interrupt signal that came; set by the handler.
InterruptFlag interruption{0};

constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Those of them that the program catches: a signal that the parent had ignored, as nohup does
// with SIGHUP, stays ignored. Filled before the first handler is set, only read after.
sigset_t caughtSignals;

// Ticks of the flush watch, once a second from the interrupt on; none before. Each cuts a waiting
// write short, so that the write can look at how long the output has taken nothing.
std::atomic<int> flushTicks{0};

// The watch ticks once a second, alarm's unit, so the patience is counted in whole ticks: a write
// that has taken no byte across that many (a second less at least) is given up.
constexpr int FlushPatienceTicks = FlushPatienceMs / 1000;

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// The first tick ends the moment in which the first interrupt's signal, come again, is still
// taken as part of it (noteInterrupt).
void tickFlushWatch(int) {
  if (flushTicks.fetch_add(1, std::memory_order_relaxed) == 0) {
    setAction(interruption.load(std::memory_order_relaxed), SIG_DFL);
  }
  alarm(1);
}

// From the first interrupt on, the program only writes out what it holds:
// - a second interrupt of another kind takes its default action at once and ends the process by
//   it; the same signal again does so from the flush watch's first tick on. Before that tick it
//   is part of the first: a supervisor often sends its signal twice within microseconds (GNU
//   timeout to the program and then to its own process group, a script's `kill 0` to a group
//   that holds the program and its parent), and a second that ended the program at once would
//   drop what it holds. A person who sees the program not end presses Ctrl+C again later than
//   that, and before the first tick the flush can have waited for less than a second, half its
//   patience, so little is lost by waiting for it;
// - a reader that leaves, or a terminal that would stop a background job for writing, makes the
//   write fail or go through instead, so that the process still ends by the interrupt;
// - the flush watch starts, so that a write the output does not take cannot hold it for ever.
// No SA_RESTART anywhere, so a waiting system call returns to look at the flag.
void noteInterrupt(int signal) {
  if (interrupted(interruption)) {
    return;
  }
  interruption.store(signal, std::memory_order_relaxed);
  for (int other : InterruptSignals) {
    if (other != signal && sigismember(&caughtSignals, other) == 1) {
      setAction(other, SIG_DFL);
    }
  }
  setAction(SIGPIPE, SIG_IGN);
  setAction(SIGTTOU, SIG_IGN);
  setAction(SIGALRM, tickFlushWatch);
  alarm(1);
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

// A signal that cuts the wait short sends the caller back to look at the flush watch.
void waitUntilWritable() {
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  poll(&output, 1, -1);
}

// An interrupt does not cut a write short: what is held is written out before the program
// ends by it, as long as the output takes it.
bool writeStandardOutput(void* context, const char* bytes, std::size_t count) {
  int ticksAtLastByte = flushTicks.load(std::memory_order_relaxed);
  while (count > 0) {
    const ssize_t put = write(STDOUT_FILENO, bytes, count);
    if (put > 0) {
      bytes += put;
      count -= static_cast<std::size_t>(put);
      ticksAtLastByte = flushTicks.load(std::memory_order_relaxed);
    } else if (put == 0) {
      // A device that takes nothing and says no more would be asked for ever; careful tools take
      // it for a full one.
      static_cast<SystemError*>(context)->code = ENOSPC;
      return false;
    } else if (errno != EINTR && !mustWait(errno)) {
      static_cast<SystemError*>(context)->code = errno;
      return false;
    } else if (flushTicks.load(std::memory_order_relaxed) - ticksAtLastByte >= FlushPatienceTicks) {
      return false;  // interrupted, and nobody takes the rest
    } else if (mustWait(errno)) {
      waitUntilWritable();
    }
  }
  return true;
}

// ---- Workers

// One table's workers at a time, and what they run.
pthread_t workerThreads[MostWorkers];
int workersStarted = 0;
void (*workerTask)() = nullptr;

void* runWorker(void*) {
  workerTask();
  return nullptr;
}

// A worker blocks every signal, so that the interrupts and the flush watch's ticks reach the main
// thread, whose waits and writes they must cut short. A new thread takes its mask from the thread
// that starts it; a signal that comes meanwhile waits until the main thread's mask is back.
int startWorkers(int count, void (*work)(), std::size_t stackBytes) {
  workerTask = work;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return 0;
  }
  pthread_attr_setstacksize(&attributes, stackBytes);
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  workersStarted = 0;
  while (workersStarted < std::min(count, MostWorkers) &&
         pthread_create(&workerThreads[workersStarted], &attributes, runWorker, nullptr) == 0) {
    ++workersStarted;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attributes);
  return workersStarted;
}

void waitForWorkers() {
  for (int i = 0; i < workersStarted; ++i) {
    pthread_join(workerThreads[i], nullptr);
  }
  workersStarted = 0;
}

pthread_mutex_t progressLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t progressMade = PTHREAD_COND_INITIALIZER;

void waitForProgress(const std::atomic<std::uint32_t>& progress, std::uint32_t seen) {
  pthread_mutex_lock(&progressLock);
  while (progress.load(std::memory_order_acquire) == seen) {
    pthread_cond_wait(&progressMade, &progressLock);
  }
  pthread_mutex_unlock(&progressLock);
}

// The lock is taken between the step and the wake-up, so a thread about to wait has either not
// yet looked at the progress, and sees the step, or waits already, and is woken.
void announceProgress(std::atomic<std::uint32_t>& progress) {
  progress.fetch_add(1, std::memory_order_release);
  pthread_mutex_lock(&progressLock);
  pthread_mutex_unlock(&progressLock);
  pthread_cond_broadcast(&progressMade);
}

int processorsAvailable() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return std::max(1, CPU_COUNT(&allowed));
  }
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

}  // namespace

int main(int count, char** arguments) {
  return runProgram(count, arguments);
}

const bool SystemEndsLinesInCrLf = false;

// Japanese is chosen only where the locale reads UTF-8.
const bool SystemJapaneseInShiftJis = false;

// Only the variables are read: setlocale would change how the C library reads and writes
// numbers too.
Language userLanguage() {
  const auto value = [](const char* name) {
    const char* set = std::getenv(name);
    return std::string_view(set != nullptr ? set : "");
  };
  return languageOfLocale(
      {value("LC_ALL"), value("LC_MESSAGES"), value("LC_CTYPE"), value("LANG")});
}

// The main thread's stack grows against the limit in force when it grows, so raising the soft
// limit here, before the dialogue's frame exists, is enough.
bool reserveStack(SystemError& error) {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) != 0) {
    error.code = errno;
    return false;
  }
  if (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= DeckStackBytes) {
    return true;
  }
  if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < DeckStackBytes) {
    error.code = EPERM;  // only the hard limit's owner may raise it
    return false;
  }
  stack.rlim_cur = DeckStackBytes;
  if (setrlimit(RLIMIT_STACK, &stack) != 0) {
    error.code = errno;
    return false;
  }
  return true;
}

// The stack grows only as far as the address-space limit (ulimit -v) leaves room, and growing past
// it is a SIGSEGV that no handler could tell about, since the handler too would need stack. So
// the room is asked for before the deck's frame exists: the system counts a mapping against that
// limit as it counts the stack's growth, and says ENOMEM, with nothing touched, where it has no
// room. The mapping is given back at once, and the stack grows into that room. Asking for the
// whole reserve, not what the stack lacks of it, errs on the side of refusing.
bool findRoomForStack(SystemError& error) {
  void* const room =
      mmap(nullptr, DeckStackBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) {
    error.code = errno;
    return false;
  }
  munmap(room, DeckStackBytes);
  return true;
}

InputDevice standardInput(SystemError& error) {
  return {readStandardInput, &error};
}

// Terminals here read UTF-8.
RawOutput standardOutput(SystemError& error) {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  return {writeStandardOutput, nullptr, &error, terminal ? Place::utf8Terminal : Place::fileOrPipe};
}

// After EINTR the descriptor is closed all the same on Linux, and whatever the write had to say
// is lost with it; there is nothing to try again.
bool closeStandardOutput(SystemError& error) {
  if (close(STDOUT_FILENO) == 0 || errno == EINTR) {
    return true;
  }
  error.code = errno;
  return false;
}

// While the handler runs the other interrupt signals wait, so that one which comes meanwhile
// meets the default action the handler leaves behind. The flush watch's ticks must come through,
// whatever mask the parent left.
const InterruptFlag& catchInterrupts() {
  sigset_t ticks;
  sigemptyset(&ticks);
  sigaddset(&ticks, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &ticks, nullptr);
  sigemptyset(&caughtSignals);
  for (int signal : InterruptSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaddset(&caughtSignals, signal);
    }
  }
  struct sigaction catching {};
  catching.sa_handler = noteInterrupt;
  catching.sa_mask = caughtSignals;
  for (int signal : InterruptSignals) {
    if (sigismember(&caughtSignals, signal) == 1) {
      sigaction(signal, &catching, nullptr);
    }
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

ThreadServices systemThreadServices() {
  return {processorsAvailable, startWorkers, waitForWorkers, waitForProgress, announceProgress};
}

// In Japanese the C library's own catalogue gives the words, through a locale of the
// environment's messages and encoding alone (UTF-8, as the language was chosen only there):
// setlocale would change how numbers are read too. Without that locale, English.
std::size_t describeSystemError(SystemError error, Language language, char* words,
                                std::size_t capacity) {
  const locale_t messages = language == Language::japanese
                                ? newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", locale_t{})
                                : locale_t{};
  const std::string_view said =
      messages != locale_t{} ? strerror_l(error.code, messages) : std::strerror(error.code);
  const std::size_t length = std::min(said.size(), capacity);
  std::memcpy(words, said.data(), length);
  if (messages != locale_t{}) {
    freelocale(messages);
  }
  return length;
}

namespace {

// If even this write fails, nothing is left to tell.
bool writeStandardError(void*, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = write(STDERR_FILENO, bytes, count);
    if (put > 0) {
      bytes += put;
      count -= static_cast<std::size_t>(put);
    } else if (put == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A reader of standard error that has gone must not change how the program ends: the line says
// why it ends, not whether. Nothing is written to standard output after it.
RawOutput standardError() {
  setAction(SIGPIPE, SIG_IGN);
  const bool terminal = isatty(STDERR_FILENO) == 1;
  return {writeStandardError, nullptr, nullptr, terminal ? Place::utf8Terminal : Place::fileOrPipe};
}

std::int64_t steadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// A job in the background does not draw over the shell's prompt, and a terminal set to stop a
// background job for writing would stop it.
RawOutput watchedStandardError() {
  const bool watched = isatty(STDERR_FILENO) == 1 && tcgetpgrp(STDERR_FILENO) == getpgrp();
  return {writeStandardError, nullptr, nullptr, watched ? Place::utf8Terminal : Place::fileOrPipe};
}
