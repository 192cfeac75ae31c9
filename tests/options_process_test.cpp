// The command line as a user meets it: help, the version, Linux text into files, the periods of
// the trial and refusals, run on the built program as the other process tests run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "dealt_by_hand.h"
#include "process_harness.h"

namespace {

// Lines as the system the program was built for ends them in its own text files: the Windows
// build's end in CR LF.
std::string nativeLines(std::string_view text) {
  return runsUnderWine() ? withCrLf(text) : std::string(text);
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
       {"--help", "--version", "--utf8", "--period M[-N]", "--cycles M", "deal-under M N", "Ctrl+C",
        "Ctrl+D", "Ctrl+Z", "deal-under --utf8 > out.txt", "Exit status",
        "(M from 1 to 100000, N from 0 to 2147483647)"}) {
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

// The words of each refusal are the unit tests' (options_test.cpp); here is what only a whole
// process shows: the two lines on standard error, the status, the answer left unread, and
// arguments as the system hands them over, look-alikes of digits, dashes and letters among them.
TEST(Refusals, SayWhyInGnuWordsThenEndWithStatusTwoHavingReadNothing) {
  const std::string badSize = "' for --period (from 1 to 2147483647, or a range M-N)";
  const struct {
    Arguments arguments;
    std::string why;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"5", "2", "7"}, "extra operand '7'"},
      // Look-alikes are not what they look like, on any system: an option's look-alike is an
      // operand. Each is quoted as it was typed.
      {{"\xEF\xBC\x95", "2"}, "invalid number of cards '\xEF\xBC\x95' (from 1 to 100000)"},
      {{"--period=５"}, "invalid deck size '５" + badSize},
      {{"--period=5‐7"}, "invalid deck size '5‐7" + badSize},
      {{"－－help"}, "missing number of trials N after '－－help'"},
      {{"−h"}, "missing number of trials N after '−h'"},
      {{"/？"}, "missing number of trials N after '/？'"},
      {{"あ"}, "missing number of trials N after 'あ'"},
      {{"--utf８"}, "unrecognized option '--utf８'"},
      {{"--period", "52", "--cycles", "52"}, "cannot combine --period and --cycles"},
      {{"--period", "2147483648"}, "invalid deck size '2147483648" + badSize},
      {{"--cycle-lengths=2147483648"},
       "invalid deck size '2147483648' for --cycle-lengths (from 1 to 2147483647)"},
      {{"--cycle", "5"},
       "option '--cycle' is ambiguous; possibilities: '--cycles' '--cycle-lengths'"},
      {{"--after", "1e6", "52"},
       "invalid number of trials '1e6' for --after (decimal digits, any number of them)"},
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

// Text as a Japanese user's files hold it: UTF-8 on Linux; on Windows Shift_JIS (code page 932)
// with CR LF, converted here by the C library's own tables, not by the system under test.
std::string japaneseFileText(std::string_view utf8) {
  if (!runsUnderWine()) {
    return std::string(utf8);
  }
  const std::optional<std::string> shiftJis = convertedByTheCLibrary("CP932", "UTF-8", utf8);
  return shiftJis ? nativeLines(*shiftJis) : "(no CP932 conversion)";
}

// Under wine the display language follows the locale, which must then be installed.
bool japaneseMeetsTheProgram() {
  return !runsUnderWine() || localeInstalled("ja_JP.UTF-8");
}

// The locale's variables decide, the first one set among LC_ALL, LC_MESSAGES and LANG; a
// Japanese locale in another encoding than UTF-8 gets English, which its terminal shows right.
TEST(Japanese, HelpVersionAndRefusalsFollowTheLocale) {
  if (!japaneseMeetsTheProgram()) {
    GTEST_SKIP() << "the locale ja_JP.UTF-8 is not installed";
  }
  const std::string japaneseUsage = japaneseFileText("使い方: deal-under [オプション]...\n");
  const std::string englishUsage = nativeLines("Usage: deal-under [OPTION]...\n");
  // On Windows the display language alone decides, whatever encoding the locale names.
  const struct {
    const char* locale;
    bool japanese;
    bool linuxOnly;
  } cases[] = {{"ja_JP.UTF-8", true},  {"ja_JP.utf8", true}, {"ja_JP.eucJP", false, true},
               {"ja_JP", false, true}, {"C", false},         {"C.UTF-8", false}};
  for (const auto& c : cases) {
    if (c.linuxOnly && runsUnderWine()) {
      continue;
    }
    const Finished help = runToTheEnd({.arguments = {"--help"}, .locale = c.locale});
    EXPECT_TRUE(help.output.starts_with(c.japanese ? japaneseUsage : englishUsage))
        << c.locale << ": " << help.output.substr(0, 80);
    EXPECT_TRUE(exitedWith(help.status, 0)) << c.locale;
  }
  const Finished help = runToTheEnd({.arguments = {"--help"}, .locale = "ja_JP.UTF-8"});
  EXPECT_NE(help.output.find(japaneseFileText("(M は 1 から 100000、N は 0 から 2147483647)")),
            std::string::npos);
  // A file takes the help in pieces that may end inside a character: converted one piece at a
  // time, a cut character would come out as '?', where the help has one only, in "/?".
  EXPECT_NE(help.output.find(japaneseFileText("詳しい説明: man deal-under")), std::string::npos);
  EXPECT_EQ(std::count(help.output.begin(), help.output.end(), '?'), 1) << help.output;
  // Every line fits a terminal of 80 columns, a Japanese character taking two: in Shift_JIS
  // that is one column a byte, in UTF-8 two for each three-byte character.
  std::istringstream lines(help.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t columns =
        runsUnderWine() ? line.size() - line.ends_with('\r')
                        : line.size() - std::count_if(line.begin(), line.end(), [](char c) {
                                          return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
                                        }) / 2;
    EXPECT_LE(columns, 79u) << line;
  }
  const Finished version = runToTheEnd({.arguments = {"--version"}, .locale = "ja_JP.UTF-8"});
  EXPECT_NE(version.output.find(japaneseFileText("ライセンス MIT")), std::string::npos)
      << version.output;
  // Japanese puts what a refusal quotes where its word order needs it, not where English does.
  const struct {
    Arguments arguments;
    std::string_view why;
  } refusals[] = {
      {{"--bogus"}, "認識できないオプション '--bogus'"},
      {{"1"}, "'1' の後に試行回数 N がありません"},
      {{"0", "2"}, "カード枚数 '0' が正しくありません (1 から 100000 まで)"},
      {{"--period=5-3"}, "--period の範囲 '5-3' が逆です (小さい方を先に書いてください)"},
      {{"--utf8=1"}, "オプション '--utf8' は値を取りません"},
      {{"--period", "5", "--cycles", "5"}, "--period と --cycles は同時に指定できません"},
      {{"--cycles", "5", "3", "4"}, "--cycles と引数 '3' '4' は同時に指定できません"},
      {{"--aft", "10"}, "'--aft 10' の後にカード枚数がありません"},
  };
  for (const auto& r : refusals) {
    const Finished refused = runToTheEnd({.arguments = r.arguments, .locale = "ja_JP.UTF-8"});
    EXPECT_EQ(refused.errors,
              japaneseFileText("deal-under: " + std::string(r.why) +
                               "\n詳しくは 'deal-under --help' を実行してください。\n"));
    EXPECT_TRUE(exitedWith(refused.status, 2)) << r.why << ": " << refused.status;
  }
  // The dialogue's bytes are the same in every language.
  const Finished dialogue = runToTheEnd({.typed = "5 2\n", .locale = "ja_JP.UTF-8"});
  EXPECT_EQ(dialogue.output, runToTheEnd({.typed = "5 2\n", .locale = "C"}).output);
}

// The system's words for why come in Japanese too, as the C library's catalogue or Windows has
// them, in the form of the program's own texts: UTF-8 on Linux, Shift_JIS into a Windows file.
TEST(Japanese, FailureGivesTheSystemsWordsInJapanese) {
  if (!japaneseMeetsTheProgram() ||
      (!runsUnderWine() && access("/usr/share/locale/ja/LC_MESSAGES/libc.mo", R_OK) != 0)) {
    GTEST_SKIP() << "the locale ja_JP.UTF-8 or the C library's Japanese messages are not installed";
  }
  const std::string_view diskFull =
      runsUnderWine() ? "ディスクがいっぱいです" : "デバイスに空き領域がありません";
  const Finished failed = runToTheEnd({.output = Output::path,
                                       .outputPath = "/dev/full",
                                       .arguments = {"--version"},
                                       .locale = "ja_JP.UTF-8"});
  EXPECT_EQ(
      failed.errors,
      japaneseFileText("deal-under: 標準出力に書き込めません: " + std::string(diskFull) + "\n"));
  EXPECT_TRUE(exitedWith(failed.status, 1)) << failed.status;
}

// At a terminal, and at a Japanese console under wine, whatever its code page, the user reads
// the help and a refusal in Japanese.
TEST(Japanese, TerminalShowsHelpAndRefusal) {
  if (!localeInstalled("ja_JP.UTF-8")) {
    GTEST_SKIP() << "the locale ja_JP.UTF-8 is not installed";
  }
  {
    TerminalSession session({.input = Input::terminal,
                             .output = Output::terminal,
                             .arguments = {"--help"},
                             .locale = "ja_JP.UTF-8"});
    ASSERT_TRUE(session.started()) << session.problem;
    EXPECT_TRUE(session.shows("使い方:")) << session.screenTail();
    EXPECT_TRUE(session.shows("このヘルプを表示して終了する")) << session.screenTail();
    EXPECT_TRUE(exitedWith(session.wait(), 0));
  }
  TerminalSession session({.input = Input::terminal,
                           .output = Output::terminal,
                           .arguments = {"--bogus"},
                           .locale = "ja_JP.UTF-8"});
  ASSERT_TRUE(session.started()) << session.problem;
  // Wine's console may draw a space by moving the cursor, so the spaces are not looked for.
  EXPECT_TRUE(session.shows("認識できないオプション")) << session.screenTail();
  EXPECT_TRUE(session.shows("'--bogus'")) << session.screenTail();
  EXPECT_TRUE(session.shows("詳しくは")) << session.screenTail();
  EXPECT_TRUE(exitedWith(session.wait(), 2));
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

// The periods are plain numbers, their lines ended as this system's text files end them, with or
// without --utf8: `[ "$(deal-under --period 52)" -eq 510 ]` holds in a shell.
TEST(Periods, WriteOneLineForEachDeckSizeInNativeLines) {
  const struct {
    Arguments arguments;
    std::string written;
  } cases[] = {
      {{"--period", "52"}, "510\n"},    {{"--period=52", "--utf8"}, "510\n"},
      {{"--period", "1-10"}, oneToTen}, {{"--utf8", "--period", "1-10"}, oneToTen},
      {{"--period", "8-8"}, "8 4\n"},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd({.arguments = c.arguments});
    EXPECT_EQ(finished.output, nativeLines(c.written)) << c.arguments[0];
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

// Interrupted, the periods end as the dialogue does: the lines so far are written out, then the
// program ends by the signal; its workers, computing ahead, are stopped and gone first. The test
// reads no more than the first piece before the signal, so the program cannot have finished the
// range by then.
TEST(Periods, AnInterruptWritesOutTheLinesSoFarThenEndsTheProgram) {
  const std::string lineEnd = nativeLines("\n");
  for (int signal : interruptSignals()) {
    Process run({.output = Output::pipe, .arguments = {"--period", "1-100000"}});
    ASSERT_TRUE(run.started()) << run.problem;
    std::string seen;
    ASSERT_TRUE(readMore(run.output, seen, PatienceMs));
    signalTo(run.pid, signal);
    EXPECT_TRUE(readToEnd(run.output, seen));
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << status;
    EXPECT_EQ(seen.substr(0, nativeLines(oneToTen).size()), nativeLines(oneToTen));
    // Whole lines, each naming the next deck size.
    int m = 0;
    for (std::size_t at = 0; at < seen.size();) {
      const std::size_t end = seen.find(lineEnd, at);
      ASSERT_NE(end, std::string::npos) << "a line was cut: " << seen.substr(at);
      EXPECT_TRUE(seen.substr(at, end - at).starts_with(std::to_string(++m) + " "));
      at = end + lineEnd.size();
    }
    EXPECT_GE(seen.size(), 512u);  // at least the piece read before the signal
  }
}

// As `taskset -c 0` starts it: on the first processor that the test may use.
void holdToOneProcessor() {
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_ZERO(&allowed);
      CPU_SET(cpu, &allowed);
      break;
    }
  }
  sched_setaffinity(0, sizeof allowed, &allowed);
}

// The table is worked out on every processor the program may use, held to one size by size:
// either way the lines are the same.
TEST(Periods, AreTheSameOnOneProcessorAsOnAll) {
  const Arguments range = {"--period", "1-5000"};
  const Finished onAll = runToTheEnd({.arguments = range});
  const Finished onOne = runToTheEnd({.arguments = range, .prepare = holdToOneProcessor});
  EXPECT_EQ(onAll.output, onOne.output);
  EXPECT_EQ(std::count(onAll.output.begin(), onAll.output.end(), '\n'), 5000);
  EXPECT_TRUE(onAll.output.starts_with(nativeLines(oneToTen)));
  EXPECT_TRUE(exitedWith(onAll.status, 0)) << onAll.status;
  EXPECT_TRUE(exitedWith(onOne.status, 0)) << onOne.status;
}

// The cycles are plain lines ended as this system's own text files end them, whatever the
// output is asked for.
TEST(Cycles, WriteOneLinePerCycleInNativeLines) {
  const Arguments askings[] = {
      {"--cycles", "5"}, {"--cycles=5", "--utf8"}, {"--utf8", "--cycles", "5"}};
  for (const Arguments& arguments : askings) {
    const Finished finished = runToTheEnd({.arguments = arguments});
    EXPECT_EQ(finished.output, nativeLines("1 5 3 4 2\n")) << arguments[0];
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

// The cycle lengths are plain lines as well: at 52 cards two cycles of one position, one each of
// 6, 10 and 34. A deck past the deck's capacity is walked on every processor, and its period is
// the one that the lengths give; the range goes on past the capacity without a seam. (The large
// decks' figures were checked by a separate program that dealt each deck once with a queue.)
TEST(CycleLengths, WriteOneLinePerLengthInNativeLines) {
  const struct {
    Arguments arguments;
    std::string written;
  } cases[] = {
      {{"--cycle-lengths", "52"}, "1 2\n6 1\n10 1\n34 1\n"},
      {{"--utf8", "--cycle-lengths=5"}, "5 1\n"},
      {{"--cycle-lengths", "1048576"},
       "1 2\n2 15\n3 15\n4 360\n5 42\n6 3426\n7 30\n8 14535\n9 5\n10 29373\n12 29372\n"
       "14 14520\n16 3384\n18 330\n20 10\n"},
      {{"--period", "1048576"}, "5040\n"},
      {{"--period", "3000017"}, "11856576201828765915004791686944100507530091520\n"},
      {{"--period", "99999-100001"},
       "99999 799980000\n"
       "100000 65035052344211785356989427156487675518785777970024336235824695718768000\n"
       "100001 18518532\n"},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd({.arguments = c.arguments});
    EXPECT_EQ(finished.output, nativeLines(c.written)) << c.arguments[0];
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
  const Arguments cases[] = {
      {"--help"}, {"--version"}, {"--period", "52"}, {"--cycles", "52"}, {"--period", "1-100000"},
      {"5", "2"}};
  for (const Arguments& arguments : cases) {
    const Finished finished =
        runToTheEnd({.output = Output::path, .outputPath = "/dev/full", .arguments = arguments});
    EXPECT_TRUE(exitedWith(finished.status, 1)) << arguments[0] << ": " << finished.status;
    EXPECT_TRUE(toldOneFailure(finished.errors, "cannot write standard output")) << finished.errors;
    EXPECT_TRUE(isFailureLine(finished.errors)) << finished.errors;
  }
}

// ---- The experiment from the command line

std::string lineOf(const std::vector<std::int32_t>& deck) {
  std::string line;
  for (int card : deck) {
    line += line.empty() ? "" : " ";
    line += std::to_string(card);
  }
  return nativeLines(line + "\n");
}

// The deck 1..m and the deck after each trial, as `deal-under M N` writes them, until there are
// n trials or `length` bytes.
std::string decksByHand(int m, int n, std::size_t length = std::string::npos) {
  std::vector<std::int32_t> deck(static_cast<std::size_t>(m));
  std::iota(deck.begin(), deck.end(), 1);
  std::string lines = lineOf(deck);
  for (int k = 0; k < n && lines.size() < length; ++k) {
    deck = dealtByHand(deck);
    lines += lineOf(deck);
  }
  return lines;
}

TEST(Experiment, WritesTheDeckAfterEachTrialOneLineEach) {
  const struct {
    int m;
    int n;
  } cases[] = {{1, 0}, {1, 3}, {2, 2}, {5, 2}, {13, 13}, {52, 10}, {4096, 2}, {10001, 2}};
  for (const auto& c : cases) {
    const Finished finished =
        runToTheEnd({.arguments = {std::to_string(c.m), std::to_string(c.n)}});
    EXPECT_EQ(finished.output, decksByHand(c.m, c.n)) << c.m << " " << c.n;
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << c.m << " " << c.n << ": " << finished.status;
  }
}

// No question is asked and no answer read, whatever waits on standard input; --utf8 changes
// nothing in lines of plain numbers.
TEST(Experiment, ReadsNothing) {
  for (const Arguments& arguments : {Arguments{"5", "2"}, Arguments{"--utf8", "--", "+5", "+2"}}) {
    const Finished finished =
        runToTheEnd({.typed = "5 2\n", .input = Input::pipe, .arguments = arguments});
    EXPECT_EQ(finished.output, decksByHand(5, 2)) << arguments[0];
    EXPECT_EQ(finished.unread, "5 2\n") << arguments[0];
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

// Interrupted a few decks in, the experiment ends as the dialogue does: what was written so far
// is an exact beginning of the whole, and the program ends by the interrupt.
TEST(Experiment, AnInterruptLeavesTheDecksSoFarThenEndsTheProgram) {
  for (int signal : interruptSignals()) {
    Process run({.output = Output::pipe, .arguments = {"5000", "1000000"}});
    ASSERT_TRUE(run.started()) << run.problem;
    std::string seen;
    for (std::size_t lines = 0; lines < 3 && readMore(run.output, seen, PatienceMs);) {
      lines = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\n'));
    }
    signalTo(run.pid, signal);
    EXPECT_TRUE(readToEnd(run.output, seen));
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << status;
    EXPECT_GE(std::count(seen.begin(), seen.end(), '\n'), 3) << signal;
    const std::string whole = decksByHand(5000, 1000000, seen.size());
    EXPECT_TRUE(whole.starts_with(seen))
        << signal << ": " << seen.size() << " bytes, the last line ends in "
        << seen.substr(seen.size() - std::min<std::size_t>(seen.size(), 40));
  }
}

// The deck after K trials, byte for byte the last line of `deal-under M K` (the decks dealt by
// hand, as Experiment holds that form to them), the line end the system's own, --utf8 or not,
// with cards of five digits; a number of trials that the cycles' lengths divide brings back the
// starting deck, however long. (The unit tests compare every deck up to 2000 cards.)
TEST(DeckAfter, IsTheLastLineOfTheExperiment) {
  const auto lastDeckByHand = [](int m, int k) {
    std::vector<std::int32_t> deck(static_cast<std::size_t>(m));
    std::iota(deck.begin(), deck.end(), 1);
    for (int i = 0; i < k; ++i) {
      deck = dealtByHand(deck);
    }
    return lineOf(deck);
  };
  const struct {
    Arguments arguments;
    std::string expected;
  } cases[] = {
      {{"--after", "0", "5"}, lastDeckByHand(5, 0)},
      {{"--after", "509", "52"}, lastDeckByHand(52, 509)},
      {{"52", "--utf8", "--after=+0509"}, lastDeckByHand(52, 509)},
      {{"--after", "2", "10001"}, lastDeckByHand(10001, 2)},
      {{"--after", "510" + std::string(1000, '0'), "52"}, lastDeckByHand(52, 0)},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd({.arguments = c.arguments});
    EXPECT_EQ(finished.output, c.expected) << c.arguments[1].substr(0, 10);
    EXPECT_EQ(finished.errors, "");
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

}  // namespace
