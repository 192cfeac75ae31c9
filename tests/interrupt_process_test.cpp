// Every interrupt ends the program, and soon: in any loop, while it waits for input, and while
// it writes out what it holds to an output that takes nothing. The program's command comes after
// the test options, as for the other process tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "process_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The flush gives up on an output that has taken nothing for two seconds from the interrupt on
// (on Linux from the watch's first tick, a second at least). A program gone sooner than this on
// the test's own clock cannot have waited for its output; a slow machine only makes it later.
constexpr int SoonerThanThePatienceMs = 500;
// The patience itself, as the program counts it: at least this long after the interrupt.
constexpr int PatienceOfTheFlushMs = 2000;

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
      signalTo(run.pid, signal);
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
    const Clock::time_point sent = Clock::now();
    signalTo(run.pid, signal);
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
    EXPECT_GE(millisecondsSince(sent), SoonerThanThePatienceMs)
        << signal << ": gave up without waiting";
  }
}

// A write that waited long before the interrupt still gets its full patience from the interrupt
// on: a reader that comes back within it gets everything the program held, the write that waited
// included, and the program then ends by the interrupt. The POSIX program's watch ticks only from
// the interrupt on, as its signals show where it runs natively; Windows counts its patience on a
// clock, so there the write waits it out first. Where the program's signals can be held
// (SignalGate), the reader comes back once the first tick has reached it, before any second: a
// program that gave up at once, or at the first tick, has then ended with the write undone.
// Elsewhere the reader comes back after half a second on the test's clock, and a run where the
// program gave up after its patience had passed on that clock (the test came late) tells nothing
// and is made again; one that gave up sooner did not wait.
TEST(Interrupts, LetAReaderThatComesBackSoonTakeTheRest) {
  for (int signal : interruptSignals()) {
    bool told = false;
    for (int attempt = 0; attempt < 3 && !told; ++attempt) {
      Process run(blockedWriting);
      ASSERT_TRUE(run.started()) << run.problem;
      ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
      if (runsNatively()) {
        EXPECT_FALSE(holds(signalsOf(run.pid).caught, SIGALRM)) << "the watch ticks already";
      } else if (runsUnderWine()) {
        usleep(2500 * 1000);
      }
      const std::size_t waiting = bytesIn(run.output);
      std::string seen;
      int status = -1;
      std::optional<SignalGate> gate;
      if (!runsUnderWine()) {
        gate.emplace(run);
      }
      if (gate && gate->holding()) {
        gate->readerKeepsUp = true;
        signalTo(run.pid, signal);
        for (int taken; gate->ticks == 0 && (taken = gate->next()) > 0;) {
          gate->pass();
        }
        status = gate->passUntilEnd([&] { return readMore(run.output, seen, 10); });
        while (readMore(run.output, seen, 0)) {
        }
        told = true;
      } else {
        gate.reset();
        const Clock::time_point sent = Clock::now();
        signalTo(run.pid, signal);
        usleep(SoonerThanThePatienceMs * 1000);
        EXPECT_TRUE(readToEnd(run.output, seen)) << signal << ": still writing";
        told = seen.size() > waiting || millisecondsSince(sent) < PatienceOfTheFlushMs;
        status = run.waitOrKill();
      }
      EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
      if (told) {
        EXPECT_GT(seen.size(), waiting) << signal << ": the write that waited never went through";
      }
    }
    if (!told) {
      GTEST_SKIP() << "the test came back after the program's patience in every run";
    }
  }
}

// A second interrupt while the first one's flush waits on an output that takes nothing ends the
// program at once, by that second interrupt. On Linux the same signal is a second one only from
// the flush watch's first tick on, when the program gives it back its default action; before, it
// is part of the first, as a supervisor's pair is. The program's signals are held there
// (SignalGate): the test lets the first tick through, waits until the signal is caught no more,
// and sends it again, with no later tick let through meanwhile; let through, it ends the program
// before its write goes on, so the test then reads the pipe empty and no byte follows those it
// held. Only a program run natively shows which signals it catches, and takes them in that
// order: under wine the interrupt reaches the program through a thread of its own, and under an
// emulator through the emulator's own handler, either of which the write may outrun; there the
// end by the interrupt is what is told.
TEST(Interrupts, ASecondEndsTheProgramAtOnce) {
  if (!runsNatively() && !runsUnderWine()) {
    GTEST_SKIP() << "under an emulator the signals caught are the emulator's, so the end of the "
                    "first interrupt's moment cannot be seen";
  }
  for (int signal : interruptSignals()) {
    Process run(blockedWriting);
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    if (!runsNatively()) {
      signalTo(run.pid, signal);
      ASSERT_TRUE(tookSignal(run.pid, signal)) << signal;
      signalTo(run.pid, signal);
      const int status = run.waitOrKill();
      EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
      continue;
    }
    SignalGate gate(run);
    if (!gate.holding()) {
      GTEST_SKIP() << gate.problem;
    }
    gate.readerKeepsUp = true;
    signalTo(run.pid, signal);
    for (int taken; gate.ticks == 0 && (taken = gate.next()) > 0;) {
      gate.pass();
    }
    ASSERT_TRUE(waitUntil([&] { return !holds(signalsOf(run.pid).caught, signal); })) << signal;
    signalTo(run.pid, signal);
    ASSERT_EQ(gate.next(), signal);
    const std::size_t held = bytesIn(run.output);
    gate.pass();
    EXPECT_EQ(gate.next(), 0) << signal << ": the program went on after the second interrupt";
    std::string seen;
    EXPECT_TRUE(readToEnd(run.output, seen));
    EXPECT_EQ(seen.size(), held) << signal << ": the write went on after the second interrupt";
    EXPECT_TRUE(endedBy(gate.status, signal)) << signal << ": " << howItEnded(gate.status);
  }
}

