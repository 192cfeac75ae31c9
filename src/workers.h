#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// What a table of work shared between threads asks of the system: threads that work beside the
// main thread, and the way threads wait for one another without spinning. The system's in the
// program (platform.h), the C++ library's in tests.
struct ThreadServices {
  // How many can run at once: one for each processor the program may use. Asked only where there
  // is work to share, so that a run with none touches nothing more of the system than before.
  int (*available)();
  // Starts `count` threads, each running work() on a stack of `stackBytes`, and returns how many
  // were started: fewer, down to none, where the system gives no more. A thread started may not
  // have begun to run yet; what it shares with the others is in place before the call.
  int (*start)(int count, void (*work)(), std::size_t stackBytes);
  // Waits until every thread started has returned from its work and is gone.
  void (*waitForAll)();
  // Returns once `progress` is no longer `seen`, at once if it already is not; the thread sleeps
  // meanwhile.
  void (*waitForProgress)(const std::atomic<std::uint32_t>& progress, std::uint32_t seen);
  // Counts one more step of `progress` and wakes every thread that waits for it.
  void (*announceProgress)(std::atomic<std::uint32_t>& progress);
};

// No more threads than this are started at once.
inline constexpr int MostWorkers = 64;
