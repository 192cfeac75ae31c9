// Every interrupt ends the program, and soon: in any loop, while it waits for input, and while
// it writes out what it holds to an output that takes nothing. The program's command comes after
// the test options, as for the other process tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_harness.h"

namespace {

// Under wine a SIGINT reaches the Windows program as Ctrl+C; the other signals have no such
// meaning there.
std::vector<int> interruptSignals() {
  if (runsUnderWine()) {
    return {SIGINT};
  }
  return {SIGINT, SIGTERM, SIGHUP};
}

bool endedBy(int status, int signal) {
  return signal == SIGINT ? endedByCtrlC(status) : endedBySignal(status, signal);
}

std::string howItEnded(int status) {
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    // Wine's server also kills a process that is slow to go once its last thread has ended.
    return "killed: still running after the test's patience, or slow to go under wine";
  }
  if (WIFSIGNALED(status)) {
    return std::string("ended by ") + strsignal(WTERMSIG(status));
  }
  return "status " + std::to_string(status);
}

// Reads what the program writes until it closes its output, keeping only the first `kept` bytes
// in `seen`. False when it is still writing after PatienceMs: a program that does not notice the
// interrupt writes for minutes, while how much one that does writes before it notices depends on
// how soon the system hands it the interrupt (under wine, a thread of its own on a busy machine).
bool readToEnd(int fd, std::string& seen, std::size_t kept) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    char block[4096];
    if (poll(&ready, 1, PatienceMs) <= 0) {
      return false;
    }
    const ssize_t got = read(fd, block, sizeof block);
    if (got <= 0) {
      return got == 0;
    }
    const std::size_t room = kept - std::min(kept, seen.size());
    seen.append(block, std::min(room, static_cast<std::size_t>(got)));
  }
  return false;
}

