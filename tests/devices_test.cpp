#include "devices.h"

#include <gtest/gtest.h>

namespace {

constexpr SystemText Linux{false, false};
constexpr SystemText Windows{true, true};

struct FormCase {
  Writing writing;
  bool linuxTextAsked;
  Place place;
  Language language;
  SystemText system;
  OutputForm form;
};

constexpr Language En = Language::english;
constexpr Language Ja = Language::japanese;
constexpr Encoding ShiftJis = Encoding::shiftJis;
constexpr Encoding Utf8 = Encoding::utf8;
constexpr Encoding Converted = Encoding::shiftJisFromUtf8;

TEST(OutputForm, FollowsWhatIsWrittenWhereInWhichLanguage) {
  using enum Writing;
  using enum Place;
  const FormCase cases[] = {
      // The dialogue: Shift_JIS and CR LF into files everywhere, unless Linux text is asked for;
      // a screen shows it as it reads, whatever was asked; the language changes none of it.
      {dialogue, false, fileOrPipe, En, Linux, {false, ShiftJis, true}},
      {dialogue, false, fileOrPipe, Ja, Windows, {false, ShiftJis, true}},
      {dialogue, true, fileOrPipe, Ja, Windows, {false, Utf8, false}},
      {dialogue, true, utf8Terminal, En, Linux, {true, Utf8, true}},
      {dialogue, true, shiftJisTerminal, Ja, Windows, {true, ShiftJis, true}},
      // Records: the system's own line ends, --utf8 or not, in any language.
      {record, true, fileOrPipe, En, Linux, {false, ShiftJis, false}},
      {record, false, fileOrPipe, Ja, Windows, {false, ShiftJis, true}},
      {record, false, utf8Terminal, Ja, Linux, {true, Utf8, false}},
      {record, false, shiftJisTerminal, Ja, Windows, {true, ShiftJis, true}},
      // Help and version: English as records; Japanese in UTF-8 but where Shift_JIS is read.
      {about, true, fileOrPipe, En, Windows, {false, ShiftJis, true}},
      {about, false, fileOrPipe, Ja, Linux, {false, Utf8, false}},
      {about, false, utf8Terminal, Ja, Linux, {true, Utf8, false}},
      {about, false, fileOrPipe, Ja, Windows, {false, Converted, true}},
      {about, false, shiftJisTerminal, Ja, Windows, {true, Converted, true}},
      {about, false, utf8Terminal, Ja, Windows, {true, Utf8, true}},
      // Messages: English quotes the command line in UTF-8; Japanese as the help.
      {message, false, fileOrPipe, En, Linux, {false, Utf8, false}},
      {message, false, fileOrPipe, En, Windows, {false, Utf8, true}},
      {message, false, fileOrPipe, Ja, Linux, {false, Utf8, false}},
      {message, false, fileOrPipe, Ja, Windows, {false, Converted, true}},
      {message, false, utf8Terminal, Ja, Windows, {true, Utf8, true}},
  };
  for (const FormCase& c : cases) {
    const OutputForm form = outputForm(c.writing, c.linuxTextAsked, c.place, c.language, c.system);
    EXPECT_EQ(form, c.form) << "writing " << static_cast<int>(c.writing) << ", --utf8 "
                            << c.linuxTextAsked << ", place " << static_cast<int>(c.place)
                            << ", language " << static_cast<int>(c.language) << ", CR LF system "
                            << c.system.crLfLineEnds;
  }
}

bool writeAsIs(void*, const char*, std::size_t) {
  return true;
}

bool writeConverted(void*, const char*, std::size_t) {
  return true;
}

TEST(OutputDevice, ConvertsOnlyWhereTheFormAsksAndTheSystemCan) {
  const RawOutput converting{writeAsIs, writeConverted, nullptr, Place::fileOrPipe};
  const RawOutput plain{writeAsIs, nullptr, nullptr, Place::fileOrPipe};
  const OutputDevice japanese = outputDevice(converting, {false, Converted, true});
  EXPECT_EQ(japanese.write, &writeConverted);
  EXPECT_TRUE(japanese.readsUtf8);
  EXPECT_EQ(outputDevice(converting, {false, Utf8, true}).write, &writeAsIs);
  EXPECT_EQ(outputDevice(plain, {false, Converted, true}).write, &writeAsIs);
  EXPECT_FALSE(outputDevice(converting, {true, ShiftJis, true}).readsUtf8);
}

}  // namespace
