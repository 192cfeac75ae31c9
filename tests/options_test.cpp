#include "options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "memory_devices.h"

namespace {

struct OptionsCase {
  std::vector<const char*> arguments;  // after the program's name
  Action action;
  std::string refusal = "";  // the line on standard error, after "deal-under: "
  bool linuxText = false;    // --utf8 was asked for
  std::int32_t firstDeck = 0;
  std::int32_t lastDeck = 0;
  bool withSizes = false;
  std::int32_t cardCount = 0;
  std::int32_t trialCount = 0;
  std::int32_t cyclesDeck = 0;
  std::int32_t cycleLengthsDeck = 0;
  std::string trialsAfter = "";  // --after's K as the digits it is read as
};

std::string argumentsOf(const OptionsCase& c) {
  std::string all;
  for (const char* argument : c.arguments) {
    all += std::string(" [") + argument + "]";
  }
  return all;
}

void expectRead(const OptionsCase& c) {
  std::vector<const char*> commandLine{"deal-under"};
  commandLine.insert(commandLine.end(), c.arguments.begin(), c.arguments.end());
  const Options options = readOptions(static_cast<int>(commandLine.size()), commandLine.data());
  const std::string given = argumentsOf(c);
  EXPECT_EQ(options.action, c.action) << given;
  if (c.action == Action::refuse) {
    const texts::Quote& words = options.refusal.words->english;
    std::string refusal;
    for (std::size_t i = 0; i < std::size(words.parts); ++i) {
      refusal += words.parts[i];
      refusal += i < std::size(options.refusal.quoted) ? options.refusal.quoted[i] : "";
    }
    EXPECT_EQ(refusal, c.refusal) << given;
    return;
  }
  if (c.action == Action::help || c.action == Action::version) {
    return;
  }
  if (c.action == Action::dialogue) {
    EXPECT_EQ(options.linuxText, c.linuxText) << given;
  }
  if (c.action == Action::periods) {
    EXPECT_EQ(options.firstDeck, c.firstDeck) << given;
    EXPECT_EQ(options.lastDeck, c.lastDeck) << given;
    EXPECT_EQ(options.withSizes, c.withSizes) << given;
  }
  if (c.action == Action::cycles) {
    EXPECT_EQ(options.cyclesDeck, c.cyclesDeck) << given;
  }
  if (c.action == Action::cycleLengths) {
    EXPECT_EQ(options.cycleLengthsDeck, c.cycleLengthsDeck) << given;
  }
  if (c.action == Action::experiment) {
    EXPECT_EQ(options.cardCount, c.cardCount) << given;
    EXPECT_EQ(options.trialCount, c.trialCount) << given;
  }
  if (c.action == Action::deckAfter) {
    EXPECT_EQ(options.cardCount, c.cardCount) << given;
    EXPECT_EQ(options.trialsAfter, c.trialsAfter) << given;
  }
}

TEST(ReadOptions, TakesOptionsAsGnuToolsDo) {
  const OptionsCase cases[] = {
      {{}, Action::dialogue},
      {{"--"}, Action::dialogue},
      {{"--utf8"}, Action::dialogue, "", true},
      {{"--u"}, Action::dialogue, "", true},
      {{"--help"}, Action::help},
      {{"-h"}, Action::help},
      {{"/?"}, Action::help},
      {{"--he"}, Action::help},
      {{"-hh"}, Action::help},
      {{"--version"}, Action::version},
      {{"--vers"}, Action::version},
      {{"--utf8", "--version"}, Action::version},
      // Help and the version are answered as soon as they are read; operands wait until every
      // option is read.
      {{"--help", "--bogus"}, Action::help},
      {{"-hx"}, Action::help},
      {{"--version", "5"}, Action::version},
      {{"5", "--help"}, Action::help},
      {{"--period", "0", "--help"},
       Action::refuse,
       "invalid deck size '0' for --period (from 1 to 2147483647, or a range M-N)"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
}

TEST(ReadOptions, RefusesWhatItDoesNotKnowInGnuWords) {
  const OptionsCase cases[] = {
      {{"--bogus"}, Action::refuse, "unrecognized option '--bogus'"},
      {{"--bogus=5"}, Action::refuse, "unrecognized option '--bogus=5'"},
      {{"--helpme"}, Action::refuse, "unrecognized option '--helpme'"},
      {{"--utf-8"}, Action::refuse, "unrecognized option '--utf-8'"},
      {{"--=x"}, Action::refuse, "unrecognized option '--=x'"},
      {{"--bogus", "--help"}, Action::refuse, "unrecognized option '--bogus'"},
      {{"-x"}, Action::refuse, "invalid option -- 'x'"},
      {{"-xh"}, Action::refuse, "invalid option -- 'x'"},
      {{"-V"}, Action::refuse, "invalid option -- 'V'"},
      {{"-\xEF\xBC\x95"}, Action::refuse, "invalid option -- '\xEF\xBC\x95'"},  // -５
      {{"-\xE2\x80"}, Action::refuse, "invalid option -- '\xE2\x80'"},          // cut short
      {{"5"}, Action::refuse, "missing number of trials N after '5'"},
      {{"5", "6", "7", "--utf8"}, Action::refuse, "extra operand '7'"},
      {{"-"}, Action::refuse, "missing number of trials N after '-'"},
      {{""}, Action::refuse, "missing number of trials N after ''"},
      {{"?"}, Action::refuse, "missing number of trials N after '?'"},
      {{"--", "--help"}, Action::refuse, "missing number of trials N after '--help'"},
      // Look-alikes of dashes, letters and marks are not theirs: an option's look-alike is an
      // operand, quoted as it was typed.
      {{"\xEF\xBC\x8D\xEF\xBC\x8Dhelp"},
       Action::refuse,
       "missing number of trials N after '\xEF\xBC\x8D\xEF\xBC\x8Dhelp'"},
      {{"\xE2\x88\x92h"}, Action::refuse, "missing number of trials N after '\xE2\x88\x92h'"},
      {{"/\xEF\xBC\x9F"}, Action::refuse, "missing number of trials N after '/\xEF\xBC\x9F'"},
      {{"--utf\xEF\xBC\x98"}, Action::refuse, "unrecognized option '--utf\xEF\xBC\x98'"},
      {{"--period", "5", "x"}, Action::refuse, "extra operand 'x'"},
      {{"--help=yes"}, Action::refuse, "option '--help' doesn't allow an argument"},
      {{"--ver="}, Action::refuse, "option '--version' doesn't allow an argument"},
      {{"--period"}, Action::refuse, "option '--period' requires an argument"},
      {{"--utf8", "--per"}, Action::refuse, "option '--period' requires an argument"},
      // A beginning of both --cycles and --cycle-lengths is theirs to share, however it is
      // written, and refused before what follows is looked at.
      {{"--cycle", "5"},
       Action::refuse,
       "option '--cycle' is ambiguous; possibilities: '--cycles' '--cycle-lengths'"},
      {{"--c=5", "--help"},
       Action::refuse,
       "option '--c' is ambiguous; possibilities: '--cycles' '--cycle-lengths'"},
      {{"--cy"},
       Action::refuse,
       "option '--cy' is ambiguous; possibilities: '--cycles' '--cycle-lengths'"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
}

// An unknown short option that is not ASCII is quoted as the whole character, whatever its
// length, so that a terminal shows it; a byte that begins no character is quoted alone, without
// the letters after it.
TEST(ReadOptions, QuotesAnUnknownShortOptionAsOneWholeCharacter) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"-\xC2\xA2", "\xC2\xA2"},                  // ¢, the lowest lead of two bytes
      {"-\xC3\xA9h", "\xC3\xA9"},                 // éh
      {"-\xDF\xBFh", "\xDF\xBF"},                 // the highest lead of two bytes
      {"-\xE0\xB8\x81", "\xE0\xB8\x81"},          // ก, Thai
      {"-\xE0\xA4\x95h", "\xE0\xA4\x95"},         // क, Devanagari
      {"-\xE3\x81\x82", "\xE3\x81\x82"},          // あ
      {"-\xED\x95\x9C", "\xED\x95\x9C"},          // 한, Hangul
      {"-\xEF\xBC\xA8", "\xEF\xBC\xA8"},          // Ｈ, full-width
      {"-\xF0\x9F\x82\xA1", "\xF0\x9F\x82\xA1"},  // 🂡, four bytes
      {"-\xF0\x9F\x82\xA1h", "\xF0\x9F\x82\xA1"},
      {"-\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // the last character of all
      // Invalid bytes: each alone.
      {"-\xE9hx", "\xE9"},
      {"-\xE9", "\xE9"},
      {"-\x80h", "\x80"},
      {"-\xF0\x9F\x82h", "\xF0\x9F\x82"},  // cut short, then a letter
      {"-\xF0\x9F", "\xF0\x9F"},           // cut short at the end
      {"-\xC3\xC3\xA9", "\xC3"},           // a lead where its continuation should be
      {"-\xE3\x81\xE3\x81\x82", "\xE3\x81"},
  };
  for (const auto& c : cases) {
    expectRead({{c.argument}, Action::refuse, std::string("invalid option -- '") + c.quoted + "'"});
  }
}

TEST(ReadOptions, TakesADeckSizeOrARangeForPeriod) {
  const OptionsCase cases[] = {
      {{"--period", "52"}, Action::periods, "", false, 52, 52, false},
      {{"--period=52"}, Action::periods, "", false, 52, 52, false},
      {{"--p", "007"}, Action::periods, "", false, 7, 7, false},
      {{"--period", "1-10"}, Action::periods, "", false, 1, 10, true},
      {{"--period=7-7"}, Action::periods, "", false, 7, 7, true},
      {{"--period", "100000"}, Action::periods, "", false, 100000, 100000},
      {{"--period", "1-100000"}, Action::periods, "", false, 1, 100000, true},
      {{"--period", "2147483647"}, Action::periods, "", false, 2147483647, 2147483647},
      {{"--period", "99999-2147483647"}, Action::periods, "", false, 99999, 2147483647, true},
      {{"--utf8", "--period", "52"}, Action::periods, "", true, 52, 52, false},
      {{"--period", "52", "--utf8"}, Action::periods, "", true, 52, 52, false},
      {{"--period", "5-9", "--period", "3"}, Action::periods, "", false, 3, 3},
      {{"--period", "+5"}, Action::periods, "", false, 5, 5, false},
      {{"--period", "+5-+7"}, Action::periods, "", false, 5, 7, true},
      {{"--period", "--utf8"},
       Action::refuse,
       "invalid deck size '--utf8' for --period (from 1 to 2147483647, or a range M-N)"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
  for (const char* bad :
       {"0", "2147483648", "x", "5-", "-5", "1-2-3", "", "++5", "+", "+-5", " 5", "5 ", "0-5",
        "1-2147483648", "4294967297", "99999999999999999999", "5x", "\xEF\xBC\x95",
        "5\xE2\x80\x90"
        "7"}) {
    expectRead({{"--period", bad},
                Action::refuse,
                std::string("invalid deck size '") + bad +
                    "' for --period (from 1 to 2147483647, or a range M-N)"});
  }
  for (const char* reversed : {"5-3", "100000-1", "+7-5", "2147483647-2147483646"}) {
    expectRead({{"--period", reversed},
                Action::refuse,
                std::string("reversed range '") + reversed +
                    "' for --period (the smaller size comes first)"});
  }
}

TEST(ReadOptions, TakesADeckSizeForCycles) {
  const auto cycles = [](std::vector<const char*> arguments, std::int32_t size) {
    return OptionsCase{arguments, Action::cycles, "", false, 0, 0, false, 0, 0, size};
  };
  const OptionsCase cases[] = {
      cycles({"--cycles", "52"}, 52),
      cycles({"--cycles=5"}, 5),
      cycles({"--cycles", "007"}, 7),
      cycles({"--cycles", "+1"}, 1),
      cycles({"--cycles", "100000"}, 100000),
      cycles({"--cycles", "2147483647"}, INT32_MAX),
      cycles({"--utf8", "--cycles", "52"}, 52),
      cycles({"--cycles", "52", "--utf8"}, 52),
      cycles({"--cycles", "5", "--cycles", "9"}, 9),
      {{"--cycles"}, Action::refuse, "option '--cycles' requires an argument"},
      {{"--cycles", "5", "x"}, Action::refuse, "extra operand 'x'"},
      {{"--cycles", "5", "--help"}, Action::help},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
  for (const char* bad : {"0", "2147483648", "x", "", "+", "++5", "-5", " 5", "5x", "1-5", "5-3",
                          "4294967297", "\xEF\xBC\x95"}) {
    expectRead(
        {{"--cycles", bad},
         Action::refuse,
         std::string("invalid deck size '") + bad + "' for --cycles (from 1 to 2147483647)"});
  }
}

// K, the number of trials, any number of decimal digits after an optional '+', as the option's
// value; M, the deck's size, as its one operand, wherever it stands.
TEST(ReadOptions, TakesTrialsOfAnyLengthAndADeckSizeForAfter) {
  const auto after = [](std::vector<const char*> arguments, std::string trials, std::int32_t m) {
    return OptionsCase{arguments, Action::deckAfter, "", false, 0, 0, false, m, 0, 0, 0, trials};
  };
  const std::string hundredDigits(100, '7');
  const OptionsCase cases[] = {
      after({"--after", "3", "52"}, "3", 52),
      after({"--after=0", "1"}, "0", 1),
      after({"--a", "+007", "2147483647"}, "007", INT32_MAX),
      after({"52", "--after", "3"}, "3", 52),
      after({"--after", "3", "--utf8", "--", "+52"}, "3", 52),
      after({"--after", "5", "--after", "7", "52"}, "7", 52),
      after({"--after", hundredDigits.c_str(), "52"}, hundredDigits, 52),
      {{"--after", "3", "52", "--help"}, Action::help},
      {{"--after"}, Action::refuse, "option '--after' requires an argument"},
      {{"--after", "3"}, Action::refuse, "missing deck size after '--after 3'"},
      {{"--aft=+3", "--utf8"}, Action::refuse, "missing deck size after '--aft 3'"},
      {{"--after", "3", "5", "2"}, Action::refuse, "extra operand '2'"},
      {{"5", "2", "--after", "3"}, Action::refuse, "extra operand '2'"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
  for (const char* bad :
       {"", "+", "++5", "+-5", "-5", " 5", "5 ", "1e3", "x", "0x10", "1-5", "\xEF\xBC\x95"}) {
    expectRead({{"--after", bad, "52"},
                Action::refuse,
                std::string("invalid number of trials '") + bad +
                    "' for --after (decimal digits, any number of them)"});
  }
  for (const char* bad : {"0", "+0", "2147483648", "99999999999999999999", "x", "", "-1"}) {
    expectRead({{"--after", "3", "--", bad},
                Action::refuse,
                std::string("invalid deck size '") + bad + "' for --after (from 1 to 2147483647)"});
  }
}

// A deck of any size that a count holds, as for the period.
TEST(ReadOptions, TakesADeckSizeForCycleLengths) {
  const auto lengths = [](std::vector<const char*> arguments, std::int32_t size) {
    return OptionsCase{arguments, Action::cycleLengths, "", false, 0, 0, false, 0, 0, 0, size};
  };
  const OptionsCase cases[] = {
      lengths({"--cycle-lengths", "52"}, 52),
      lengths({"--cycle-l=007"}, 7),
      lengths({"--cycle-lengths", "+2147483647"}, 2147483647),
      lengths({"--cycle-lengths", "5", "--cycle-lengths", "9"}, 9),
      {{"--cycle-lengths"}, Action::refuse, "option '--cycle-lengths' requires an argument"},
      {{"--cycle-lengths", "5", "x"}, Action::refuse, "extra operand 'x'"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
  for (const char* bad : {"0", "2147483648", "x", "", "+", "-5", "5x", "1-5", "4294967297"}) {
    expectRead({{"--cycle-lengths", bad},
                Action::refuse,
                std::string("invalid deck size '") + bad +
                    "' for --cycle-lengths (from 1 to 2147483647)"});
  }
}

// The periods, the cycles and the experiment are each a whole run: any two of them, in either
// order, are refused, named as they were written (an option before the operands). Help and the
// version, read at once wherever they stand, win over that; so do an unknown option and a value
// an option cannot take, which are refused as soon as they are met.
TEST(ReadOptions, RefusesTwoRunsAskedForAtOnce) {
  const struct {
    std::vector<const char*> arguments;
    Action action;
    std::string named;
  } runs[] = {
      {{"--period", "52"}, Action::periods, "--period"},
      {{"--per=1-9"}, Action::periods, "--per"},
      {{"--cycles", "5"}, Action::cycles, "--cycles"},
      {{"--cycles=5"}, Action::cycles, "--cycles"},
      {{"--cycle-lengths", "5"}, Action::cycleLengths, "--cycle-lengths"},
      {{"--cycle-=5"}, Action::cycleLengths, "--cycle-"},
      {{"--after", "3", "52"}, Action::deckAfter, "--after"},
      {{"--af=3", "52"}, Action::deckAfter, "--af"},
      {{"5", "2"}, Action::experiment, "operands '5' '2'"},
  };
  // --after takes one operand, so that the experiment's two after it are one too many (above).
  const auto takesOperands = [](Action action) {
    return action == Action::experiment || action == Action::deckAfter;
  };
  for (const auto& first : runs) {
    for (const auto& second : runs) {
      if (first.action == second.action ||
          (takesOperands(first.action) && takesOperands(second.action))) {
        continue;
      }
      std::vector<const char*> both = first.arguments;
      both.insert(both.end(), second.arguments.begin(), second.arguments.end());
      const bool operandsFirst = first.action == Action::experiment;
      expectRead({both, Action::refuse,
                  "cannot combine " + (operandsFirst ? second.named : first.named) + " and " +
                      (operandsFirst ? first.named : second.named)});
      for (const char* answered : {"--help", "-h", "/?", "--version"}) {
        std::vector<const char*> asked = both;
        asked.insert(asked.begin(), answered);
        const Action answer = answered[2] == 'v' ? Action::version : Action::help;
        expectRead({asked, answer});
        asked.erase(asked.begin());
        asked.push_back(answered);
        expectRead({asked, answer});
      }
      std::vector<const char*> unknown = both;
      unknown.push_back("--bogus");
      expectRead({unknown, Action::refuse, "unrecognized option '--bogus'"});
    }
  }
  // However often each is repeated, the two named are the first asked and the first of the other
  // kind after it, never one option twice.
  const OptionsCase cases[] = {
      {{"--period", "5", "--cycles", "6", "--period", "7", "--cycles", "8"},
       Action::refuse,
       "cannot combine --period and --cycles"},
      {{"--period", "5", "--cycles", "6", "--period", "7"},
       Action::refuse,
       "cannot combine --period and --cycles"},
      {{"--cycles", "6", "--period", "5", "--cycles", "7"},
       Action::refuse,
       "cannot combine --cycles and --period"},
      {{"--period", "5", "--period", "6", "--cycles", "7", "--cycles", "8", "--period", "9"},
       Action::refuse,
       "cannot combine --period and --cycles"},
      {{"--cycles=6", "--cycles", "7", "--per", "5", "--period=1-9", "--cycles=8"},
       Action::refuse,
       "cannot combine --cycles and --per"},
      {{"--period", "5", "--cycles", "6", "--period", "7", "5", "2"},
       Action::refuse,
       "cannot combine --period and --cycles"},
      {{"--cycles", "6", "--period", "7", "5", "2"},
       Action::refuse,
       "cannot combine --cycles and --period"},
      {{"--period", "5", "--cycles", "0"},
       Action::refuse,
       "invalid deck size '0' for --cycles (from 1 to 2147483647)"},
      {{"--cycles", "5", "--period", "5", "--period"},
       Action::refuse,
       "option '--period' requires an argument"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
}

// Two operands, M and N, ask for the experiment, wherever the options stand before "--"; its
// lines are plain numbers, --utf8 or not.
TEST(ReadOptions, TakesTheNumbersOfCardsAndTrialsAsOperands) {
  const auto experiment = [](std::vector<const char*> arguments, std::int32_t cards,
                             std::int32_t trials) {
    return OptionsCase{arguments, Action::experiment, "", false, 0, 0, false, cards, trials};
  };
  const OptionsCase cases[] = {
      experiment({"5", "2"}, 5, 2),
      experiment({"1", "0"}, 1, 0),
      experiment({"+5", "+0"}, 5, 0),
      experiment({"007", "010"}, 7, 10),
      experiment({"100000", "2147483647"}, 100000, INT32_MAX),
      experiment({"--utf8", "5", "2"}, 5, 2),
      experiment({"5", "--utf8", "2"}, 5, 2),
      experiment({"--", "5", "2"}, 5, 2),
      {{"5", "2", "--help"}, Action::help},
      {{"-1", "2"}, Action::refuse, "invalid option -- '1'"},
      {{"--period", "5", "5", "2", "1"}, Action::refuse, "extra operand '5'"},
      {{"5", "2", "--bogus"}, Action::refuse, "unrecognized option '--bogus'"},
  };
  for (const OptionsCase& c : cases) {
    expectRead(c);
  }
  // Anything but decimal digits after an optional '+' (a full-width 5 among them) is refused, as
  // --period refuses it, and so is a count out of its range.
  const char* const notCounts[] = {
      "",  "+",    "++5", "+-5",          " 5",         "5 ", "2x",
      "x", "0x10", "1e3", "\xEF\xBC\x95", "4294967297", "-1", "99999999999999999999"};
  for (const char* bad : notCounts) {
    expectRead({{"--", bad, "2"},
                Action::refuse,
                std::string("invalid number of cards '") + bad + "' (from 1 to 100000)"});
    expectRead({{"--", "5", bad},
                Action::refuse,
                std::string("invalid number of trials '") + bad + "' (from 0 to 2147483647)"});
  }
  for (const char* outOfRange : {"0", "+0", "100001"}) {
    expectRead({{outOfRange, "2"},
                Action::refuse,
                std::string("invalid number of cards '") + outOfRange + "' (from 1 to 100000)"});
  }
  expectRead({{"5", "2147483648"},
              Action::refuse,
              "invalid number of trials '2147483648' (from 0 to 2147483647)"});
  expectRead({{"0", "x"}, Action::refuse, "invalid number of cards '0' (from 1 to 100000)"});
}

// The columns a terminal gives a line: full-width characters, and so every Japanese one, take two.
std::size_t columnsOf(std::string_view line) {
  std::size_t columns = 0;
  for (const char byte : line) {
    const auto unit = static_cast<unsigned char>(byte);
    columns += unit < 0x80 ? 1 : unit >= 0xE0 ? 2 : unit >= 0xC0 ? 1 : 0;
  }
  return columns;
}

// Each option's help stands in a column of its own: its first line's text begins in the same
// column for every option, and its further lines stand under that text, a little further in, in
// either language. Every line of the help fits a terminal of 80 columns.
TEST(WriteHelp, ListsTheOptionsInAColumnWithinEightyColumns) {
  for (const Language language : {Language::english, Language::japanese}) {
    const std::string help =
        writtenBy(Destination::utf8File, [&](HeldOutput& output) { writeHelp(output, language); });
    const char* const named = language == Language::english ? "English" : "Japanese";
    ASSERT_TRUE(help.ends_with('\n')) << named;
    std::size_t textColumn = 0;
    std::size_t options = 0;
    std::size_t furtherLines = 0;
    bool inOptions = false;
    bool namesAlone = false;  // the line before held an option's names alone
    for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
      end = help.find('\n', at);
      const std::string_view line(help.data() + at, end - at);
      EXPECT_LE(columnsOf(line), 80u) << named << ": " << line;
      const bool firstLine = line.starts_with("  -") || line.starts_with("      --");
      inOptions = firstLine || (inOptions && !line.empty());
      if (!inOptions) {
        continue;
      }
      const std::size_t text = line.find_first_not_of(' ');
      if (firstLine) {
        // The names, then at least two spaces before the text; names too long for their column
        // stand alone, and the text begins on the next line.
        ++options;
        const std::size_t gap = line.find("  ", text);
        namesAlone = gap == std::string_view::npos;
        const std::size_t begins = namesAlone ? textColumn : line.find_first_not_of(' ', gap);
        textColumn = options == 1 ? begins : textColumn;
        EXPECT_EQ(begins, textColumn) << named << ": " << line;
      } else if (namesAlone) {
        namesAlone = false;
        EXPECT_EQ(text, textColumn) << named << ": " << line;
      } else {
        ++furtherLines;
        EXPECT_EQ(text, textColumn + 2) << named << ": " << line;
      }
    }
    EXPECT_GE(options, 5u) << named;
    EXPECT_GE(furtherLines, 5u) << named;
  }
}

}  // namespace
