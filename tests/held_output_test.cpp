#include "held_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "card_writer.h"
#include "memory_devices.h"
#include "number_reader.h"

namespace {

std::string textAsWritten(Destination destination, const Text& text) {
  return writtenBy(destination, [&](HeldOutput& output) { writeText(output, text); });
}

// Except where Linux text was asked for.
TEST(WriteText, EndsEveryLineInCarriageReturnLineFeed) {
  const struct {
    Destination destination;
    std::string_view written;
  } cases[] = {
      {Destination::file, "\r\n\r\na\r\nb\rc\r\n"},
      {Destination::shiftJisTerminal, "\r\n\r\na\r\nb\rc\r\n"},
      {Destination::utf8Terminal, "\r\n\r\na\r\nb\rc\r\n"},
      {Destination::utf8File, "\n\na\nb\rc\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textAsWritten(c.destination, {"\n\na\nb\rc\n", "\n\na\nb\rc\n"}), c.written);
  }
}

TEST(WriteText, ChoosesTheFormTheScreenReads) {
  const Text greeting{"\x82\xA0\n", "あ\n"};
  const struct {
    Destination destination;
    std::string_view written;
  } cases[] = {
      {Destination::file, "\x82\xA0\r\n"},
      {Destination::shiftJisTerminal, "\x82\xA0\r\n"},
      {Destination::utf8Terminal, "あ\r\n"},
      {Destination::utf8File, "あ\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textAsWritten(c.destination, greeting), c.written);
  }
}

TEST(HeldOutput, LeavesOnlyWhenTheNextByteDoesNotFit) {
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::file));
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
  writeOutHeld(output);
  EXPECT_EQ(memory.writes.size(), 3u);
}

TEST(HeldOutput, ConsoleGathersUntilShown) {
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::shiftJisTerminal));
  writeText(output, {"m = ", ""});
  writeCard(output, 3);
  writeText(output, {"\n%d:\n", "\n%d:\n"}, 2);
  EXPECT_TRUE(memory.writes.empty());
  showGathered(output);
  EXPECT_EQ(memory.writes, (std::vector<std::string>{"m =     3\r\n2:\r\n"}));
  showGathered(output);
  EXPECT_EQ(memory.writes.size(), 1u);
}

// At a terminal the gathered bytes go out only when the next piece does not fit: a piece that
// fills the gathering exactly stays with it.
TEST(HeldOutput, ConsoleWritesOnlyWhenTheNextPieceDoesNotFit) {
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::shiftJisTerminal));
  const std::string most(TerminalGatherSize - 3, 'x');
  writeText(output, {most, ""});
  writeText(output, {"abc", ""});  // exactly full: still gathered
  EXPECT_TRUE(memory.writes.empty());
  writeText(output, {"d", ""});
  EXPECT_EQ(memory.writes, (std::vector<std::string>{most + "abc"}));
  writeOutHeld(output);
  EXPECT_EQ(memory.writes.back(), "d");
}

// Large pieces, each ending between two formatted writes: a double-byte character is never
// split between two console writes.
TEST(HeldOutput, ConsoleGetsLargePiecesOfWholeWrites) {
  const std::string_view threeCharacters = "\x82\xA0\x82\xA2\x82\xA4";
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::shiftJisTerminal));
  std::string all;
  for (int i = 0; i < 20000; ++i) {
    writeText(output, {threeCharacters, ""});
    all += threeCharacters;
  }
  writeOutHeld(output);
  EXPECT_EQ(memory.delivered(), all);
  EXPECT_LE(memory.writes.size(), all.size() / (TerminalGatherSize - threeCharacters.size()) + 1);
  for (const std::string& write : memory.writes) {
    EXPECT_EQ(write.size() % threeCharacters.size(), 0u);
  }
}

