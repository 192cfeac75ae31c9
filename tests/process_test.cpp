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
  const Finished finished = runWithFiles("5\n2\n");
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_EQ(finished.errors, "");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, InputWithCrLfAndCtrlZReadsAsTyped) {
  const Finished finished = runWithFiles(
      "5\r\n2\r\n\x1A"
      "9\n9\n");
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, BadAnswerIsRefusedAndAskedAgain) {
  const Finished finished = runWithFiles("abc\n1 0\n");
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
    const Finished finished = runWithFiles(std::to_string(c.m) + " " + std::to_string(c.n) + "\n");
    EXPECT_EQ(finished.output.size(), runLength(c.m, c.n));
    EXPECT_EQ(finished.output.substr(finished.output.size() - ending.size()), ending);
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

TEST(Files, FailuresEndWithStatusOneAndSayWhy) {
  const struct {
    Redirection redirection;
    std::string_view what;
  } cases[] = {
      {{.output = "/dev/full"}, "cannot write standard output"},
      {{.input = "/"}, "cannot read standard input"},
  };
  for (const auto& c : cases) {
    const Finished finished = runWithFiles("5\n2\n", c.redirection);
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
    int toProgram[2];
    int fromProgram[2];
    ASSERT_EQ(pipe2(toProgram, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(fromProgram, O_CLOEXEC), 0);
    const pid_t pid = start(toProgram[0], fromProgram[1], STDERR_FILENO, nullptr, c.arguments);
    ASSERT_NE(pid, -1);
    close(toProgram[0]);
    close(fromProgram[1]);

    std::string seen;
    ASSERT_EQ(write(toProgram[1], "5\n", 2), 2);
    EXPECT_FALSE(readUntil(fromProgram[0], seen, "=", 1000));
    ASSERT_EQ(write(toProgram[1], "2\n", 2), 2);
    EXPECT_FALSE(readUntil(fromProgram[0], seen, "=", 1000));
    EXPECT_EQ(seen, "");
    close(toProgram[1]);
    readAll(fromProgram[0], seen);
    close(fromProgram[0]);
    EXPECT_EQ(seen, c.written);
    EXPECT_TRUE(exitedWith(waitFor(pid), 0));
  }
}

TEST(PosixStreams, WaitsForANonBlockingOutputToDrain) {
  const PipedRun run = startIntoPipe("1000 200\n", true);
  ASSERT_NE(run.pid, -1);
  usleep(300 * 1000);  // long enough for the pipe to fill
  std::string seen;
  readAll(run.output, seen);
  close(run.output);
  EXPECT_EQ(seen.size(), runLength(1000, 200));
  EXPECT_TRUE(exitedWith(waitFor(run.pid), 0));
}

// As other Unix tools do, the program ends by SIGPIPE once nobody reads its output.
TEST(PosixStreams, ClosedReaderEndsTheProgramBySigpipe) {
  const PipedRun run = startIntoPipe("1000 200\n", false);
  ASSERT_NE(run.pid, -1);
  close(run.output);
  const int status = waitFor(run.pid);
  EXPECT_TRUE(endedBySignal(status, SIGPIPE)) << status;
}

void preloadOutputFault(const char* fault) {
  setenv("LD_PRELOAD", OUTPUT_FAULTS, 1);
  setenv("DEAL_UNDER_OUTPUT_FAULT", fault, 1);
}

// A device that takes no byte of a write and reports no error, and a file system that reports a
// lost write only when the file is closed, fail the run as any failed write does. The faults are
// put into the C library by preloading, which only a program run natively takes.
TEST(PosixStreams, AWriteThatTakesNothingOrAFailedCloseEndsWithStatusOne) {
  if (!runsNatively()) {
    GTEST_SKIP() << "the faults are preloaded into a program that runs natively";
  }
  const struct {
    void (*prepare)();
    Arguments arguments;
    std::string failure;
  } cases[] = {
      {[] { preloadOutputFault("write-takes-nothing"); },
       {},
       "cannot write standard output: No space left on device"},
      {[] { preloadOutputFault("close-fails"); },
       {},
       "cannot close standard output: Input/output error"},
      {[] { preloadOutputFault("close-fails"); },
       {"--help"},
       "cannot close standard output: Input/output error"},
  };
  for (const auto& c : cases) {
    const Finished finished = runWithFiles("5 2\n", {.prepare = c.prepare}, c.arguments);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << c.failure << ": " << finished.status;
    EXPECT_EQ(finished.errors, "deal-under: " + c.failure + "\n");
  }
}

// A descriptor that an earlier program left non-blocking has nothing to give yet, or no room
// yet: the program waits for it rather than taking that for a failure.
TEST(PosixStreams, WaitsForANonBlockingInput) {
  WaitingRun run;
  startWaiting(run, "", [] { makeNonBlocking(STDIN_FILENO); });
  usleep(300 * 1000);
  ASSERT_EQ(write(run.typing, "5 2\n", 4), 4);
  close(run.typing);
  run.typing = -1;
  EXPECT_TRUE(exitedWith(waitFor(run.pid), 0));
  EXPECT_EQ(contentsOf(run.outputPath), fiveCardsTwoTrials);
}

// Each signal that asks a program to stop, sent while it waits for an answer, leaves in the file
// everything up to and including the question, and ends the program by that signal.
TEST(PosixSignals, EachWritesOutWhatIsHeldThenEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WaitingRun run;
    startWaiting(run, "5 2\n");
    ASSERT_TRUE(waitsForInput(run.pid));
    kill(run.pid, signal);
    const int status = waitFor(run.pid);
    EXPECT_TRUE(endedBySignal(status, signal)) << signal << ": " << status;
    EXPECT_EQ(contentsOf(run.outputPath), fiveCardsTwoTrialsThenWaiting) << signal;
  }
}

// As `nohup` starts it: a hangup it was told to ignore does not end it.
TEST(PosixSignals, AnIgnoredHangupStaysIgnored) {
  WaitingRun run;
  startWaiting(run, "5 2\n", [] { std::signal(SIGHUP, SIG_IGN); });
  ASSERT_TRUE(waitsForInput(run.pid));
  kill(run.pid, SIGHUP);
  usleep(200 * 1000);
  ASSERT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0);
  ASSERT_EQ(write(run.typing, "1 0\n", 4), 4);
  close(run.typing);
  run.typing = -1;
  EXPECT_TRUE(exitedWith(waitFor(run.pid), 0));
}

