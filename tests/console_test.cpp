/*
 * Tests of the console unit's reader and writer, run against memory devices in place of the
 * standard streams. ConsoleInput reads numbers by the reading rules: blanks are skipped, values
 * wrap modulo 2^32, Ctrl+Z ends the input, and the device is read in pieces. ConsoleOutput writes
 * cards and texts in the form the screen reads, turning line feeds into CR LF except for Linux
 * text. It holds bytes for a file and gathers them for a console until they are shown. Every
 * writing test ends with writeOutHeld before it looks at what the memory device was given, since
 * held bytes reach the device only then.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "helpers.h"
#include "memory_devices.h"
#include "written_texts.h"

namespace {

using namespace std::string_literals;

// The bytes already taken from the device but not yet consumed, from `next` up to `end`.
std::string unread(const ConsoleInput& input) {
  return {input.buffer + input.next, input.buffer + input.end};
}

struct ReaderCase {
  std::string bytes;
  ReadResult result;
  // Cases that fail to read a number expect 99 here, so they show that the target is left
  // untouched.
  std::int32_t value;  // what the target holds afterwards; it starts at 99
  std::string left;    // what the next read sees first
};

// The wrap cases follow from the value being kept modulo 2^32: 2147483648 comes out as INT_MIN,
// 4294967296 as 0, and -2147483649 as INT_MAX. "1\r2" reads as 12 because a carriage return inside
// a number is skipped. A sign followed by a blank is consumed and then refused, while a sign at
// the very end reads as the end of input.
TEST(ReadNumber, FollowsTheReadingRules) {
  const ReaderCase cases[] = {
      {"5\n", ReadResult::number, 5, "\n"},
      {" \t\n\v\f\r\n  42x", ReadResult::number, 42, "x"},
      {"007 8", ReadResult::number, 7, " 8"},
      {"+5\n", ReadResult::number, 5, "\n"},
      {"-12 ", ReadResult::number, -12, " "},
      {"1\r2\n", ReadResult::number, 12, "\n"},
      {"12abc\n", ReadResult::number, 12, "abc\n"},
      {"abc\n", ReadResult::notANumber, 99, "abc\n"},
      {"- 5\n", ReadResult::notANumber, 99, " 5\n"},
      {"+-5\n", ReadResult::notANumber, 99, "-5\n"},
      {"\x81\x40"
       "5\n",
       ReadResult::notANumber, 99,
       "\x81\x40"
       "5\n"},
      {"", ReadResult::endOfInput, 99, ""},
      {" \n\n", ReadResult::endOfInput, 99, ""},
      {"-", ReadResult::endOfInput, 99, ""},
      {"2147483647", ReadResult::number, INT_MAX, ""},
      {"-2147483648", ReadResult::number, INT_MIN, ""},
      {"2147483648", ReadResult::number, INT_MIN, ""},
      {"4294967295", ReadResult::number, -1, ""},
      {"4294967296", ReadResult::number, 0, ""},
      {"-2147483649", ReadResult::number, INT_MAX, ""},
      {"18446744073709551621", ReadResult::number, 5, ""},            // 2^64 + 5
      {"100000000000000000000", ReadResult::number, 1661992960, ""},  // 10^20 mod 2^32
  };
  for (const ReaderCase& c : cases) {
    MemoryInput memory{{c.bytes}};
    ConsoleInput input = openInput(deviceFor(memory), nullptr);
    std::int32_t target = 99;
    EXPECT_EQ(readNumber(input, target), c.result) << c.bytes;
    EXPECT_EQ(target, c.value) << c.bytes;
    EXPECT_EQ(unread(input), c.left) << c.bytes;
  }
}

// Five separate device reads that hold only line ends, carriage returns and blanks are passed
// over, and the number "34" spans two of them. The line feed after it stays unread.
TEST(ReadNumber, WaitsAcrossEmptyLinesAndReadsThatHoldOnlyCarriageReturns) {
  MemoryInput memory{{"\n", "\r\r", "\r\n", "  3", "4\r\n"}};
  ConsoleInput input = openInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 34);
  EXPECT_EQ(unread(input), "\n");
}

// Bytes after Ctrl+Z in the same piece ("34\n"), and the later piece "56\n", are never delivered.
// The device is asked only once, and the end is not counted as a failure.
TEST(ReadNumber, StopsForGoodAtCtrlZ) {
  MemoryInput memory{
      {"12\x1A"
       "34\n",
       "56\n"}};
  ConsoleInput input = openInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 12);
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
  EXPECT_EQ(target, 12);
  EXPECT_EQ(memory.readsAsked, 1u);
  EXPECT_FALSE(input.failed);
}

// The second read meets the end, or a failure when `fails` is set. Later reads return endOfInput
// without asking the device, so two reads are asked in all. `failed` records only the device's
// failure.
TEST(ReadNumber, AsksTheDeviceNoMoreAfterTheInputEnds) {
  for (bool fails : {false, true}) {
    MemoryInput memory{{"7"}, fails};
    ConsoleInput input = openInput(deviceFor(memory), nullptr);
    std::int32_t target = 0;
    EXPECT_EQ(readNumber(input, target), ReadResult::number);
    EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
    EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
    EXPECT_EQ(memory.readsAsked, 2u);
    EXPECT_EQ(input.failed, fails);
  }
}

// The 1003-byte line arrives as 512 bytes and then the remaining 491, so the device is asked twice
// and never for more than 512.
TEST(ReadNumber, ReadsTheDeviceInPiecesOfAtMost512Bytes) {
  const std::string longLine = std::string(1000, ' ') + "77\n";
  MemoryInput memory{{longLine}};
  ConsoleInput input = openInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 77);
  EXPECT_EQ(memory.readsAsked, 2u);
  EXPECT_EQ(memory.largestCapacity, 512u);
}

// dropLine discards "abc def\n" through its line feed after the refusal. Called at the end of the
// input, it leaves the next read at endOfInput.
TEST(DropLine, SkipsThroughTheLineFeedOrToTheEnd) {
  MemoryInput memory{{"abc def\n", "9\n"}};
  ConsoleInput input = openInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::notANumber);
  dropLine(input);
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 9);
  dropLine(input);
  dropLine(input);
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
}

// Written as to a file, so no UTF-8 or console gathering applies.
std::string cardAsWritten(std::int32_t card) {
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::file));
  writeCard(output, card);
  writeOutHeld(output);
  return memory.delivered();
}

TEST(WriteCard, RightAlignsInFiveCharactersAndNeverCuts) {
  const struct {
    std::int32_t card;
    std::string_view written;
  } cases[] = {
      {1, "    1"},
      {0, "    0"},
      {42, "   42"},
      {9999, " 9999"},
      {10000, "10000"},
      {10001, "10001"},
      {12345, "12345"},
      {99999, "99999"},
      {100000, "100000"},
      {-1, "   -1"},
      {-1234, "-1234"},
      {-12345, "-12345"},
      {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cardAsWritten(c.card), c.written);
  }
}

// Cards come from a table or are worked out, depending on their size: every card of the largest
// deck, written as one deck, is what "%5d" makes of it.
TEST(WriteCard, EveryCardOfTheLargestDeckAsPrintfWritesIt) {
  // The largest deck is laid out as the program lays it out and compared with the expected
  // dialogue's deck, so that the card table and the worked-out path are both covered.
  std::vector<std::int32_t> deck(100000);
  layOutCards(deck.data(), 100000, 100000);
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::file));
  writeCards(output, deck.data(), 100000);
  writeOutHeld(output);
  EXPECT_EQ(memory.delivered(), startingDeckAsWritten(100000));
}

TEST(WriteText, PutsTheNumberInPlaceOfItsSlot) {
  const Text header{"\n%d\x89\xF1:\n", "\n%d回:\n"};
  // Longer than the texts that are filled in one piece.
  const std::string longLine(70, '=');
  // 70 + 4 + 70 = 144 bytes, with its slot in the middle and line ends on both sides of the
  // number.
  const std::string longForm = longLine + "\n%d\n" + longLine;
  const Text longText{longForm, longForm};
  const struct {
    const Text& text;
    std::int32_t number;
    Screen screen;
    std::string written;
  } cases[] = {
      {header, 1, Screen::file, "\r\n1\x89\xF1:\r\n"},
      {header, 100000, Screen::shiftJisConsole, "\r\n100000\x89\xF1:\r\n"},
      {header, INT_MIN, Screen::utf8Console, "\r\n-2147483648回:\r\n"},
      {header, 7, Screen::utf8File, "\n7回:\n"},
      {longText, -12, Screen::file, longLine + "\r\n-12\r\n" + longLine},
  };
  for (const auto& c : cases) {
    MemoryOutput memory;
    ConsoleOutput output = openOutput(deviceFor(memory, c.screen));
    writeText(output, c.text, c.number);
    writeOutHeld(output);
    EXPECT_EQ(memory.delivered(), c.written);
  }
}

std::string textAsWritten(Screen screen, const Text& text) {
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, screen));
  writeText(output, text);
  writeOutHeld(output);
  return memory.delivered();
}

// Except where Linux text was asked for.
TEST(WriteText, EndsEveryLineInCarriageReturnLineFeed) {
  // Only a line feed becomes CR LF; the lone "\r" in "b\rc" passes through unchanged on every
  // screen.
  const struct {
    Screen screen;
    std::string_view written;
  } cases[] = {
      {Screen::file, "\r\n\r\na\r\nb\rc\r\n"},
      {Screen::shiftJisConsole, "\r\n\r\na\r\nb\rc\r\n"},
      {Screen::utf8Console, "\r\n\r\na\r\nb\rc\r\n"},
      {Screen::utf8File, "\n\na\nb\rc\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textAsWritten(c.screen, {"\n\na\nb\rc\n", "\n\na\nb\rc\n"}), c.written);
  }
}

// A file and a Shift_JIS console take the shiftJis form; both UTF-8 screens take the utf8 form.
TEST(WriteText, ChoosesTheFormTheScreenReads) {
  const Text greeting{"\x82\xA0\n", "あ\n"};
  const struct {
    Screen screen;
    std::string_view written;
  } cases[] = {
      {Screen::file, "\x82\xA0\r\n"},
      {Screen::shiftJisConsole, "\x82\xA0\r\n"},
      {Screen::utf8Console, "あ\r\n"},
      {Screen::utf8File, "あ\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textAsWritten(c.screen, greeting), c.written);
  }
}

// The hold here is 512 bytes: one "!" plus 102 cards of five bytes makes 511. The next card's
// leading space fills it to 512, which is sent as one write, and its remaining four bytes start
// the next hold. Then 4 + 101 × 5 + 3 = 512 exactly, which stays held. The "\r" of the converted
// line feed no longer fits, so that hold is sent and "\r\n" waits for writeOutHeld.
TEST(HeldOutput, LeavesOnlyWhenTheNextByteDoesNotFit) {
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::file));
  const std::vector<std::int32_t> sevens(102, 7);
  const std::vector<std::int32_t> nines(101, 9);
  writeText(output, {"!", ""});
  writeCards(output, sevens.data(), 102);  // 511 bytes held
  EXPECT_TRUE(memory.writes.empty());
  writeCard(output, 8);  // its first byte fills the buffer, the rest waits
  ASSERT_EQ(memory.writes.size(), 1u);
  std::string cards;
  for (int i = 0; i < 102; ++i) {
    cards += "    7";
  }
  EXPECT_EQ(memory.writes[0], "!" + cards + " ");
  writeCards(output, nines.data(), 101);
  writeText(output, {"abc", ""});  // exactly full: still held
  EXPECT_EQ(memory.writes.size(), 1u);
  writeText(output, {"\n", ""});
  ASSERT_EQ(memory.writes.size(), 2u);
  EXPECT_EQ(memory.writes[1].size(), 512u);
  EXPECT_EQ(memory.writes[1].substr(0, 9), "   8    9");
  EXPECT_EQ(memory.writes[1].substr(507), " 9abc");
  writeOutHeld(output);
  ASSERT_EQ(memory.writes.size(), 3u);
  EXPECT_EQ(memory.writes[2], "\r\n");
  // A second writeOutHeld with nothing held issues no write.
  writeOutHeld(output);
  EXPECT_EQ(memory.writes.size(), 3u);
}

// A console gathers everything, even past line ends, and the first showGathered sends it as one
// write. A second showGathered with nothing gathered sends nothing.
TEST(HeldOutput, ConsoleGathersUntilShown) {
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::shiftJisConsole));
  writeText(output, {"m = ", ""});
  writeCard(output, 3);
  writeText(output, {"\n%d:\n", ""}, 2);
  EXPECT_TRUE(memory.writes.empty());
  showGathered(output);
  EXPECT_EQ(memory.writes, (std::vector<std::string>{"m =     3\r\n2:\r\n"}));
  showGathered(output);
  EXPECT_EQ(memory.writes.size(), 1u);
}

// Large pieces, each ending between two formatted writes: a double-byte character is never
// split between two console writes.
TEST(HeldOutput, ConsoleGetsLargePiecesOfWholeWrites) {
  const std::string_view threeCharacters = "\x82\xA0\x82\xA2\x82\xA4";
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::shiftJisConsole));
  std::string all;
  for (int i = 0; i < 20000; ++i) {
    writeText(output, {threeCharacters, ""});
    all += threeCharacters;
  }
  writeOutHeld(output);
  EXPECT_EQ(memory.delivered(), all);
  // 20000 × 6 = 120000 bytes. Each write must be a whole number of six-byte texts, and there can
  // be no more writes than a nearly full gather of GatherCapacity less one text would need.
  EXPECT_LE(memory.writes.size(), all.size() / (GatherCapacity - threeCharacters.size()) + 1);
  for (const std::string& write : memory.writes) {
    EXPECT_EQ(write.size() % threeCharacters.size(), 0u);
  }
}

// For a file, showGathered does nothing; only writeOutHeld delivers.
TEST(HeldOutput, ShowingLeavesAFileOrPipeHeld) {
  MemoryOutput memory;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::file));
  writeText(output, {"m = ", ""});
  showGathered(output);
  EXPECT_TRUE(memory.writes.empty());
  writeOutHeld(output);
  EXPECT_EQ(memory.delivered(), "m = ");
}

// Only a read that asks the device, and so may wait, shows what is gathered first.
TEST(HeldOutput, ConsoleShowsWhatIsGatheredBeforeTheDeviceIsRead) {
  MemoryOutput shown;
  MemoryInput typed{{"5 2\n", "7\n"}};
  typed.watched = &shown;
  ConsoleOutput output = openOutput(deviceFor(shown, Screen::shiftJisConsole));
  ConsoleInput input = openInput(deviceFor(typed), &output);
  std::int32_t number = 0;
  for (std::string_view prompt : {"m = ", "n = ", "k = "}) {
    writeText(output, {prompt, ""});
    EXPECT_EQ(readNumber(input, number), ReadResult::number);
  }
  // "m = " is shown before the first device read. "5 2\n" then serves two numbers, so "n = " is
  // not shown yet. Only "k = " needs the device again, and by then 4 + 8 = 12 bytes have been
  // delivered in two writes.
  EXPECT_EQ(typed.deliveredAtRead, (std::vector<std::size_t>{4, 12}));
  EXPECT_EQ(shown.writes, (std::vector<std::string>{"m = ", "n = k = "}));
}

TEST(HeldOutput, DropsEverythingAfterAFailedWrite) {
  MemoryOutput memory;
  // The device accepts only five bytes, so the first card fits and the second write fails.
  memory.room = 5;
  ConsoleOutput output = openOutput(deviceFor(memory, Screen::shiftJisConsole));
  writeCard(output, 1);
  showGathered(output);
  EXPECT_FALSE(output.failed);
  writeCard(output, 2);
  showGathered(output);
  EXPECT_TRUE(output.failed);
  writeCard(output, 3);
  writeOutHeld(output);
  // Once `failed` is set, the third card and writeOutHeld ask the device for nothing, and only the
  // first card is delivered.
  EXPECT_EQ(memory.writesAsked, 2u);
  EXPECT_EQ(memory.delivered(), "    1");
}

}  // namespace
