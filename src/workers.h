#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Threads that work beside the main thread, and the way threads wait for one another without
// spinning: the system's in the program (platform.h), the C++ library's in tests.
struct Workers {
  // How many can run at once: one for each processor the program may use. Asked only where there
  // is work to share, so that a run with none touches nothing more of the system than before.
  int (*available)();
  // Starts `count` threads, each running work(context) on a stack of `stackBytes`, and returns
  // how many run: fewer, down to none, where the system gives no more. Each has begun to run by
  // the time it returns.
  int (*start)(int count, void (*work)(void* context), void* context, std::size_t stackBytes);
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
