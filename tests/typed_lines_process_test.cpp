// A line typed at a terminal or console is one line however long it is: the program reads it in
// pieces of its own size, and neither the numbers nor the refusals may change where a piece ends.
#include <gtest/gtest.h>

#include <string>

#include "process_harness.h"

namespace {

std::string repeated(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

class LongTypedLine : public TerminalInLocale {};

// Each line is longer than one read takes: in bytes, and, typed in full-width characters, in the
// twice as many bytes that their Shift_JIS form takes. A number that starts past the first piece
// is read whole; a refused line gets one notice and is dropped to its end, the pieces after the
// first included.
TEST_P(LongTypedLine, IsReadAsOneLine) {
  const struct {
    std::string line;
    bool refused;
  } cases[] = {
      {repeated(" ", 300) + repeated("0", 300) + "5 2\r", false},
      {repeated("あ", 300) + " 5 2\r", true},
      {"x" + repeated("５", 299) + " 5 2\r", true},
  };
  for (const auto& c : cases) {
    TerminalSession session(
        {.input = Input::terminal, .output = Output::terminal, .locale = GetParam()});
    ASSERT_TRUE(session.started()) << session.problem;
    ASSERT_TRUE(session.shows("カード枚数：m =")) << session.screenTail();
    session.letTheConsoleSettle();
    ASSERT_TRUE(session.type(c.line));
    if (c.refused) {
      EXPECT_TRUE(session.shows("数値を入力してください")) << c.line << "\n"
                                                           << session.screenTail();
      ASSERT_TRUE(session.shows("カード枚数：m =")) << c.line << "\n" << session.screenTail();
      session.waitUntilReading();
      ASSERT_TRUE(session.type("5 2\r"));
    }
    EXPECT_TRUE(session.showsFiveCardsTwoTrials()) << c.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LongTypedLine, testing::ValuesIn(TerminalLocales),
                         localeTestName);

}  // namespace