// Waits for the program to end after an interrupt was sent to it. Where that can be seen (not
// under wine, whose thread takes the interrupt for the program), one that sleeps on after it,
// reading and writing nothing, waits for input as before, the interrupt taken or still blocked: it
// has not noticed it, and the wait ends there, not at the patience. -1 then; the program is left
// to be killed. Sending the signal woke the program, so a sleep seen after it is a new one.
int endedAfterInterrupt(Process& run) {
  if (runsUnderWine()) {
    return run.waitOrKill();
  }
  ProcessActivity last = activityOf(run.pid);
  for (int waited = 0, asleep = 0; waited < PatienceMs; waited += 20) {
    int status = 0;
    if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
      run.pid = -1;
      return status;
    }
    const ProcessActivity now = activityOf(run.pid);
    const bool still = now.state == 'S' && now.bytesRead == last.bytesRead &&
                       now.bytesWritten == last.bytesWritten;
    asleep = still ? asleep + 1 : 0;
    if (asleep == 5) {
      return -1;
    }
    last = now;
    usleep(20 * 1000);
  }
  return run.waitOrKill();
}

// Stopped while it waits for an answer, the program writes out everything up to and including
// the question and ends by the interrupt: answered through a pipe that stays open, with its
// output into a file or a pipe, by each signal that asks a program to stop; answered at a
// terminal, with its output into a file, by a Ctrl+C typed there. Every run is a session, at the
// terminal where the row says so.
class InterruptedWhileWaiting : public TerminalInLocale {};

TEST_P(InterruptedWhileWaiting, WritesOutEverythingUpToTheQuestion) {
  const struct {
    Input input;
    Output output;
    int signal;  // sent, or at a terminal typed as Ctrl+C
  } cases[] = {
      {Input::pipe, Output::file, SIGINT},     {Input::pipe, Output::file, SIGTERM},
      {Input::pipe, Output::file, SIGHUP},     {Input::pipe, Output::pipe, SIGINT},
      {Input::pipe, Output::pipe, SIGTERM},    {Input::pipe, Output::pipe, SIGHUP},
      {Input::terminal, Output::file, SIGINT},
  };
  const std::vector<int> signals = interruptSignals();
  for (const auto& c : cases) {
    // The rows of SIGTERM and SIGHUP are for POSIX systems only.
    if (std::find(signals.begin(), signals.end(), c.signal) == signals.end()) {
      continue;
    }
    const std::string row = std::string(c.input == Input::pipe ? "a pipe" : "a terminal") +
                            " into " + (c.output == Output::file ? "a file" : "a pipe") +
                            ", signal " + std::to_string(c.signal) + ": ";
    TerminalSession run({.typed = c.input == Input::pipe ? "5 2\n" : "",
                         .input = c.input,
                         .output = c.output,
                         .locale = GetParam()});
    ASSERT_TRUE(run.started()) << row << run.problem;
    // A Ctrl+C reaches the program when the terminal gets round to it, which the test cannot see.
    int status = -1;
    if (c.input == Input::terminal) {
      run.waitUntilReading();
      ASSERT_TRUE(run.type("5 2\r")) << row;
      run.waitUntilReading();
      ASSERT_TRUE(run.type("\x03")) << row;
      status = run.waitOrKill();
    } else {
      ASSERT_TRUE(waitsForInput(run)) << row;
      signalTo(run.pid, c.signal);
      status = endedAfterInterrupt(run);
    }
    ASSERT_NE(status, -1) << row << "the program still waits for input after the interrupt";
    EXPECT_TRUE(endedBy(status, c.signal)) << row << howItEnded(status);
    std::string written = run.written();
    if (c.output == Output::pipe) {
      EXPECT_TRUE(readToEnd(run.output, written)) << row;
    }
    EXPECT_EQ(written, fiveCardsTwoTrialsThenWaiting) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, InterruptedWhileWaiting, testing::ValuesIn(TerminalLocales),
                         localeTestName);

}  // namespace
