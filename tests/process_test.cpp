// Runs the built program as a user would: input from a file, a pipe or a terminal, output to a
// file, a pipe, a terminal or a full disk. The program's command comes after the test options.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

class Terminal : public TerminalInLocale {};

TEST_P(Terminal, ShowsJapaneseAndEachPromptBeforeWaiting) {
  TerminalSession session(
      {.input = Input::terminal, .output = Output::terminal, .locale = GetParam()});
  ASSERT_TRUE(session.started()) << session.problem;
  EXPECT_TRUE(session.answersFiveCardsTwoTrials());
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

// The trial at the largest deck keeps the processor busy for a good part of a second with
// nothing new to show: its header is on the screen while it runs, not only once its deck
// follows. The program is caught computing and stopped there, so what reaches the screen is
// what it wrote before, however late this test's own reads came. Where the trial ended before
// the stop took hold (the deck follows the header), the run tells nothing and is made again; on a
// machine too busy for any run to catch it, the test says so and is skipped.
TEST_P(Terminal, ShowsATrialHeaderWhileTheTrialRuns) {
  for (int run = 1; run <= 5; ++run) {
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
  GTEST_SKIP() << "in five runs the trial ended before the program could be stopped in it";
}

}  // namespace
