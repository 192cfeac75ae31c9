#include "cycles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "deck.h"
#include "helpers.h"
#include "memory_devices.h"
#include "period.h"
#include "shell_forms.h"
#include "written_texts.h"

namespace {

using Cycle = std::vector<std::int32_t>;

// The cycles of the trial on m cards as they are read out, each in pieces of `piece` positions.
std::vector<Cycle> readCycles(std::int32_t m, std::int32_t piece = DeckCapacity) {
  TrialCycles cycles;
  EXPECT_TRUE(findTrialCycles(cycles, m));
  std::vector<Cycle> read;
  std::vector<std::int32_t> positions(static_cast<std::size_t>(piece));
  while (nextTrialCycle(cycles)) {
    Cycle cycle;
    for (std::int32_t count; (count = readCyclePositions(cycles, positions.data(), piece)) > 0;) {
      cycle.insert(cycle.end(), positions.begin(), positions.begin() + count);
    }
    read.push_back(cycle);
  }
  releaseTrialCycles(cycles);
  return read;
}

// Dealt trial after trial, the card that started at a cycle's position is, after t trials, t
// positions further along it; after as many trials as the cycle is long it is back.
TEST(TrialCycles, AreWhereDealtTrialsTakeTheCards) {
  auto deck = std::make_unique<Deck>();
  for (std::int32_t m = 1; m <= 200; ++m) {
    const std::vector<Cycle> cycles = readCycles(m);
    std::vector<int> seen(static_cast<std::size_t>(m) + 1);
    std::size_t longest = 0;
    std::int32_t previousFirst = 0;
    for (const Cycle& cycle : cycles) {
      ASSERT_FALSE(cycle.empty()) << "m = " << m;
      EXPECT_GT(cycle[0], previousFirst) << "m = " << m << ": the cycles out of order";
      EXPECT_EQ(*std::min_element(cycle.begin(), cycle.end()), cycle[0])
          << "m = " << m << ": a cycle that starts above its lowest position";
      previousFirst = cycle[0];
      longest = std::max(longest, cycle.size());
      for (const std::int32_t position : cycle) {
        ASSERT_TRUE(position >= 1 && position <= m) << "m = " << m << ": " << position;
        ++seen[position];
      }
    }
    for (std::int32_t position = 1; position <= m; ++position) {
      EXPECT_EQ(seen[position], 1) << "m = " << m << ": position " << position;
    }
    layOutStartingDeck(*deck, m);
    for (std::size_t t = 1; t <= longest; ++t) {
      runTrial(*deck, m, noInterrupt);
      for (const Cycle& cycle : cycles) {
        for (std::size_t i = 0; i < cycle.size(); ++i) {
          const std::int32_t reached = cycle[(i + t) % cycle.size()];
          ASSERT_EQ(deck->cards[reached - 1], cycle[i])
              << "m = " << m << ", after " << t << " trials, at position " << reached;
        }
      }
    }
  }
}

// Every piece size up to 40, each into a buffer of exactly its size, so that the sanitizer
// build sees a position read past it; among the cycles of these decks many are a whole number
// of pieces long, so that the last piece of a cycle is full.
TEST(TrialCycles, ReadInAnyPiecesAreTheSame) {
  for (const std::int32_t m : {5, 52, 1000, 99963}) {
    const std::vector<Cycle> whole = readCycles(m);
    for (std::int32_t piece = 1; piece <= 40; ++piece) {
      EXPECT_TRUE(readCycles(m, piece) == whole) << "m = " << m << ", pieces of " << piece;
    }
    for (const std::int32_t piece : {255, 256}) {
      EXPECT_TRUE(readCycles(m, piece) == whole) << "m = " << m << ", pieces of " << piece;
    }
  }
}

// Past the dialogue's decks, against the deck after one trial as the layout gives it (each
// position holding the one its card came from, one-based): every position read once, each cycle
// from its lowest, in their order, each step where a card goes. A power of two among them fills
// the last word of the marks exactly.
TEST(TrialCycles, BeyondTheDialoguesDecksFollowTheLaidOutTrial) {
  for (const std::int32_t m : {100001, 1 << 20, 1000003}) {
    std::vector<std::int32_t> cameFrom(static_cast<std::size_t>(m));
    layOutPositionsAfterOneTrial(cameFrom.data(), m);
    std::vector<char> seen(static_cast<std::size_t>(m) + 1);
    std::int32_t previousFirst = 0;
    for (const Cycle& cycle : readCycles(m, 256)) {
      ASSERT_GT(cycle[0], previousFirst) << "m = " << m;
      previousFirst = cycle[0];
      for (std::size_t i = 0; i < cycle.size(); ++i) {
        const std::int32_t to = cycle[(i + 1) % cycle.size()];
        ASSERT_GE(to, cycle[0]) << "m = " << m;
        ASSERT_EQ(cameFrom[static_cast<std::size_t>(to - 1)], cycle[i]) << "m = " << m;
        ASSERT_EQ(seen[static_cast<std::size_t>(cycle[i])]++, 0) << "m = " << m;
      }
    }
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), m) << "m = " << m;
  }
}

