#include "deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "deal_kernels.h"
#include "dealt_by_hand.h"
#include "helpers.h"

namespace {

// The deck is too large for a test's stack; slots past m hold guards.
std::unique_ptr<Deck> startingDeck(std::int32_t m) {
  auto deck = std::make_unique<Deck>();
  layOutCards(deck->cards, DeckCapacity, m);
  return deck;
}

std::vector<std::int32_t> cardsOf(const Deck& deck, std::int32_t m) {
  return {deck.cards, deck.cards + m};
}

bool guardsIntact(const Deck& deck, std::int32_t from) {
  return ::guardsIntact(deck.cards, from, DeckCapacity);
}

struct TrialCase {
  std::int32_t m;
  int trials;
  std::vector<std::int32_t> expected;
};

TEST(RunTrial, GivesTheKnownDecks) {
  const TrialCase cases[] = {
      {5, 1, {2, 4, 5, 3, 1}},
      {5, 2, {4, 3, 1, 5, 2}},
      {3, 1, {2, 3, 1}},
      {4, 1, {4, 2, 3, 1}},
      {6, 1, {4, 6, 2, 5, 3, 1}},
      {8, 1, {8, 4, 6, 2, 7, 5, 3, 1}},
      {1, 1, {1}},
      {1, 9, {1}},
      {2, 1, {2, 1}},
      {2, 2, {1, 2}},
      {2, 3, {2, 1}},
  };
  for (const TrialCase& c : cases) {
    auto deck = startingDeck(c.m);
    for (int t = 0; t < c.trials; ++t) {
      runTrial(*deck, c.m, noInterrupt);
    }
    EXPECT_EQ(cardsOf(*deck, c.m), c.expected) << "m = " << c.m << ", trials = " << c.trials;
    EXPECT_TRUE(guardsIntact(*deck, c.m)) << "m = " << c.m;
  }
}

TEST(RunTrial, DealsUnderThenPicksUpThePile) {
  auto deck = startingDeck(5);
  dealUnder(*deck, 5, noInterrupt);
  EXPECT_EQ(cardsOf(*deck, 5), (std::vector<std::int32_t>{1, 3, 5, 4, 2}));
  reverseDeck(*deck, 5);
  dealUnder(*deck, 5, noInterrupt);
  EXPECT_EQ(cardsOf(*deck, 5), (std::vector<std::int32_t>{2, 5, 1, 3, 4}));
}

TEST(RunTrial, MatchesADealByHandForEverySmallDeck) {
  for (std::int32_t m = 1; m <= 70; ++m) {
    auto deck = startingDeck(m);
    std::vector<std::int32_t> byHand = cardsOf(*deck, m);
    for (int t = 0; t < 3; ++t) {
      runTrial(*deck, m, noInterrupt);
      byHand = dealtByHand(byHand);
      ASSERT_EQ(cardsOf(*deck, m), byHand) << "m = " << m << ", trial " << t + 1;
    }
  }
}

TEST(RunTrial, ReturnsToTheStartingDeckAfterItsPeriod) {
  const struct {
    std::int32_t m;
    int period;
  } cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 5}, {11, 15}};
  for (const auto& c : cases) {
    auto deck = startingDeck(c.m);
    const std::vector<std::int32_t> start = cardsOf(*deck, c.m);
    int trials = 0;
    do {
      runTrial(*deck, c.m, noInterrupt);
      ++trials;
    } while (cardsOf(*deck, c.m) != start && trials <= c.period);
    EXPECT_EQ(trials, c.period) << "m = " << c.m;
  }
}

TEST(RunTrial, TouchesNoSlotForAnEmptyOrNegativeDeck) {
  for (std::int32_t m : {0, -1, -2, INT_MIN}) {
    auto deck = startingDeck(0);
    runTrial(*deck, m, noInterrupt);
    EXPECT_TRUE(guardsIntact(*deck, 0)) << "m = " << m;
  }
}

TEST(RunTrial, KeepsEveryCardExactlyOnce) {
  for (std::int32_t m : {97, 1000, DeckCapacity}) {
    auto deck = startingDeck(m);
    const int trials = m == DeckCapacity ? 1 : 300;
    for (int t = 0; t < trials; ++t) {
      runTrial(*deck, m, noInterrupt);
    }
    std::vector<std::int32_t> sorted = cardsOf(*deck, m);
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t i = 0; i < m; ++i) {
      ASSERT_EQ(sorted[i], i + 1) << "m = " << m;
    }
    EXPECT_TRUE(guardsIntact(*deck, m)) << "m = " << m;
  }
}

TEST(RunTrial, GivesUpBeforeMovingACardOnceInterrupted) {
  InterruptFlag interrupt{SIGINT};
  auto deck = startingDeck(DeckCapacity);
  EXPECT_FALSE(runTrial(*deck, DeckCapacity, interrupt));
  for (std::int32_t i = 0; i < DeckCapacity; ++i) {
    ASSERT_EQ(deck->cards[i], i + 1);
  }
}

