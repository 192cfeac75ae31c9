// Runs the built program as a user would: input from a file, a pipe or a terminal, output to a
// file, a pipe, a terminal or a full disk. The program's command comes after the test options.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_harness.h"

namespace {

TEST(Files, RunGivesTheExactBytes) {
  const Finished finished = runToTheEnd({.typed = "5\n2\n"});
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_EQ(finished.errors, "");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, InputWithCrLfAndCtrlZReadsAsTyped) {
  const Finished finished = runToTheEnd({.typed = "5\r\n2\r\n\x1A"
                                                  "9\n9\n"});
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, BadAnswerIsRefusedAndAskedAgain) {
  const Finished finished = runToTheEnd({.typed = "abc\n1 0\n"});
  EXPECT_EQ(finished.output, banner + askM + notANumber + askM + askN + before + "    1" + ending);
  EXPECT_EQ(finished.errors, "");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, LongRunsKeepEveryByte) {
  // The full deck also shows the program's stack holds it.
  const struct {
    int m;
    int n;
  } cases[] = {{1000, 7}, {100000, 1}};
  for (const auto& c : cases) {
    const Finished finished =
        runToTheEnd({.typed = std::to_string(c.m) + " " + std::to_string(c.n) + "\n"});
    EXPECT_EQ(finished.output.size(), runLength(c.m, c.n));
    EXPECT_EQ(finished.output.substr(finished.output.size() - ending.size()), ending);
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

TEST(Files, FailuresEndWithStatusOneAndSayWhy) {
  const struct {
    Launch launch;
    std::string_view what;
  } cases[] = {
      {{.typed = "5\n2\n", .output = Output::path, .outputPath = "/dev/full"},
       "cannot write standard output"},
      {{.input = Input::path, .inputPath = "/"}, "cannot read standard input"},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd(c.launch);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << c.what << ": " << finished.status;
    EXPECT_TRUE(toldOneFailure(finished.errors, c.what)) << finished.errors;
  }
}

// Linux text, asked for, is held the same way.
TEST(Pipes, PromptsAreHeldUntilTheInputEnds) {
  const struct {
    Arguments arguments;
    std::string written;
  } cases[] = {
      {{}, fiveCardsTwoTrials},
      {{"--utf8"}, asLinuxText(fiveCardsTwoTrials)},
  };
  for (const auto& c : cases) {
    Process run({.input = Input::pipe, .output = Output::pipe, .arguments = c.arguments});
    ASSERT_TRUE(run.started()) << run.problem;

    // Once the program has read an answer and sleeps waiting for the next, what it meant to
    // show before that wait would be in the pipe.
    for (std::string_view answer : {"5\n", "2\n"}) {
      ASSERT_TRUE(run.give(answer));
      ASSERT_TRUE(waitsForInput(run)) << answer;
      EXPECT_EQ(bytesIn(run.output), 0u) << "shown before the input ended, at " << answer;
    }
    std::string seen;
    run.endInput();
    EXPECT_TRUE(readToEnd(run.output, seen));
    EXPECT_EQ(seen, c.written);
    EXPECT_TRUE(exitedWith(run.wait(), 0));
  }
}

TEST(PosixStreams, WaitsForANonBlockingOutputToDrain) {
  Process run({.typed = "1000 200\n", .output = Output::nonBlockingPipe});
  ASSERT_TRUE(run.started()) << run.problem;
  // Nobody reads until the program has met the full pipe and waits for room.
  ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
  std::string seen;
  EXPECT_TRUE(readToEnd(run.output, seen));
  EXPECT_EQ(seen.size(), runLength(1000, 200));
  EXPECT_TRUE(exitedWith(run.wait(), 0));
}

// As other Unix tools do, the program ends by SIGPIPE once nobody reads its output.
TEST(PosixStreams, ClosedReaderEndsTheProgramBySigpipe) {
  Process run({.typed = "1000 200\n", .output = Output::pipe});
  ASSERT_TRUE(run.started()) << run.problem;
  run.stopReading();
  const int status = run.wait();
  EXPECT_TRUE(endedBySignal(status, SIGPIPE)) << status;
}

// A descriptor that an earlier program left non-blocking has nothing to give yet, or no room
// yet: the program waits for it rather than taking that for a failure.
TEST(PosixStreams, WaitsForANonBlockingInput) {
  Process run({.input = Input::pipe, .prepare = [] { makeNonBlocking(STDIN_FILENO); }});
  ASSERT_TRUE(run.started()) << run.problem;
  // The answer comes only once the program has met the empty pipe and waits for it.
  ASSERT_TRUE(waitsForInput(run));
  ASSERT_TRUE(run.give("5 2\n"));
  run.endInput();
  EXPECT_TRUE(exitedWith(run.wait(), 0));
  EXPECT_EQ(run.written(), fiveCardsTwoTrials);
}

// Each signal that asks a program to stop, sent while it waits for an answer, leaves in the file
// everything up to and including the question, and ends the program by that signal.
TEST(PosixSignals, EachWritesOutWhatIsHeldThenEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Process run({.typed = "5 2\n", .input = Input::pipe});
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsForInput(run));
    kill(run.pid, signal);
    const int status = run.wait();
    EXPECT_TRUE(endedBySignal(status, signal)) << signal << ": " << status;
    EXPECT_EQ(run.written(), fiveCardsTwoTrialsThenWaiting) << signal;
  }
}

// As `nohup` starts it: a hangup it was told to ignore does not end it.
TEST(PosixSignals, AnIgnoredHangupStaysIgnored) {
  Process run(
      {.typed = "5 2\n", .input = Input::pipe, .prepare = [] { std::signal(SIGHUP, SIG_IGN); }});
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsForInput(run));
  kill(run.pid, SIGHUP);
  // Delivered or dropped, the hangup has left the program waiting for its answer.
  ASSERT_TRUE(tookSignal(run.pid, SIGHUP));
  ASSERT_TRUE(waitsForInput(run));
  ASSERT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0);
  ASSERT_TRUE(run.give("1 0\n"));
  run.endInput();
  EXPECT_TRUE(exitedWith(run.wait(), 0));
}