std::size_t bytesIn(int pipeEnd) {
  int count = 0;
  return ioctl(pipeEnd, FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

// The program on a run far longer than a pipe holds, its output into a pipe that nobody reads:
// once it has filled the pipe and sleeps, it waits in a write that will never end.
PipedRun startBlockedWriting(void (*prepare)() = nullptr) {
  const PipedRun run = startIntoPipe("50000 2\n", false, prepare);
  for (int waited = 0; run.pid != -1 && bytesIn(run.output) < 32 * 1024; waited += 10) {
    if (waited > PatienceMs) {
      ADD_FAILURE() << "the pipe never filled: " << bytesIn(run.output) << " bytes";
      break;
    }
    usleep(10 * 1000);
  }
  EXPECT_TRUE(staysAsleep(run.pid));
  return run;
}

// Stopped, the program takes the signals sent to it only once it goes on, all together and the
// lower-numbered first, whatever the time between them.
void stop(pid_t pid) {
  kill(pid, SIGSTOP);
  for (int waited = 0; activityOf(pid).state != 'T' && waited < PatienceMs; waited += 10) {
    usleep(10 * 1000);
  }
}

// Everything that trials of no cards write: the questions, the empty starting deck, then one
// header after another, at least `length` bytes of it.
std::string trialsOfNoCards(std::size_t length) {
  std::string text = banner + askM + askN + before;
  for (int k = 1; text.size() < length; ++k) {
    text += trial(k);
  }
  return text;
}

// A trial of no cards deals and writes no card, so nothing but the trial loop itself can notice
// an interrupt there. Billions are asked for, minutes of output; the interrupt ends them, by
// itself, with the output cut where the program stopped.
TEST(Interrupts, EndARunOfTrialsOfNoCards) {
  constexpr std::size_t Kept = 1024 * 1024;
  for (const std::string answers : {"0 2147483647", "-5 2147483647"}) {
    for (int signal : interruptSignals()) {
      const PipedRun run = startIntoPipe(answers + "\n", false);
      ASSERT_NE(run.pid, -1);
      std::string seen;
      const bool underWay = readUntil(run.output, seen, trial(3));
      kill(run.pid, signal);
      const bool ended = underWay && readToEnd(run.output, seen, Kept);
      close(run.output);
      const int status = waitOrKill(run.pid);
      EXPECT_TRUE(underWay) << answers << ": " << seen;
      EXPECT_TRUE(ended) << answers << ", signal " << signal << ": still writing";
      EXPECT_TRUE(endedBy(status, signal))
          << answers << ", signal " << signal << ": " << howItEnded(status);
      const std::string expected = trialsOfNoCards(seen.size());
      EXPECT_EQ(seen.compare(0, seen.size(), expected, 0, seen.size()), 0)
          << answers << ", signal " << signal << ", the end of what came: "
          << seen.substr(seen.size() - std::min<std::size_t>(seen.size(), 64));
    }
  }
}

// Into a pipe that nobody reads the program waits in a write that never ends. An interrupt
// still ends it, by that interrupt: the flush gives up on an output that takes nothing.
TEST(Interrupts, EndAWriteThatNobodyTakes) {
  for (int signal : interruptSignals()) {
    const PipedRun run = startBlockedWriting();
    ASSERT_NE(run.pid, -1);
    kill(run.pid, signal);
    const int status = waitOrKill(run.pid);
    close(run.output);
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
  }
}

// Waiting for more on a pipe that stays open, the program ends at Ctrl+C without more input,
// and its file holds everything up to and including the question.
TEST(Interrupts, CtrlCEndsAWaitOnAPipe) {
  WaitingRun run;
  startWaiting(run, "5 2\n");
  for (int waited = 0; bytesIn(run.typing) > 0 && waited < PatienceMs; waited += 10) {
    usleep(10 * 1000);
  }
  ASSERT_TRUE(waitsForInput(run.pid));
  kill(run.pid, SIGINT);
  const int status = waitOrKill(run.pid);
  EXPECT_TRUE(endedByCtrlC(status)) << howItEnded(status);
  EXPECT_EQ(contentsOf(run.outputPath), fiveCardsTwoTrialsThenWaiting);
}

// While the first interrupt's flush waits on an output that takes nothing, a second one of
// another kind ends the program at once, by that second signal. Both are sent while the program
// is stopped, so that the flush cannot give up between them.
TEST(PosixInterrupts, ASecondOfAnotherKindEndsTheProgramByItself) {
  const struct {
    int first;
    int second;  // the higher-numbered, so that it comes second
  } cases[] = {{SIGHUP, SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGTERM}};
  for (const auto& c : cases) {
    const PipedRun run = startBlockedWriting();
    ASSERT_NE(run.pid, -1);
    stop(run.pid);
    kill(run.pid, c.first);
    kill(run.pid, c.second);
    kill(run.pid, SIGCONT);
    const int status = waitOrKill(run.pid);
    close(run.output);
    EXPECT_TRUE(endedBy(status, c.second))
        << c.first << " then " << c.second << ": " << howItEnded(status);
  }
}

// A reader that leaves while the program writes out what it held after an interrupt does not
// end it by SIGPIPE: it still ends by the interrupt. The reader leaves while the program is
// stopped, so that the flush meets the closed pipe.
TEST(PosixInterrupts, AReaderThatLeavesDuringTheFlushLeavesTheEndToTheInterrupt) {
  for (int signal : interruptSignals()) {
    const PipedRun run = startBlockedWriting();
    ASSERT_NE(run.pid, -1);
    stop(run.pid);
    kill(run.pid, signal);
    close(run.output);
    kill(run.pid, SIGCONT);
    const int status = waitOrKill(run.pid);
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
  }
}

// A parent may start the program with signals blocked; the flush still gives up in the end.
TEST(PosixInterrupts, EndAWriteThatNobodyTakesWhateverSignalsTheParentBlocked) {
  const PipedRun run = startBlockedWriting([] {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTERM);
    sigprocmask(SIG_SETMASK, &all, nullptr);
  });
  ASSERT_NE(run.pid, -1);
  kill(run.pid, SIGTERM);
  const int status = waitOrKill(run.pid);
  close(run.output);
  EXPECT_TRUE(endedBy(status, SIGTERM)) << howItEnded(status);
}

}  // namespace
