// A unit test works in memory and never waits for anything but the processor: one that has had it
// for many times as long as the longest test takes is in a loop that never ends. It is ended there,
// naming itself, by the system's limit on processor time, which a busy machine does not bring
// nearer, rather than after minutes by ctest's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The test under way, as the handler tells it.
char running[512];
std::size_t runningLength = 0;

void tellAndEnd(int) {
  (void)!write(STDERR_FILENO, running, runningLength);
  _exit(1);
}

// The limit counts the whole process's time, so each test's starts from what was used before it.
class ProcessorDeadline : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    const int length = std::snprintf(
        running, sizeof running,
        "\n%s.%s has had %d s of the processor, many times what it needs: a loop that never "
        "ends\n",
        test.test_suite_name(), test.name(), UNIT_TEST_PROCESSOR_SECONDS);
    runningLength = std::min(sizeof running - 1, static_cast<std::size_t>(std::max(length, 0)));
    rusage used{};
    rlimit limit{};
    if (getrusage(RUSAGE_SELF, &used) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0) {
      return;
    }
    const rlim_t deadline = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1 +
                            UNIT_TEST_PROCESSOR_SECONDS;
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? deadline : std::min(deadline, limit.rlim_max);
    setrlimit(RLIMIT_CPU, &limit);
  }
};

const bool watched = [] {
  std::signal(SIGXCPU, tellAndEnd);
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessorDeadline);
  return true;
}();

}  // namespace