// Interrupted in the middle of a trial at the largest deck, the program ends within a moment,
// long before the fifty trials asked for could have run, with what it had written so far: at
// most one more trial's work, counted in what it wrote rather than in time.
TEST(PosixSignals, InterruptMidDealEndsPromptlyWithWhatWasWritten) {
  const std::string startingDeck = banner + askM + askN + before + startingDeckAsWritten(100000);
  Process run({.typed = "100000 50\n", .input = Input::pipe});
  ASSERT_TRUE(run.started()) << run.problem;
  // Once the file holds all of the starting deck but the 512 bytes still held, the first trial
  // is under way.
  for (int waited = 0; run.written().size() + 512 < startingDeck.size(); ++waited) {
    ASSERT_LT(waited, PatienceMs);
    usleep(1000);
  }
  kill(run.pid, SIGTERM);
  const int status = run.wait();
  EXPECT_TRUE(endedBySignal(status, SIGTERM)) << status;
  // The starting deck and the first trial's header, cut where it stopped, then at most the
  // first two trials' decks.
  const std::string written = run.written();
  const std::string begun = startingDeck + trial(1);
  const std::size_t compared = std::min(written.size(), begun.size());
  EXPECT_GE(written.size() + 512, startingDeck.size());
  EXPECT_EQ(written.substr(0, compared), begun.substr(0, compared));
  EXPECT_EQ(written.find(trial(3)), std::string::npos);
}

// The soft limit alone, as `ulimit -S -s` sets it, or the hard limit too.
void limitStack(rlim_t limit, bool hardToo) {
  rlimit stack{};
  getrlimit(RLIMIT_STACK, &stack);
  stack.rlim_cur = limit;
  if (hardToo) {
    stack.rlim_max = limit;
  }
  setrlimit(RLIMIT_STACK, &stack);
}

// qemu-user keeps the stack limit to itself: it tells a process that lowering it worked and
// leaves it as it was, so these tests cannot set the condition up under it.
class PosixLimits : public testing::Test {
 protected:
  void SetUp() override {
    rlimit before{};
    getrlimit(RLIMIT_STACK, &before);
    rlimit lowered = before;
    lowered.rlim_cur = 300 * 1024;
    rlimit after{};
    const bool lowers = setrlimit(RLIMIT_STACK, &lowered) == 0 &&
                        getrlimit(RLIMIT_STACK, &after) == 0 && after.rlim_cur == lowered.rlim_cur;
    setrlimit(RLIMIT_STACK, &before);
    if (!lowers) {
      GTEST_SKIP() << "the stack limit cannot be lowered here (as under qemu-user)";
    }
  }
};

