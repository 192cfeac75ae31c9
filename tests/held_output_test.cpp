#include "held_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "card_writer.h"
#include "memory_devices.h"
#include "number_reader.h"

namespace {

std::string textAsWritten(Destination destination, const Text& text) {
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, destination));
  writeText(output, text);
  writeOutHeld(output);
  return memory.delivered();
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
