// The command line as a user meets it: help, the version, Linux text into files, the periods of
// the trial and refusals, run on the built program as the other process tests run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "process_harness.h"

namespace {

// Lines as the system the program was built for ends them in its own text files: the Windows
// build's end in CR LF.
std::string nativeLines(std::string_view text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n' && runsUnderWine()) {
      lines += '\r';
    }
    lines += c;
  }
  return lines;
}

// A failure's line as the system's own tools write one: the cause in the system's words, without
// the full stop Windows ends them with, then the system's own line end.
bool isFailureLine(std::string_view errors) {
  const std::string lineEnd = nativeLines("\n");
  if (!errors.ends_with(lineEnd)) {
    return false;
  }
  const std::string_view line = errors.substr(0, errors.size() - lineEnd.size());
  const std::size_t causeAt = line.rfind(": ");
  return causeAt != std::string_view::npos && causeAt + 2 < line.size() && !line.ends_with('.') &&
         !line.ends_with(' ') && line.find_first_of("\r\n") == std::string_view::npos;
}

TEST(Help, IsPlainAsciiInShortNativeLines) {
  const Finished help = runToTheEnd({.arguments = {"--help"}});
  EXPECT_TRUE(exitedWith(help.status, 0)) << help.status;
  EXPECT_EQ(help.errors, "");
  EXPECT_TRUE(help.output.starts_with(nativeLines("Usage: deal-under [OPTION]...\n")))
      << help.output;
  const std::string lineEnd = nativeLines("\n");
  std::size_t lines = 0;
  for (std::size_t at = 0; at < help.output.size(); ++lines) {
    const std::size_t end = help.output.find(lineEnd, at);
    ASSERT_NE(end, std::string::npos) << "the last line has no line end";
    const std::string_view line = std::string_view(help.output).substr(at, end - at);
    EXPECT_LE(line.size(), 79u) << line;
    for (char c : line) {
      EXPECT_TRUE(c >= ' ' && c <= '~') << "not plain ASCII: " << line;
    }
    at = end + lineEnd.size();
  }
  EXPECT_GT(lines, 20u);
  for (std::string_view told :
       {"--help", "--version", "--utf8", "--period M[-N]", "--cycles M", "Ctrl+C", "Ctrl+D",
        "Ctrl+Z", "deal-under --utf8 > out.txt", "Exit status"}) {
    EXPECT_NE(help.output.find(told), std::string::npos) << told;
  }
}

TEST(Help, IsTheSameHoweverAskedFor) {
  const std::string help = runToTheEnd({.arguments = {"--help"}}).output;
  const Arguments askings[] = {{"-h"}, {"/?"}, {"--he"}, {"--utf8", "--help"}, {"5", "-h"}};
  for (const Arguments& arguments : askings) {
    const Finished finished = runToTheEnd({.arguments = arguments});
    EXPECT_EQ(finished.output, help) << arguments[0];
    EXPECT_TRUE(exitedWith(finished.status, 0)) << arguments[0];
  }
}

TEST(Version, NamesTheProjectsVersionAndTheLicence) {
  for (const char* asked : {"--version", "--vers"}) {
    const Finished finished = runToTheEnd({.arguments = {asked}});
    EXPECT_EQ(finished.output,
              nativeLines("deal-under " DEAL_UNDER_VERSION "\n"
                          "Copyright (C) 2026 the deal-under authors.\n"
                          "License MIT: <https://opensource.org/licenses/MIT>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n"));
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

TEST(Refusals, SayWhyInGnuWordsThenEndWithStatusTwoHavingReadNothing) {
  const std::string badSize = "' for --period (from 1 to 100000, or a range M-N)";
  const struct {
    Arguments arguments;
    std::string why;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"5"}, "extra operand '5'"},
      {{"--utf8", "--", "-h"}, "extra operand '-h'"},
      {{"--help=all"}, "option '--help' doesn't allow an argument"},
      {{"--period"}, "option '--period' requires an argument"},
      {{"--period", "0"}, "invalid deck size '0" + badSize},
      {{"--period=5-3"}, "reversed range '5-3' for --period (the smaller size comes first)"},
      {{"--period", "100001"}, "invalid deck size '100001" + badSize},
      {{"--period", "-5"}, "invalid deck size '-5" + badSize},
      {{"--period", "1-2-3"}, "invalid deck size '1-2-3" + badSize},
      // Look-alikes of digits, dashes and letters are not theirs, on any system, and are quoted
      // as they were typed.
      {{"--period=５"}, "invalid deck size '５" + badSize},
      {{"--period=5‐7"}, "invalid deck size '5‐7" + badSize},
      {{"－－help"}, "extra operand '－－help'"},
      {{"−h"}, "extra operand '−h'"},
      {{"/？"}, "extra operand '/？'"},
      {{"あ"}, "extra operand 'あ'"},
      {{"--utf８"}, "unrecognized option '--utf８'"},
      {{"--cycles"}, "option '--cycles' requires an argument"},
      {{"--cycles", "0"}, "invalid deck size '0' for --cycles (from 1 to 100000)"},
      {{"--cycles=1-5"}, "invalid deck size '1-5' for --cycles (from 1 to 100000)"},
      {{"--cycles", "100001", "--utf8"},
       "invalid deck size '100001' for --cycles (from 1 to 100000)"},
  };
  for (const auto& c : cases) {
    // An answer waits in the input pipe, where a refused program must leave it. Wine reads the
    // command line in the locale's encoding.
    const Finished finished = runToTheEnd(
        {.typed = "5 2\n", .input = Input::pipe, .arguments = c.arguments, .locale = "C.UTF-8"});
    EXPECT_TRUE(exitedWith(finished.status, 2)) << c.why << ": " << finished.status;
    EXPECT_EQ(finished.output, "") << c.why;
    EXPECT_EQ(finished.errors, nativeLines("deal-under: " + c.why +
                                           "\nTry 'deal-under --help' for more information.\n"));
    EXPECT_EQ(finished.unread, "5 2\n") << c.why;
  }
}

