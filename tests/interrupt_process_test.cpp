// Every interrupt ends the program, and soon: in any loop, while it waits for input, and while
// it writes out what it holds to an output that takes nothing. The program's command comes after
// the test options, as for the other process tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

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

// The program on a run far longer than a pipe holds, its output into a pipe that nobody reads:
// once it has filled the pipe and sleeps, it waits in a write that will never end.
const Launch blockedWriting{.typed = "50000 2\n", .output = Output::pipe};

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
      Process run({.typed = answers + "\n", .output = Output::pipe});
      ASSERT_TRUE(run.started()) << run.problem;
      std::string seen;
      const bool underWay = readUntil(run.output, seen, trial(3));
      kill(run.pid, signal);
      const bool ended = underWay && readToEnd(run.output, seen, Kept);
      run.stopReading();
      const int status = run.waitOrKill();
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
    Process run(blockedWriting);
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    kill(run.pid, signal);
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
  }
}

// Waiting for more on a pipe that stays open, the program ends at Ctrl+C without more input,
// and its file holds everything up to and including the question.
TEST(Interrupts, CtrlCEndsAWaitOnAPipe) {
  Process run({.typed = "5 2\n", .input = Input::pipe});
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsForInput(run));
  kill(run.pid, SIGINT);
  const int status = run.waitOrKill();
  EXPECT_TRUE(endedByCtrlC(status)) << howItEnded(status);
  EXPECT_EQ(run.written(), fiveCardsTwoTrialsThenWaiting);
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
    Process run(blockedWriting);
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    stop(run.pid);
    kill(run.pid, c.first);
    kill(run.pid, c.second);
    kill(run.pid, SIGCONT);
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, c.second))
        << c.first << " then " << c.second << ": " << howItEnded(status);
  }
}

// A reader that leaves while the program writes out what it held after an interrupt does not
// end it by SIGPIPE: it still ends by the interrupt. The reader leaves while the program is
// stopped, so that the flush meets the closed pipe.
TEST(PosixInterrupts, AReaderThatLeavesDuringTheFlushLeavesTheEndToTheInterrupt) {
  for (int signal : interruptSignals()) {
    Process run(blockedWriting);
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    stop(run.pid);
    kill(run.pid, signal);
    run.stopReading();
    kill(run.pid, SIGCONT);
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
  }
}

// A parent may start the program with signals blocked; the flush still gives up in the end.
TEST(PosixInterrupts, EndAWriteThatNobodyTakesWhateverSignalsTheParentBlocked) {
  Launch blockedWithSignalsBlocked = blockedWriting;
  blockedWithSignalsBlocked.prepare = [] {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTERM);
    sigprocmask(SIG_SETMASK, &all, nullptr);
  };
  Process run(blockedWithSignalsBlocked);
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
  kill(run.pid, SIGTERM);
  const int status = run.waitOrKill();
  EXPECT_TRUE(endedBy(status, SIGTERM)) << howItEnded(status);
}

}  // namespace