// Whether a write ends between two characters of its form, walked from its start: the first
// write begins with a character, and so does each after one that ended between two.
bool endsBetweenCharacters(std::string_view write, bool utf8) {
  std::size_t at = 0;
  while (at < write.size()) {
    const auto lead = static_cast<unsigned char>(write[at]);
    if (utf8) {
      at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    } else {
      at += (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    }
  }
  return at == write.size();
}

// Pieces larger than the 512-byte hold and than the whole gather, among small ones, go out
// whole and in order. At a screen only a piece larger than the gather is split, and then only
// between two characters; the one that fits but finds the gather nearly full is not.
TEST(HeldOutput, TakesPiecesLargerThanItHolds) {
  const struct {
    Destination destination;
    std::string_view character;  // of the form written there; a Shift_JIS one ends in an 'J'
    bool utf8;
    std::string_view lineEnd;
  } cases[] = {
      {Destination::file, "\x83\x4A", false, "\r\n"},
      {Destination::utf8File, "あ", true, "\n"},
      {Destination::shiftJisTerminal, "\x83\x4A", false, "\r\n"},
      {Destination::utf8Terminal, "あ", true, "\r\n"},
  };
  for (const auto& c : cases) {
    // One byte first, and a line feed alone now and then, so that the characters, two or three
    // bytes long, do not line up with an edge of the gather: a cut there would split one.
    std::string large = "a";
    while (large.size() < 40000) {
      large += large.size() % 1000 == 0 ? std::string_view("\n") : c.character;
    }
    const std::string fitting(TerminalGatherSize - 10, 'f');
    const std::string pieces[] = {"m = ", large.substr(0, 20000), "xy", fitting, large, "z\n"};
    MemoryOutput memory;
    HeldOutput output = openHeldOutput(deviceFor(memory, c.destination));
    std::string expected;
    std::vector<std::size_t> pieceEnds;
    for (const std::string& piece : pieces) {
      writeText(output, {piece, piece});
      for (char byte : piece) {
        expected += byte == '\n' ? c.lineEnd : std::string_view(&byte, 1);
      }
      pieceEnds.push_back(expected.size());
    }
    writeOutHeld(output);
    EXPECT_EQ(memory.delivered(), expected) << memory.writes.size() << " writes";
    if (c.destination == Destination::file || c.destination == Destination::utf8File) {
      continue;
    }
    // Every write but those inside the two large pieces ends where a piece ends.
    std::size_t delivered = 0;
    for (const std::string& write : memory.writes) {
      EXPECT_TRUE(endsBetweenCharacters(write, c.utf8)) << delivered;
      delivered += write.size();
      const bool largeOnes = (delivered > pieceEnds[0] && delivered < pieceEnds[1]) ||
                             (delivered > pieceEnds[3] && delivered < pieceEnds[4]);
      EXPECT_TRUE(largeOnes || std::count(pieceEnds.begin(), pieceEnds.end(), delivered) == 1)
          << delivered;
    }
  }
}

TEST(HeldOutput, ShowingLeavesAFileOrPipeHeld) {
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::file));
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
  HeldOutput output = openHeldOutput(deviceFor(shown, Destination::shiftJisTerminal));
  TypedInput input = openTypedInput(deviceFor(typed), &output);
  std::int32_t number = 0;
  for (std::string_view prompt : {"m = ", "n = ", "k = "}) {
    writeText(output, {prompt, ""});
    EXPECT_EQ(readNumber(input, number), ReadResult::number);
  }
  EXPECT_EQ(typed.deliveredAtRead, (std::vector<std::size_t>{4, 12}));
  EXPECT_EQ(shown.writes, (std::vector<std::string>{"m = ", "n = k = "}));
}

TEST(HeldOutput, DropsEverythingAfterAFailedWrite) {
  MemoryOutput memory;
  memory.room = 5;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::shiftJisTerminal));
  writeCard(output, 1);
  showGathered(output);
  EXPECT_FALSE(output.failed);
  writeCard(output, 2);
  showGathered(output);
  EXPECT_TRUE(output.failed);
  writeCard(output, 3);
  writeOutHeld(output);
  EXPECT_EQ(memory.writesAsked, 2u);
  EXPECT_EQ(memory.delivered(), "    1");
}

}  // namespace
