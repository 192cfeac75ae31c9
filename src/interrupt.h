#pragma once

#include <atomic>

// Set from outside the program's own flow, by a signal handler or a console control handler,
// when the user asks the program to stop: 0 until then, and afterwards whatever the platform needs
// to end the process as that interrupt would (the signal's number; on Windows the event's plus
// one, since Ctrl+C is event 0).
// Long work looks at it between steps and gives up, so that what is held can be written out.
using InterruptFlag = std::atomic<int>;

// Setting it must be safe in a signal handler, which only a lock-free atomic is.
static_assert(InterruptFlag::is_always_lock_free);

// Once interrupted, a write that has taken nothing for this long is given up with the rest of what
// is held, and the program ends by the interrupt. A reader that reads at all takes something well
// within it, even on a loaded machine; a user who pressed Ctrl+C waits little longer before
// pressing it again, and a supervisor that sent SIGTERM waits much longer before it kills. Each
// platform measures it by a clock or a tick of its own.
inline constexpr int FlushPatienceMs = 2000;

inline bool interrupted(const InterruptFlag& flag) {
  return flag.load(std::memory_order_relaxed) != 0;
}
