/*
 * Tests readNumber and dropLine on input fed from memory. Each test opens a TypedInput on a
 * MemoryInput, reads, and then checks the result, the target, what is left unread and how often
 * the device was asked. The last test links a held output whose writes all fail.
 */
#include "number_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "memory_devices.h"

namespace {

// The bytes still buffered between next and end, which the next read starts from.
std::string unread(const TypedInput& input) {
  return {input.buffer + input.next, input.buffer + input.end};
}

struct ReaderCase {
  std::string bytes;
  ReadResult result;
  std::int32_t value;  // what the target holds afterwards; it starts at 99
  std::string left;    // what the next read sees first
};

TEST(ReadNumber, FollowsTheReadingRules) {
  // Digits are accumulated modulo 2^32 and then taken as a signed value, with the sign applied.
  // For example, 4294967295 gives -1, and -2147483649 is -(2^31+1), which wraps to INT_MAX. A lone
  // sign is used up even when no digit follows, so "+-5" leaves "-5". A read that gives no number
  // leaves the target at 99.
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
    TypedInput input = openTypedInput(deviceFor(memory), nullptr);
    std::int32_t target = 99;
    EXPECT_EQ(readNumber(input, target), c.result) << c.bytes;
    EXPECT_EQ(target, c.value) << c.bytes;
    EXPECT_EQ(unread(input), c.left) << c.bytes;
  }
}

// Every byte value is a byte: one from 0x80 up (0xFF above all, which a signed char would make
// -1) is refused as any other non-number, never taken for the end of the input.
TEST(ReadNumber, TakesEveryByteValueForWhatItIs) {
  // Skipped bytes are the ones the reader accepts or passes over: digits, signs, space, \t to \r,
  // and 0x1A, which ends the input. Every other byte, followed by "5\n", must be refused with
  // nothing consumed.
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const bool digit = byte >= '0' && byte <= '9';
    const bool skipped = byte == ' ' || (byte >= '\t' && byte <= '\r') || byte == '\x1A';
    if (digit || skipped || byte == '+' || byte == '-') {
      continue;
    }
    MemoryInput memory{{std::string{byte, '5', '\n'}}};
    TypedInput input = openTypedInput(deviceFor(memory), nullptr);
    std::int32_t target = 99;
    EXPECT_EQ(readNumber(input, target), ReadResult::notANumber) << "byte " << value;
    EXPECT_EQ(unread(input), (std::string{byte, '5', '\n'})) << "byte " << value;
  }
}

TEST(ReadNumber, WaitsAcrossEmptyLinesAndReadsThatHoldOnlyCarriageReturns) {
  // The first three reads give only line ends, and the number spans two reads ("  3" then
  // "4\r\n"). That makes 34, with the carriage return skipped and the line feed left.
  MemoryInput memory{{"\n", "\r\r", "\r\n", "  3", "4\r\n"}};
  TypedInput input = openTypedInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 34);
  EXPECT_EQ(unread(input), "\n");
}

TEST(ReadNumber, StopsForGoodAtCtrlZ) {
  // The Ctrl+Z ends the input for good, so "34" and the second piece are never read and the device
  // is asked only once.
  MemoryInput memory{
      {"12\x1A"
       "34\n",
       "56\n"}};
  TypedInput input = openTypedInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 12);
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
  EXPECT_EQ(target, 12);
  EXPECT_EQ(memory.readsAsked, 1u);
  EXPECT_FALSE(input.failed);
}

TEST(ReadNumber, AsksTheDeviceNoMoreAfterTheInputEnds) {
  // There are two device reads: one for "7" and one that reports the end or fails. After that the
  // device is not asked again, and failed mirrors failsAtEnd.
  for (bool fails : {false, true}) {
    MemoryInput memory{{"7"}, fails};
    TypedInput input = openTypedInput(deviceFor(memory), nullptr);
    std::int32_t target = 0;
    EXPECT_EQ(readNumber(input, target), ReadResult::number);
    EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
    EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
    EXPECT_EQ(memory.readsAsked, 2u);
    EXPECT_EQ(input.failed, fails);
  }
}

TEST(ReadNumber, ReadsTheDeviceInPiecesOfAtMost512Bytes) {
  // The line is 1003 bytes long. The first read takes 512 spaces, and the second takes the
  // remaining 491 bytes, which fit, so there are exactly two reads.
  const std::string longLine = std::string(1000, ' ') + "77\n";
  MemoryInput memory{{longLine}};
  TypedInput input = openTypedInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 77);
  EXPECT_EQ(memory.readsAsked, 2u);
  EXPECT_EQ(memory.largestCapacity, 512u);
}

TEST(DropLine, SkipsThroughTheLineFeedOrToTheEnd) {
  // After the refused "abc", dropLine skips through the line feed, so 9 is read. Of the next two
  // calls, one drops the "\n" after 9 and one finds the input already ended.
  MemoryInput memory{{"abc def\n", "9\n"}};
  TypedInput input = openTypedInput(deviceFor(memory), nullptr);
  std::int32_t target = 0;
  EXPECT_EQ(readNumber(input, target), ReadResult::notANumber);
  dropLine(input);
  EXPECT_EQ(readNumber(input, target), ReadResult::number);
  EXPECT_EQ(target, 9);
  dropLine(input);
  dropLine(input);
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
}

// At a terminal the question is shown when the read begins; one that could not be shown gets no
// answer read.
TEST(ReadNumber, ReadsNothingOnceTheQuestionCouldNotBeShown) {
  MemoryOutput screen;
  // With no room, every screen write fails, so the question "m = " cannot be shown before the
  // read.
  screen.room = 0;
  MemoryInput typed{{"5\n"}};
  HeldOutput output = openHeldOutput(deviceFor(screen, Destination::utf8Terminal));
  TypedInput input = openTypedInput(deviceFor(typed), &output);
  writeText(output, {"m = ", "m = "});
  std::int32_t target = 99;
  EXPECT_EQ(readNumber(input, target), ReadResult::endOfInput);
  EXPECT_EQ(typed.readsAsked, 0u);
  EXPECT_FALSE(input.failed);
  EXPECT_EQ(target, 99);
}

}  // namespace
