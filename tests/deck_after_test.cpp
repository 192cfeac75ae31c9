#include "deck_after.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dealt_by_hand.h"
#include "deck.h"
#include "dialogue.h"
#include "helpers.h"
#include "memory_devices.h"
#include "shell_forms.h"

namespace {

using Cards = std::vector<std::int32_t>;

Cards deckAfter(std::int32_t m, const std::string& trials) {
  Cards cards(static_cast<std::size_t>(m));
  EXPECT_TRUE(layOutDeckAfterTrials(cards.data(), m, trials, noInterrupt));
  return cards;
}

Cards dealtDeck(const Deck& deck, std::int32_t m) {
  return {deck.cards, deck.cards + m};
}

// The deck after one trial dealt, composed with itself as many times as a decimal number of any
// length says, digit by digit: shares nothing with the cycles but the literal deal. Position p
// of the deck after `trials` holds card power[p] + 1, where power is the map that takes a position
// to the one whose card it receives.
Cards raisedTo(const Cards& afterOne, const std::string& trials) {
  const std::size_t m = afterOne.size();
  const auto compose = [m](const Cards& first, const Cards& then) {
    Cards both(m);
    for (std::size_t p = 0; p < m; ++p) {
      both[p] = first[static_cast<std::size_t>(then[p])];
    }
    return both;
  };
  Cards from(m);
  for (std::size_t p = 0; p < m; ++p) {
    from[p] = afterOne[p] - 1;
  }
  Cards power(m);
  for (std::size_t p = 0; p < m; ++p) {
    power[p] = static_cast<std::int32_t>(p);
  }
  for (const char digit : trials) {
    const Cards square = compose(power, power);
    const Cards fourth = compose(square, square);
    power = compose(compose(fourth, fourth), square);  // the tenth
    for (int i = 0; i < digit - '0'; ++i) {
      power = compose(power, from);
    }
  }
  for (std::int32_t& card : power) {
    ++card;
  }
  return power;
}

// Every deck of up to 150 cards after every number of trials up to 3000, the literal deal stepped
// one trial at a time beside it: 1.7 * 10^9 cards moved. Beyond 150 cards a literal trial per
// number of trials would take minutes; the next test covers them.
TEST(DeckAfterTrials, IsTheDeckThatTheDealGivesTrialAfterTrial) {
  auto deck = std::make_unique<Deck>();
  for (std::int32_t m = 1; m <= 150; ++m) {
    layOutStartingDeck(*deck, m);
    for (int trials = 0; trials <= 3000; ++trials) {
      if (trials > 0) {
        runTrial(*deck, m, noInterrupt);
      }
      ASSERT_EQ(deckAfter(m, std::to_string(trials)), dealtDeck(*deck, m))
          << "m = " << m << ", after " << trials << " trials";
    }
  }
}

// Every deck up to 2000 cards, after the numbers of trials at both ends up to 3000 and ten drawn
// between them, against the one trial dealt and raised to that power.
TEST(DeckAfterTrials, IsTheDealtTrialRaisedToTheirNumberForEveryDeckUpTo2000) {
  auto deck = std::make_unique<Deck>();
  std::mt19937 random(4022026);
  std::uniform_int_distribution<int> between(3, 2998);
  for (std::int32_t m = 1; m <= 2000; ++m) {
    layOutStartingDeck(*deck, m);
    runTrial(*deck, m, noInterrupt);
    const Cards afterOne = dealtDeck(*deck, m);
    std::vector<int> counts = {0, 1, 2, 2999, 3000};
    for (int i = 0; i < 10; ++i) {
      counts.push_back(between(random));
    }
    for (const int trials : counts) {
      const std::string written = std::to_string(trials);
      ASSERT_EQ(deckAfter(m, written), raisedTo(afterOne, written))
          << "m = " << m << ", after " << trials << " trials";
    }
  }
}

// Numbers of trials far beyond any that could be dealt, leading zeros, and decks past the
// dialogue's 100,000 cards, dealt by hand a few trials.
TEST(DeckAfterTrials, TakesNumbersOfAnyLengthAndDecksOfAnySize) {
  std::string googol = "1" + std::string(100, '0');
  std::string thousandNines(1000, '9');
  for (const std::int32_t m : {52, 1001, 2000}) {  // 1001 positions make one cycle
    Cards afterOne(static_cast<std::size_t>(m));
    for (std::int32_t p = 0; p < m; ++p) {
      afterOne[static_cast<std::size_t>(p)] = p + 1;
    }
    afterOne = dealtByHand(afterOne);
    for (const std::string& trials : {googol, thousandNines, std::string("000000000000000017")}) {
      EXPECT_EQ(deckAfter(m, trials), raisedTo(afterOne, trials))
          << "m = " << m << ", " << trials.size() << " digits";
    }
  }
  for (const std::int32_t m : {100001, 1 << 20, 1000003}) {
    Cards byHand(static_cast<std::size_t>(m));
    for (std::int32_t p = 0; p < m; ++p) {
      byHand[static_cast<std::size_t>(p)] = p + 1;
    }
    for (int trials = 1; trials <= 3; ++trials) {
      byHand = dealtByHand(byHand);
      EXPECT_EQ(deckAfter(m, std::to_string(trials)), byHand) << "m = " << m << ", " << trials;
    }
  }
}

TEST(DeckAfterTrials, StopsAtAnInterrupt) {
  const InterruptFlag interrupt{2};
  Cards cards(1000000);
  EXPECT_FALSE(layOutDeckAfterTrials(cards.data(), 1000000, "7", interrupt));
}

// Against the remainder taken a digit at a time, for numbers of every length around the nine
// digits taken at once, and divisors up to the largest.
TEST(DecimalRemainder, IsTheRemainderOfTheWholeNumber) {
  std::mt19937 random(40);
  std::uniform_int_distribution<int> digit(0, 9);
  for (const std::uint32_t divisor : {1u, 2u, 7u, 510u, 999999937u, 2147483647u}) {
    for (std::size_t length = 1; length <= 40; ++length) {
      std::string number;
      for (std::size_t i = 0; i < length; ++i) {
        number += static_cast<char>('0' + digit(random));
      }
      for (const std::string& written : {number, std::string(length, '9')}) {
        EXPECT_EQ(decimalRemainder(written, divisor), remainder(written, divisor))
            << written << " by " << divisor;
      }
    }
  }
}

// ---- The line

std::string lastLineOfExperiment(std::int32_t m, std::int32_t n, Destination destination) {
  const std::string all = writtenBy(destination, [&](HeldOutput& output) {
    EXPECT_TRUE(writeExperiment(output, m, n, noInterrupt));
  });
  const std::size_t end = all.rfind('\n', all.size() - 2);
  return all.substr(end == std::string::npos ? 0 : end + 1);
}

std::string deckAfterWritten(std::int32_t m, const std::string& trials, Destination destination) {
  return writtenBy(destination, [&](HeldOutput& output) {
    EXPECT_EQ(writeDeckAfter(output, m, trials, noInterrupt), FormEnd::whole);
  });
}

// Byte for byte the last line of the experiment, cards of six digits included, ended as the
// device ends lines.
TEST(WriteDeckAfter, WritesTheLastLineOfTheExperiment) {
  const struct {
    std::int32_t m;
    std::int32_t n;
    Destination destination;
  } cases[] = {
      {5, 0, Destination::utf8File}, {5, 2, Destination::utf8File},
      {5, 2, Destination::file},     {1, 9, Destination::utf8File},
      {12345, 3, Destination::file}, {100000, 1, Destination::utf8File},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deckAfterWritten(c.m, std::to_string(c.n), c.destination),
              lastLineOfExperiment(c.m, c.n, c.destination))
        << c.m << " " << c.n;
  }
}

// Interrupted as the first 512 bytes go out, the line stops within the slice of cards being
// written; a failed output stops it too.
TEST(WriteDeckAfter, StopsAtAnInterruptOrAFailedWrite) {
  constexpr std::int32_t m = 1000000;
  MemoryOutput memory;
  InterruptFlag interrupt{0};
  memory.interrupt = &interrupt;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  EXPECT_EQ(writeDeckAfter(output, m, "3", interrupt), FormEnd::cut);
  writeOutHeld(output);
  const std::string written = memory.delivered();
  EXPECT_LT(written.size(), 8 * FileHoldSize);
  EXPECT_EQ(deckAfterWritten(m, "3", Destination::utf8File).compare(0, written.size(), written), 0);

  MemoryOutput full;
  full.room = 100;
  HeldOutput failing = openHeldOutput(deviceFor(full, Destination::utf8File));
  EXPECT_EQ(writeDeckAfter(failing, m, "3", noInterrupt), FormEnd::cut);
  EXPECT_EQ(full.writesAsked, 1u);
}

}  // namespace
