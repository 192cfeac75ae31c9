#include "card_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "helpers.h"
#include "memory_devices.h"
#include "written_texts.h"

namespace {

std::string cardAsWritten(std::int32_t card) {
  return writtenBy(Destination::file, [&](HeldOutput& output) { writeCard(output, card); });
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
  std::vector<std::int32_t> deck(100000);
  layOutCards(deck.data(), 100000, 100000);
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::file));
  writeCards(output, deck.data(), 100000);
  writeOutHeld(output);
  EXPECT_EQ(memory.delivered(), startingDeckAsWritten(100000));
}

// Cards go into the hold where they fit and are held as any text at its edge: every card
// of the largest deck and the extremes, in calls of a few numbers, as " %d" writes them, into a
// file and at a terminal, whose holds have their edges at different places.
TEST(WritePlainCards, WritesEachAfterASpaceAsPrintfDoesAcrossTheHoldsEdges) {
  std::vector<std::int32_t> numbers = {0, -1, INT_MAX, INT_MIN, 7};
  for (std::int32_t position = 1; position <= 100000; ++position) {
    numbers.push_back(position);
  }
  std::string expected;
  for (const std::int32_t number : numbers) {
    char field[16];
    std::snprintf(field, sizeof field, " %d", number);
    expected += field;
  }
  for (const Destination destination : {Destination::file, Destination::utf8Terminal}) {
    MemoryOutput memory;
    HeldOutput output = openHeldOutput(deviceFor(memory, destination));
    const auto count = static_cast<std::int32_t>(numbers.size());
    for (std::int32_t first = 0, piece = 1; first < count; first += piece, piece = piece % 9 + 1) {
      writePlainCards(output, numbers.data() + first, std::min(piece, count - first), false);
    }
    writeOutHeld(output);
    EXPECT_EQ(memory.delivered(), expected);
  }
}

std::string plainCardsAsWritten(const std::vector<std::int32_t>& cards, bool beginsLine) {
  return writtenBy(Destination::file, [&](HeldOutput& output) {
    writePlainCards(output, cards.data(), static_cast<std::int32_t>(cards.size()), beginsLine);
  });
}

TEST(WritePlainCards, PutsOneSpaceBetweenTwoCardsOfAnyLength) {
  const std::vector<std::int32_t> cards = {1,    9,    10,    99,      100,    999,
                                           1000, 9999, 10000, 10001,   99999,  100000,
                                           0,    -1,   -42,   INT_MAX, INT_MIN};
  const std::string written =
      "1 9 10 99 100 999 1000 9999 10000 10001 99999 100000 0 -1 -42 2147483647 -2147483648";
  const struct {
    std::vector<std::int32_t> cards;
    bool beginsLine;
    std::string written;
  } cases[] = {
      {cards, true, written}, {cards, false, " " + written}, {{7}, true, "7"}, {{7}, false, " 7"},
      {{}, true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plainCardsAsWritten(c.cards, c.beginsLine), c.written);
  }
}

// Cards come from the table, are worked out or are held as any text is, depending on their size
// and on where the hold's edge falls: every card of the largest deck, written as one deck, is
// what "%d" makes of it.
TEST(WritePlainCards, EveryCardOfTheLargestDeckAsPrintfWritesIt) {
  std::vector<std::int32_t> deck(100000);
  std::string expected;
  for (std::int32_t card = 1; card <= 100000; ++card) {
    deck[card - 1] = card;
    expected += card == 1 ? "" : " ";
    expected += std::to_string(card);
  }
  EXPECT_EQ(plainCardsAsWritten(deck, true), expected);
}

TEST(WriteText, PutsTheNumberInPlaceOfItsSlot) {
  const NumberedText header{"\n%d\x89\xF1:\n", "\n%d回:\n"};
  const NumberedText slotAlone{"%d", "%d"};
  const struct {
    const NumberedText& text;
    std::int32_t number;
    Destination destination;
    std::string written;
  } cases[] = {
      {header, 1, Destination::file, "\r\n1\x89\xF1:\r\n"},
      {header, 100000, Destination::shiftJisTerminal, "\r\n100000\x89\xF1:\r\n"},
      {header, INT_MIN, Destination::utf8Terminal, "\r\n-2147483648回:\r\n"},
      {header, 7, Destination::utf8File, "\n7回:\n"},
      {slotAlone, INT_MAX, Destination::file, "2147483647"},
  };
  for (const auto& c : cases) {
    MemoryOutput memory;
    HeldOutput output = openHeldOutput(deviceFor(memory, c.destination));
    writeText(output, c.text, c.number);
    writeOutHeld(output);
    EXPECT_EQ(memory.delivered(), c.written);
  }
}

}  // namespace
