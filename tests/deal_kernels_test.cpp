#include "deal_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "deck.h"

namespace {

constexpr std::int32_t Guard = -7;

// Every kernel but the plain one, which the others are held to.
class EveryKernel : public testing::TestWithParam<DealKernel> {
 protected:
  void SetUp() override {
    if (!machineRuns(GetParam())) {
      GTEST_SKIP() << "this machine does not run the kernel";
    }
  }
};

// The deck holds shuffled cards (shuffled, so a card moved to the wrong slot shows),
// with guard values in every slot past m.
void layOut(Deck& deck, std::int32_t m, std::mt19937& random) {
  std::fill(std::begin(deck.cards), std::end(deck.cards), Guard);
  for (std::int32_t i = 0; i < m; ++i) {
    deck.cards[i] = i + 1;
  }
  std::shuffle(deck.cards, deck.cards + std::max(m, 0), random);
}

// Every slot of the deck, guards included, equals the plain kernel's after each of a few deals.
void expectSameDeals(const Deck& start, std::int32_t m, int deals) {
  auto deck = std::make_unique<Deck>(start);
  auto reference = std::make_unique<Deck>(start);
  for (int d = 0; d < deals; ++d) {
    dealUnderWith(EveryKernel::GetParam(), deck->cards, m);
    dealUnderWith(DealKernel::plain, reference->cards, m);
    ASSERT_TRUE(std::equal(std::begin(deck->cards), std::end(deck->cards), reference->cards))
        << "m = " << m << ", deal " << d + 1;
  }
}

TEST_P(EveryKernel, DealsAsThePlainStepForEverySmallDeck) {
  auto deck = std::make_unique<Deck>();
  std::mt19937 random(1);
  for (std::int32_t m = -2; m <= 300; ++m) {
    layOut(*deck, m, random);
    expectSameDeals(*deck, m, 3);
  }
}

TEST_P(EveryKernel, DealsAsThePlainStepForLargeDecks) {
  auto deck = std::make_unique<Deck>();
  std::mt19937 random(2);
  std::uniform_int_distribution<std::int32_t> anyCount(301, DeckCapacity - 1);
  for (std::int32_t m : {anyCount(random), anyCount(random), anyCount(random), DeckCapacity}) {
    layOut(*deck, m, random);
    expectSameDeals(*deck, m, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, testing::Values(DealKernel::avx512),
                         [](const testing::TestParamInfo<DealKernel>&) { return "avx512"; });

}  // namespace
