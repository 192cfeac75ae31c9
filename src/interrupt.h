#pragma once

#include <atomic>

// Set from outside the program's own flow, by a signal handler or a console control handler,
// when the user asks the program to stop: the number of the signal or event, 0 until then.
// Long work looks at it between steps and gives up, so that what is held can be written out.
using InterruptFlag = std::atomic<int>;

// Setting it must be safe in a signal handler, which only a lock-free atomic is.
static_assert(InterruptFlag::is_always_lock_free);

inline bool interrupted(const InterruptFlag& flag) {
  return flag.load(std::memory_order_relaxed) != 0;
}