// Interrupted in the middle of a trial at the largest deck, the program ends within a moment,
// long before the fifty trials asked for could have run, with what it had written so far: at
// most one more trial's work, counted in what it wrote rather than in time.
TEST(PosixSignals, InterruptMidDealEndsPromptlyWithWhatWasWritten) {
  std::string startingDeck = banner + askM + askN + before;
  for (int card = 1; card <= 100000; ++card) {
    const std::string digits = std::to_string(card);
    startingDeck += std::string(5 - std::min<std::size_t>(digits.size(), 5), ' ') + digits;
  }
  WaitingRun run;
  startWaiting(run, "100000 50\n");
  // Once the file holds all of the starting deck but the 512 bytes still held, the first trial
  // is under way.
  for (int waited = 0; contentsOf(run.outputPath).size() + 512 < startingDeck.size(); ++waited) {
    ASSERT_LT(waited, PatienceMs);
    usleep(1000);
  }
  kill(run.pid, SIGTERM);
  const int status = waitFor(run.pid);
  EXPECT_TRUE(endedBySignal(status, SIGTERM)) << status;
  // The starting deck and the first trial's header, cut where it stopped, then at most the
  // first two trials' decks.
  const std::string written = contentsOf(run.outputPath);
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
      runWithFiles("5 2\n", {.prepare = [] { limitStack(128 * 1024, false); }});
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST_F(PosixLimits, StackHardLimitTooSmallEndsBeforeAnyOutput) {
  const Finished finished =
      runWithFiles("5 2\n", {.prepare = [] { limitStack(256 * 1024, true); }});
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
  for (std::string_view line :
       {"試行前：", "    1    2    3    4    5", "1回目:", "    2    4    5    3    1",
        "2回目:", "    4    3    1    5    2", "Ctrl+Cで終了します", "カード枚数：m ="}) {
    EXPECT_TRUE(session.shows(line)) << line << "\n" << session.screenTail();
  }
}

TEST_P(Terminal, ShowsJapaneseAndEachPromptBeforeWaiting) {
  TerminalSession session(GetParam());
  ASSERT_GT(session.pid, 0);
  runFiveCardsTwoTrials(session);
}

// A full-width digit or space, or a superscript digit, is not part of a number, whatever the
// console's code page: no console may map it to its ASCII look-alike (which a Japanese one's
// best-fit conversion does with the superscripts).
TEST_P(Terminal, RefusesDigitsAndSpacesBeyondAscii) {
  TerminalSession session(GetParam());
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
  session.letTheConsoleSettle();
  for (std::string_view answer : {"５\r", "　7\r", "１２ 2\r", "²3 1\r", "¹\r", "³\r"}) {
    ASSERT_TRUE(session.type(answer));
    EXPECT_TRUE(session.shows("数値を入力してください")) << answer << "\n" << session.screenTail();
    ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
  }
  ASSERT_TRUE(session.type("5 2\r"));
  for (std::string_view line : {"試行前：", "    1    2    3    4    5",
                                "2回目:", "    4    3    1    5    2", "カード枚数：m ="}) {
    EXPECT_TRUE(session.shows(line)) << line << "\n" << session.screenTail();
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, Terminal, testing::ValuesIn(TerminalLocales), localeTestName);

// Ctrl+C at the prompt, with the output going to a file: the file gets everything up to and
// including the prompt, and the program ends as Ctrl+C ends it.
TEST_P(Terminal, CtrlCWritesOutWhatIsHeldForAFile) {
  const std::string outputPath = temporaryFile("");
  TerminalSession session(GetParam(), nullptr, outputPath.c_str());
  ASSERT_GT(session.pid, 0);
  session.waitUntilReading();
  ASSERT_TRUE(session.type("5 2\r"));
  session.waitUntilReading();
  ASSERT_TRUE(session.type("\x03"));
  EXPECT_TRUE(endedByCtrlC(session.end()));
  EXPECT_EQ(contentsOf(outputPath), fiveCardsTwoTrialsThenWaiting);
  unlink(outputPath.c_str());
}

// The trial at the largest deck keeps the processor busy for a good part of a second with
// nothing new to show: its header is on the screen while it runs, not only once its deck
// follows. The program is caught computing and stopped there, so what reaches the screen is
// what it wrote before, however late this test's own reads came. Where the trial ended before
// the stop took hold (the deck follows the header), the run tells nothing and is made again.
TEST_P(Terminal, ShowsATrialHeaderWhileTheTrialRuns) {
  for (int run = 1; run <= 3; ++run) {
    TerminalSession session(GetParam());
    ASSERT_GT(session.pid, 0);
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
  TerminalSession session;
  ASSERT_TRUE(session.shows("カード枚数：m = ")) << session.screenTail();
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n = ")) << session.screenTail();
  ASSERT_TRUE(session.type("\x03"));
  const int status = session.end();
  EXPECT_TRUE(endedBySignal(status, SIGINT)) << status;
}

TEST(PosixTerminal, NonBlockingTerminalWorks) {
  TerminalSession session("C.UTF-8", [] { makeNonBlocking(STDIN_FILENO); });
  ASSERT_GT(session.pid, 0);
  runFiveCardsTwoTrials(session);
}

TEST(PosixTerminal, CtrlDEndsTheInputAndTheProgram) {
  TerminalSession session;
  ASSERT_TRUE(session.shows("m = ")) << session.screenTail();
  ASSERT_TRUE(session.type("\x04"));
  EXPECT_TRUE(exitedWith(session.end(), 0));
}

}  // namespace