// The deck needs 400 KB of stack, more than a small limit allows until the program raises it.
TEST_F(PosixLimits, SmallSoftStackLimitStillGivesEveryByte) {
  const Finished finished =
      runToTheEnd({.typed = "5 2\n", .prepare = [] { limitStack(128 * 1024, false); }});
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST_F(PosixLimits, StackHardLimitTooSmallEndsBeforeAnyOutput) {
  const Finished finished =
      runToTheEnd({.typed = "5 2\n", .prepare = [] { limitStack(256 * 1024, true); }});
  EXPECT_EQ(finished.output, "");
  EXPECT_EQ(finished.errors,
            "deal-under: cannot raise the stack limit to the 1 MB the deck "
            "needs: Operation not permitted\n");
  EXPECT_TRUE(exitedWith(finished.status, 1)) << finished.status;
}

class Terminal : public TerminalInLocale {};

// Answers 5 and 2 at the prompts and checks the whole run and the next question.
void runFiveCardsTwoTrials(TerminalSession& session) {
  ASSERT_TRUE(session.shows("Ctrl+Cで終了します")) << session.screenTail();
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
  session.letTheConsoleSettle();
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n =")) << session.screenTail();
  ASSERT_TRUE(session.type("2\r"));
  EXPECT_TRUE(session.showsFiveCardsTwoTrials());
}

TEST_P(Terminal, ShowsJapaneseAndEachPromptBeforeWaiting) {
  TerminalSession session(
      {.input = Input::terminal, .output = Output::terminal, .locale = GetParam()});
  ASSERT_TRUE(session.started()) << session.problem;
  runFiveCardsTwoTrials(session);
}

// A full-width digit or space, or a superscript digit, is not part of a number, whatever the
// console's code page: no console may map it to its ASCII look-alike (which a Japanese one's
// best-fit conversion does with the superscripts).
TEST_P(Terminal, RefusesDigitsAndSpacesBeyondAscii) {
  TerminalSession session(
      {.input = Input::terminal, .output = Output::terminal, .locale = GetParam()});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
  session.letTheConsoleSettle();
  for (std::string_view answer : {"５\r", "　7\r", "１２ 2\r", "²3 1\r", "¹\r", "³\r"}) {
    ASSERT_TRUE(session.type(answer));
    EXPECT_TRUE(session.shows("数値を入力してください")) << answer << "\n" << session.screenTail();
    ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
  }
  ASSERT_TRUE(session.type("5 2\r"));
  EXPECT_TRUE(session.showsFiveCardsTwoTrials());
}

INSTANTIATE_TEST_SUITE_P(Locales, Terminal, testing::ValuesIn(TerminalLocales), localeTestName);

// Ctrl+C at the prompt, with the output going to a file: the file gets everything up to and
// including the prompt, and the program ends as Ctrl+C ends it.
TEST_P(Terminal, CtrlCWritesOutWhatIsHeldForAFile) {
  TerminalSession session({.input = Input::terminal, .locale = GetParam()});
  ASSERT_TRUE(session.started()) << session.problem;
  session.waitUntilReading();
  ASSERT_TRUE(session.type("5 2\r"));
  session.waitUntilReading();
  ASSERT_TRUE(session.type("\x03"));
  EXPECT_TRUE(endedByCtrlC(session.wait()));
  EXPECT_EQ(session.written(), fiveCardsTwoTrialsThenWaiting);
}

// The trial at the largest deck keeps the processor busy for a good part of a second with
// nothing new to show: its header is on the screen while it runs, not only once its deck
// follows. The program is caught computing and stopped there, so what reaches the screen is
// what it wrote before, however late this test's own reads came. Where the trial ended before
// the stop took hold (the deck follows the header), the run tells nothing and is made again.
TEST_P(Terminal, ShowsATrialHeaderWhileTheTrialRuns) {
  for (int run = 1; run <= 3; ++run) {
    TerminalSession session(
        {.input = Input::terminal, .output = Output::terminal, .locale = GetParam()});
    ASSERT_TRUE(session.started()) << session.problem;
    ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
    session.letTheConsoleSettle();
    ASSERT_TRUE(session.type("100000 1\r"));
    if (!session.stopWhileComputing()) {
      continue;
    }
    ASSERT_TRUE(session.shows("1回目:"))
        << "stopped while computing, before its header was shown; " << session.screenTail();
    session.showsNothingMore();
    const std::string shown = shownText(session.seen);
    if (shown.find_first_not_of("\r\n ", session.matched) == std::string::npos) {
      return;
    }
  }
  FAIL() << "in three runs the trial ended before the program could be stopped in it";
}

TEST(PosixTerminal, CtrlCEndsTheProgramBySigint) {
  TerminalSession session({.input = Input::terminal, .output = Output::terminal});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(session.shows("カード枚数：m = ")) << session.screenTail();
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n = ")) << session.screenTail();
  ASSERT_TRUE(session.type("\x03"));
  const int status = session.wait();
  EXPECT_TRUE(endedBySignal(status, SIGINT)) << status;
}

TEST(PosixTerminal, NonBlockingTerminalWorks) {
  TerminalSession session({.input = Input::terminal, .output = Output::terminal, .prepare = [] {
                             makeNonBlocking(STDIN_FILENO);
                           }});
  ASSERT_TRUE(session.started()) << session.problem;
  runFiveCardsTwoTrials(session);
}

TEST(PosixTerminal, CtrlDEndsTheInputAndTheProgram) {
  TerminalSession session({.input = Input::terminal, .output = Output::terminal});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(session.shows("m = ")) << session.screenTail();
  ASSERT_TRUE(session.type("\x04"));
  EXPECT_TRUE(exitedWith(session.wait(), 0));
}

}  // namespace
