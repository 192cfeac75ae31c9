#include "deal_kernels.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "deck.h"
#include "helpers.h"

namespace {

// Slots past the deck that are compared with it: a block kernel that stores a whole block past
// the deck's last card shows there.
constexpr std::int32_t SlotsPastTheDeck = 32;

std::string kernelName(const testing::TestParamInfo<DealKernel>& info) {
  switch (info.param) {
    case DealKernel::plain:
      return "plain";
    case DealKernel::avx2Steps:
      return "avx2_steps";
    case DealKernel::avx512Steps:
      return "avx512_steps";
    case DealKernel::avx2:
      return "avx2";
    case DealKernel::avx512:
      return "avx512";
  }
  return "unknown";
}

// Each kernel, where the machine runs it.
class EveryKernel : public testing::TestWithParam<DealKernel> {
 protected:
  void SetUp() override {
    if (!machineRuns(GetParam())) {
      GTEST_SKIP() << "this machine does not run the kernel";
    }
  }
};

// The kernels that work in blocks and keep the deck's edges in registers between steps, held to
// the plain one.
class BlockKernel : public EveryKernel {};

// Slots 0 to `slots`-1 hold guards, then cards 1..m shuffled over the first m (shuffled, so a
// card moved to the wrong slot shows), in the deck and in its reference alike.
void layOut(std::int32_t* cards, std::int32_t* reference, std::int32_t slots, std::int32_t m,
            std::mt19937& random) {
  layOutCards(cards, slots, m);
  std::shuffle(cards, cards + std::max(m, 0), random);
  std::copy(cards, cards + slots, reference);
}

// The deck's slots and the guards past it that a comparison looks at.
std::int32_t slotsCompared(std::int32_t m) {
  return std::min(std::max(m, 0) + SlotsPastTheDeck, DeckCapacity);
}

bool sameSlots(const std::int32_t* cards, const std::int32_t* reference, std::int32_t slots) {
  return std::equal(cards, cards + slots, reference);
}

// Every m up to 2,000, which takes every deck size against every block's edges, then two large
// decks and the largest.
std::vector<std::int32_t> deckSizes() {
  std::vector<std::int32_t> sizes;
  for (std::int32_t m = -2; m <= 2000; ++m) {
    sizes.push_back(m);
  }
  std::mt19937 random(2);
  std::uniform_int_distribution<std::int32_t> large(2001, DeckCapacity - 1);
  sizes.insert(sizes.end(), {large(random), large(random), DeckCapacity});
  return sizes;
}

TEST_P(BlockKernel, MatchesThePlainStepAfterEveryStep) {
  auto deck = std::make_unique<Deck>();
  auto reference = std::make_unique<Deck>();
  std::mt19937 random(1);
  for (std::int32_t m : deckSizes()) {
    const std::int32_t slots = slotsCompared(m);
    layOut(deck->cards, reference->cards, slots, m, random);
    // Steps 0, m-1 and m move nothing, and are asked for too.
    for (std::int32_t i = 0; i <= m; ++i) {
      dealStepsWith(GetParam(), deck->cards, m, i, i + 1);
      dealStepsWith(DealKernel::plain, reference->cards, m, i, i + 1);
      ASSERT_TRUE(sameSlots(deck->cards, reference->cards, slots)) << "m = " << m << ", step " << i;
    }
  }
}

// A deal may stop between any two steps and go on: dealt in ranges of any length, with what
// the kernel keeps in registers taken up afresh at each, the deck is as the plain deal leaves it
// after every range, which a kernel working in passes ends with a whole number of steps.
TEST_P(EveryKernel, DealsInRangesAsThePlainDeal) {
  auto deck = std::make_unique<Deck>();
  auto reference = std::make_unique<Deck>();
  std::mt19937 random(3);
  for (std::int32_t m : deckSizes()) {
    const std::int32_t slots = slotsCompared(m);
    layOut(deck->cards, reference->cards, slots, m, random);
    std::uniform_int_distribution<std::int32_t> length(0, std::max(m, 0) / 3 + 1);
    for (std::int32_t first = -1; first < m;) {
      const std::int32_t end = first + length(random);
      dealStepsWith(GetParam(), deck->cards, m, first, end);
      dealStepsWith(DealKernel::plain, reference->cards, m, first, end);
      ASSERT_TRUE(sameSlots(deck->cards, reference->cards, slots))
          << "m = " << m << ", steps " << first << " to " << end;
      first = end;
    }
  }
}

// A deck whose last block is followed by a page that allows no access: a kernel that reads or
// writes a block past the deck stops the test with a fault. The deck must start on a 64-byte
// boundary, so only where m is a multiple of 16 does its last card end at the page; otherwise
// the rest of its last block holds guards, which must stay as they are.
class DeckBeforeNoAccessPage {
 public:
  explicit DeckBeforeNoAccessPage(std::int32_t m)
      : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
        slots_((m + 15) / 16 * 16),
        mapped_((slots_ * sizeof(std::int32_t) + page_ - 1) / page_ * page_ + page_),
        mapping_(
            mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    if (mapping_ == MAP_FAILED) {
      return;
    }
    char* noAccess = static_cast<char*>(mapping_) + mapped_ - page_;
    if (mprotect(noAccess, page_, PROT_NONE) == 0) {
      cards_ = reinterpret_cast<std::int32_t*>(noAccess) - slots_;
    }
  }
  ~DeckBeforeNoAccessPage() {
    if (mapping_ != MAP_FAILED) {
      munmap(mapping_, mapped_);
    }
  }
  DeckBeforeNoAccessPage(const DeckBeforeNoAccessPage&) = delete;
  DeckBeforeNoAccessPage& operator=(const DeckBeforeNoAccessPage&) = delete;

  std::int32_t* cards() const { return cards_; }
  std::int32_t slots() const { return slots_; }

 private:
  std::size_t page_;
  std::int32_t slots_;
  std::size_t mapped_;
  void* mapping_;
  std::int32_t* cards_ = nullptr;
};

TEST_P(BlockKernel, TouchesNoSlotPastTheDeck) {
  auto reference = std::make_unique<Deck>();
  std::mt19937 random(4);
  for (std::int32_t m :
       {1, 2, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32, 33, 100, 1008, 4096, 10007}) {
    const DeckBeforeNoAccessPage deck(m);
    ASSERT_NE(deck.cards(), nullptr) << "cannot map a page without access";
    layOut(deck.cards(), reference->cards, deck.slots(), m, random);
    // One step at a time, then a whole deal, which keeps the edges in registers throughout.
    for (std::int32_t i = 1; i < m; ++i) {
      dealStepsWith(GetParam(), deck.cards(), m, i, i + 1);
      dealStepsWith(DealKernel::plain, reference->cards, m, i, i + 1);
    }
    dealStepsWith(GetParam(), deck.cards(), m, 1, m);
    dealStepsWith(DealKernel::plain, reference->cards, m, 1, m);
    ASSERT_TRUE(sameSlots(deck.cards(), reference->cards, deck.slots())) << "m = " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel,
                         testing::Values(DealKernel::plain, DealKernel::avx2Steps,
                                         DealKernel::avx512Steps, DealKernel::avx2,
                                         DealKernel::avx512),
                         kernelName);
INSTANTIATE_TEST_SUITE_P(Kernels, BlockKernel,
                         testing::Values(DealKernel::avx2Steps, DealKernel::avx512Steps,
                                         DealKernel::avx2, DealKernel::avx512),
                         kernelName);

}  // namespace
