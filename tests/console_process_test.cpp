// A terminal or console on one standard stream and something else on the other, and a screen
// given many lines at once, run on the built program as the other process tests run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "process_harness.h"

namespace {

// Text as a screen shows it: line ends as line feeds, and no line's closing spaces, which a
// console may move its cursor over rather than write.
std::string shownLines(std::string_view text) {
  std::string lines;
  for (char c : text) {
    if (c == '\n') {
      lines.erase(lines.find_last_not_of(' ') + 1);
    }
    if (c != '\r') {
      lines += c;
    }
  }
  return lines;
}

// What a terminal shows, where the console moves its cursor over a space rather than writing it.
std::string shownWithSpaces(std::string_view raw) {
  std::string text;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    const bool sequence = raw.substr(at).starts_with("\x1B[");
    const std::size_t digitsEnd = sequence ? raw.find_first_not_of("0123456789", at + 2) : at;
    if (sequence && digitsEnd != std::string_view::npos && raw[digitsEnd] == 'C') {
      const std::string count(raw.substr(at + 2, digitsEnd - at - 2));
      text.append(count.empty() ? 1 : std::stoul(count), ' ');
      at = digitsEnd;
    } else {
      text += raw[at];
    }
  }
  return shownText(text);
}

// A console takes wide characters, converted from a gather whose line feeds have each become CR
// LF: short lines make that gather far longer than what was given for it. Every line reaches the
// screen, in order, and the run ends well. The same run into a file says what is shown. The input
// is never the console, so that only the output can say that the screen is one.
TEST(ConsoleGathers, ShowEveryLineOfShortLinesWhole) {
  const struct {
    std::string typed;
    Arguments arguments;
  } cases[] = {
      {"", {"--period", "1-3000"}},  // lines of ten bytes or so
      {"", {"1", "20000"}},          // lines of one byte: half the gather is line feeds
      {"1 5000\n", {}},              // the dialogue's texts, UTF-8 only at a console
  };
  for (const auto& c : cases) {
    const std::string row = c.arguments.empty() ? c.typed : c.arguments[0] + " " + c.arguments[1];
    const Finished intoAFile = runToTheEnd({.typed = c.typed, .arguments = c.arguments});
    ASSERT_TRUE(exitedWith(intoAFile.status, 0)) << row << ": " << howItEnded(intoAFile.status);
    const std::string expected = shownLines(asLinuxText(intoAFile.output));

    TerminalSession session(
        {.typed = c.typed, .output = Output::terminal, .arguments = c.arguments});
    ASSERT_TRUE(session.started()) << session.problem;
    // Whole lines, each after the one before: a line feed closes one and opens the next.
    std::string shown = "\n";
    std::size_t at = 0;
    std::size_t line = 0;
    while (line < expected.size()) {
      const std::size_t end = std::min(expected.find('\n', line), expected.size());
      const std::string wanted = "\n" + expected.substr(line, end - line) + "\n";
      const std::size_t found = shown.find(wanted, at);
      if (found != std::string::npos) {
        at = found + wanted.size() - 1;
        line = end + 1;
      } else if (readMore(session.terminal, session.seen, PatienceMs)) {
        shown = "\n" + shownLines(shownWithSpaces(session.seen));
      } else {
        break;
      }
    }
    EXPECT_GE(line, expected.size()) << row << ": not shown in order: \""
                                     << expected.substr(line, expected.find('\n', line) - line)
                                     << "\"; " << session.screenTail();
    const int status = session.waitOrKill();
    EXPECT_TRUE(exitedWith(status, 0)) << row << ": " << howItEnded(status);
  }
}

// Whether the input is a console is asked of the input: typed at a console whose output goes
// into a file, a full-width digit is not a number, however the console's code page would convert
// it. Ctrl+C then ends the run at the question, everything up to it in the file.
TEST(TypedAtATerminal, RefusesAFullWidthDigitWithTheOutputIntoAFile) {
  TerminalSession session({.input = Input::terminal, .output = Output::file});
  ASSERT_TRUE(session.started()) << session.problem;
  session.waitUntilReading();
  for (std::string_view line : {"５\r", "5 2\r"}) {
    ASSERT_TRUE(session.type(line));
    session.waitUntilReading();
  }
  ASSERT_TRUE(session.type("\x03"));
  const int status = session.waitOrKill();
  EXPECT_TRUE(endedByCtrlC(status)) << howItEnded(status);
  EXPECT_EQ(session.written(),
            banner + askM + notANumber + fiveCardsTwoTrialsThenWaiting.substr(banner.size()));
}

}  // namespace