// Decimal digits, for least common multiples of hundreds of digits.
std::string times(const std::string& decimal, std::uint32_t factor) {
  std::string product = decimal;
  std::uint64_t carry = 0;
  for (auto digit = product.rbegin(); digit != product.rend(); ++digit) {
    carry += static_cast<std::uint64_t>(*digit - '0') * factor;
    *digit = static_cast<char>('0' + carry % 10);
    carry /= 10;
  }
  for (; carry > 0; carry /= 10) {
    product.insert(product.begin(), static_cast<char>('0' + carry % 10));
  }
  return product;
}

// lcm(a, n) = a * (n / gcd(a mod n, n)), one length after another.
std::string leastCommonMultipleOfLengths(const std::vector<Cycle>& cycles) {
  std::set<std::uint32_t> lengths;
  for (const Cycle& cycle : cycles) {
    lengths.insert(static_cast<std::uint32_t>(cycle.size()));
  }
  std::string multiple = "1";
  for (const std::uint32_t length : lengths) {
    multiple = times(multiple, length / std::gcd(remainder(multiple, length), length));
  }
  return multiple;
}

TEST(TrialCycles, LengthsHaveThePeriodAsTheirLeastCommonMultiple) {
  std::vector<std::int32_t> sizes = {52, 94867, 99963, DeckCapacity};
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::int32_t> size(1, DeckCapacity);
  for (int i = 0; i < 5; ++i) {
    sizes.push_back(size(random));
  }
  for (const std::int32_t m : sizes) {
    char digits[ExactIntegerDigits];
    const std::string period(digits, writeDecimal(trialPeriod(m), digits));
    EXPECT_EQ(leastCommonMultipleOfLengths(readCycles(m)), period) << "m = " << m;
  }
}

// ---- The lines

const std::string fiftyTwoCards =
    "1 52 7 49 28 10 24 3 51 27 39 33 36 9 48 4 13 46 15 45 30 19 43 31 37 34 18 22 21 42 16 6 "
    "25 40\n"
    "2 26 20 11 47 29 38 17 44 8\n"
    "5 50 14 23 41 32\n"
    "12\n"
    "35\n";

std::string cyclesWritten(std::int32_t m, Destination destination) {
  return writtenBy(destination, [&](HeldOutput& output) {
    EXPECT_EQ(writeCycles(output, m, noInterrupt), FormEnd::whole);
  });
}

TEST(WriteCycles, WritesOneLinePerCycle) {
  const struct {
    std::int32_t m;
    Destination destination;
    std::string expected;
  } cases[] = {
      {1, Destination::utf8File, "1\n"},
      {2, Destination::utf8File, "1 2\n"},
      {5, Destination::utf8File, "1 5 3 4 2\n"},
      {5, Destination::file, "1 5 3 4 2\r\n"},
      {52, Destination::utf8File, fiftyTwoCards},
      {52, Destination::file, withCrLf(fiftyTwoCards)},
      {52, Destination::utf8Terminal, withCrLf(fiftyTwoCards)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cyclesWritten(c.m, c.destination), c.expected) << "m = " << c.m;
  }
}

// The device takes the first 512 bytes, then fails as a full disk does; nothing after them
// arrives.
TEST(WriteCycles, StopsAtAFailedWrite) {
  MemoryOutput memory;
  memory.room = 1000;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  writeCycles(output, DeckCapacity, noInterrupt);
  writeOutHeld(output);
  EXPECT_TRUE(output.failed);
  EXPECT_EQ(memory.delivered(), cyclesWritten(DeckCapacity, Destination::utf8File).substr(0, 512));
}

// Interrupted as the first 512 bytes go out, the cycles stop within a few positions, even in the
// middle of a line (the first at 100000 cards is half a megabyte long): what was made arrives, at
// most the piece of eight positions under way and a line end after those 512 bytes. Interrupted
// before, they write nothing.
TEST(WriteCycles, StopsWithinAFewPositionsOfAnInterrupt) {
  constexpr std::size_t PieceAtMost = 8 * sizeof " 100000" + 1;
  for (const std::int32_t m : {200, 1000, DeckCapacity}) {
    const std::string whole = cyclesWritten(m, Destination::utf8File);
    MemoryOutput memory;
    InterruptFlag interrupt{0};
    memory.interrupt = &interrupt;
    HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
    EXPECT_EQ(writeCycles(output, m, interrupt), FormEnd::cut) << "m = " << m;
    writeOutHeld(output);
    const std::string delivered = memory.delivered();
    ASSERT_GT(whole.size(), FileHoldSize);
    EXPECT_EQ(delivered, whole.substr(0, delivered.size())) << "m = " << m;
    EXPECT_GE(delivered.size(), FileHoldSize) << "m = " << m;
    EXPECT_LE(delivered.size(), FileHoldSize + PieceAtMost) << "m = " << m;

    MemoryOutput untouched;
    HeldOutput already = openHeldOutput(deviceFor(untouched, Destination::utf8File));
    EXPECT_EQ(writeCycles(already, m, interrupt), FormEnd::cut);
    writeOutHeld(already);
    EXPECT_EQ(untouched.delivered(), "");
  }
}

}  // namespace