TEST(LinuxText, FileGetsUtf8WithLineFeeds) {
  const struct {
    Arguments arguments;
    std::string typed;
    std::string written;
  } cases[] = {
      {{"--utf8"}, "5 2\n", asLinuxText(fiveCardsTwoTrials)},
      {{"--u"},
       "abc\n1 0\n",
       asLinuxText(banner + askM + notANumber + askM + askN + before + "    1" + ending)},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd({.typed = c.typed, .arguments = c.arguments});
    EXPECT_EQ(finished.output, c.written);
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

TEST(Periods, WriteOneLineForEachDeckSize) {
  const struct {
    Arguments arguments;
    std::string written;
  } cases[] = {
      {{"--period", "52"}, "510\r\n"},      {{"--period=52", "--utf8"}, "510\n"},
      {{"--period", "1-10"}, oneToTenCrLf}, {{"--utf8", "--period", "1-10"}, oneToTen},
      {{"--period", "8-8"}, "8 4\r\n"},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd({.arguments = c.arguments});
    EXPECT_EQ(finished.output, c.written) << c.arguments[0];
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

// The cycles are plain lines ended as this system's own text files end them, whatever the
// output is asked for.
TEST(Cycles, WriteOneLinePerCycleInNativeLines) {
  const Arguments askings[] = {{"--cycles", "5"}, {"--cycles=5", "--utf8"}, {"--utf8", "--c", "5"}};
  for (const Arguments& arguments : askings) {
    const Finished finished = runToTheEnd({.arguments = arguments});
    EXPECT_EQ(finished.output, nativeLines("1 5 3 4 2\n")) << arguments[0];
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

// Two cards stay where they are and the others go round cycles of 6, 10 and 34 positions, whose
// least common multiple is the period, 510.
TEST(Cycles, OfFiftyTwoCardsHaveTheLengthsOfThePeriod) {
  const Finished finished = runToTheEnd({.arguments = {"--cycles", "52"}});
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  const std::string lineEnd = nativeLines("\n");
  std::vector<std::size_t> lengths;
  for (std::size_t at = 0; at < finished.output.size();) {
    const std::size_t end = finished.output.find(lineEnd, at);
    ASSERT_NE(end, std::string::npos) << "the last line has no line end";
    const std::string line = finished.output.substr(at, end - at);
    lengths.push_back(1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), ' ')));
    at = end + lineEnd.size();
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 1, 6, 10, 34})) << finished.output;
}

// Linux text is for files and pipes: a terminal or console shows the dialogue as it always does,
// a Japanese console its own Shift_JIS included.
class TerminalAskedForLinuxText : public TerminalInLocale {};

TEST_P(TerminalAskedForLinuxText, ShowsTheDialogueAsWithout) {
  TerminalSession session({.input = Input::terminal,
                           .output = Output::terminal,
                           .arguments = {"--utf8"},
                           .locale = GetParam()});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(session.shows("Ctrl+Cで終了します")) << session.screenTail();
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
  session.letTheConsoleSettle();
  ASSERT_TRUE(session.type("5 2\r"));
  EXPECT_TRUE(session.showsFiveCardsTwoTrials());
}

INSTANTIATE_TEST_SUITE_P(Locales, TerminalAskedForLinuxText, testing::ValuesIn(TerminalLocales),
                         localeTestName);

TEST(Options, FailedWritesEndWithStatusOneAndSayWhy) {
  const Arguments cases[] = {{"--help"}, {"--version"}, {"--period", "52"}, {"--cycles", "52"}};
  for (const Arguments& arguments : cases) {
    const Finished finished =
        runToTheEnd({.output = Output::path, .outputPath = "/dev/full", .arguments = arguments});
    EXPECT_TRUE(exitedWith(finished.status, 1)) << arguments[0] << ": " << finished.status;
    EXPECT_TRUE(toldOneFailure(finished.errors, "cannot write standard output")) << finished.errors;
    EXPECT_TRUE(isFailureLine(finished.errors)) << finished.errors;
  }
}

}  // namespace