// Whether the deck is the starting deck 1..m dealt by some whole number of plain steps.
bool dealtByWholeSteps(const Deck& deck, std::int32_t m) {
  auto reference = startingDeck(m);
  for (std::int32_t step = 1;; ++step) {
    if (std::equal(deck.cards, deck.cards + m, reference->cards)) {
      return true;
    }
    if (step + 1 >= m) {
      return false;
    }
    dealStepsWith(DealKernel::plain, reference->cards, m, step, step + 1);
  }
}

// An interrupt that comes while a long deal runs stops it within a few hundred steps, between
// two steps. A helper
// thread raises it once the deal has begun, then looks whether the deal's last slots already
// hold their final cards: if not, the deal was still running and must give up. A deal that the
// helper found finished (a helper the system held back) says nothing, and is tried again. The
// helper reads the deck while the deal writes it; each slot is read whole.
TEST(DealUnder, GivesUpWhenInterruptedPartway) {
  constexpr std::int32_t m = 65000;
  auto dealt = std::make_unique<Deck>();
  layOutDeckAfterOneTrial(*dealt, m);
  reverseDeck(*dealt, m);
  auto deck = std::make_unique<Deck>();
  bool caughtPartway = false;
  for (int attempt = 0; attempt < 20 && !caughtPartway; ++attempt) {
    layOutStartingDeck(*deck, m);
    InterruptFlag interrupt{0};
    const auto slot = [&](std::int32_t i) {
      return std::atomic_ref<std::int32_t>(deck->cards[i]).load(std::memory_order_relaxed);
    };
    std::thread helper([&] {
      while (slot(1) == 2) {
      }
      interrupt.store(SIGINT);
      caughtPartway = slot(m - 2) != dealt->cards[m - 2] || slot(m - 3) != dealt->cards[m - 3];
    });
    const bool whole = dealUnder(*deck, m, interrupt);
    helper.join();
    if (caughtPartway) {
      EXPECT_FALSE(whole) << "the deal went on to its end after the interrupt";
      EXPECT_TRUE(dealtByWholeSteps(*deck, m)) << "the deal stopped partway through a step";
    }
  }
  EXPECT_TRUE(caughtPartway) << "every deal ended before the helper could interrupt it";
}

// Laid out without dealing, the deck is the one that a trial deals: at every size up to 2,000,
// where the runs of the layout are short and end at every possible place, and at a few large
// sizes. Slots past m keep what they held. The trial is dealt by hand, in O(m); the program's
// trial, which takes O(m*m), is dealt as well at a size in every 97, enough for the slices it
// deals in between two looks at the interrupt to meet in every way.
TEST(LayOutDeckAfterOneTrial, IsTheDeckThatOneTrialDeals) {
  std::vector<std::int32_t> sizes;
  for (std::int32_t m = 0; m <= 2000; ++m) {
    sizes.push_back(m);
  }
  std::mt19937 random(20261215);
  std::uniform_int_distribution<std::int32_t> largeSize(2001, DeckCapacity);
  for (int i = 0; i < 3; ++i) {
    sizes.push_back(largeSize(random));
  }
  sizes.push_back(DeckCapacity);
  // In rising order one deck serves every size: no layout may reach past its own m.
  std::sort(sizes.begin(), sizes.end());
  auto laidOut = startingDeck(0);
  std::vector<std::int32_t> starting;
  for (const std::int32_t m : sizes) {
    while (static_cast<std::int32_t>(starting.size()) < m) {
      starting.push_back(static_cast<std::int32_t>(starting.size()) + 1);
    }
    const std::vector<std::int32_t> byHand = dealtByHand(starting);
    layOutDeckAfterOneTrial(*laidOut, m);
    ASSERT_EQ(cardsOf(*laidOut, m), byHand) << "m = " << m;
    ASSERT_TRUE(guardsIntact(*laidOut, m)) << "m = " << m;
    if (m % 97 == 0 && m <= 2000) {
      auto dealt = startingDeck(m);
      runTrial(*dealt, m, noInterrupt);
      ASSERT_EQ(cardsOf(*dealt, m), byHand) << "m = " << m;
    }
  }
}

// Every card of every small deck, against the deal by hand. In the largest deck, whose distances
// pass 2^31, the cards at even positions go onto the table in the first round, the one at 2t as
// the t-th, and so lie at m - 1 - t once the pile is picked up.
TEST(PositionAfterTrial, IsWhereOneTrialPutsTheCard) {
  std::vector<std::int32_t> starting;
  for (std::int32_t m = 1; m <= 2000; ++m) {
    starting.push_back(m);
    const std::vector<std::int32_t> byHand = dealtByHand(starting);
    for (std::int32_t p = 0; p < m; ++p) {
      ASSERT_EQ(positionAfterTrial(m, byHand[p] - 1), p) << "m = " << m << ", position " << p;
    }
  }
  constexpr std::int32_t m = INT32_MAX;
  for (const std::int32_t q : {0, 2, m / 2 - 1, m - 3, m - 1}) {
    EXPECT_EQ(positionAfterTrial(m, q), m - 1 - q / 2) << "position " << q;
  }
}

}  // namespace
