#include "period.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "deck.h"
#include "helpers.h"
#include "memory_devices.h"
#include "shell_forms.h"

namespace {

// The memory of the walk that every test here shares, as the program takes it for its run.
WalkMemory walkMemory = [] {
  WalkMemory taken{};
  takeWalkMemory(taken);
  return taken;
}();

TEST(TrialPeriod, GivesThePublishedPeriods) {
  const std::uint32_t published[] = {
      1,   2,  3,  2,   5,   6,    5,   4,    6,  6,   15,  12, 12,   30,  15,   4,
      17,  18, 10, 20,  21,  14,   24,  90,   63, 26,  27,  18, 66,   12,  210,  12,
      33,  90, 35, 30,  110, 120,  120, 26,   41, 42,  105, 30, 45,   30,  60,   48,
      120, 50, 42, 510, 53,  1680, 120, 1584, 57, 336, 276, 60, 2665, 720, 8415,
  };
  for (std::int32_t m = 1; m <= 63; ++m) {
    EXPECT_EQ(decimal(trialPeriod(m)), std::to_string(published[m - 1])) << "m = " << m;
  }
}

// The period counted the slow way: trial after trial until the deck is 1..m again.
std::uint64_t periodByTrials(std::int32_t m) {
  auto deck = std::make_unique<Deck>();
  layOutCards(deck->cards, m, m);
  const auto backInOrder = [&] {
    for (std::int32_t i = 0; i < m; ++i) {
      if (deck->cards[i] != i + 1) {
        return false;
      }
    }
    return true;
  };
  std::uint64_t trials = 0;
  do {
    runTrial(*deck, m, noInterrupt);
    ++trials;
  } while (!backInOrder());
  return trials;
}

TEST(TrialPeriod, CountsTheTrialsThatBringTheDeckBack) {
  for (std::int32_t m = 1; m <= 100; ++m) {
    ASSERT_EQ(decimal(trialPeriod(m)), std::to_string(periodByTrials(m))) << "m = " << m;
  }
}

// ---- Large periods, checked by what the least common multiple of the cycle lengths must be

std::vector<std::int32_t> cycleLengths(std::int32_t m) {
  auto deck = std::make_unique<Deck>();
  layOutDeckAfterOneTrial(*deck, m);
  std::vector<bool> visited(static_cast<std::size_t>(m));
  std::vector<std::int32_t> lengths;
  for (std::int32_t start = 0; start < m; ++start) {
    std::int32_t length = 0;
    for (std::int32_t k = start; !visited[k]; k = deck->cards[k] - 1) {
      visited[k] = true;
      ++length;
    }
    if (length > 0) {
      lengths.push_back(length);
    }
  }
  return lengths;
}

std::string quotient(const std::string& decimal, std::uint32_t divisor) {
  std::string digits;
  std::uint64_t rest = 0;
  for (const char digit : decimal) {
    rest = rest * 10 + static_cast<std::uint64_t>(digit - '0');
    if (!digits.empty() || rest >= divisor) {
      digits += static_cast<char>('0' + rest / divisor);
    }
    rest %= divisor;
  }
  return digits.empty() ? "0" : digits;
}

std::vector<std::uint32_t> primesUpTo(std::int32_t n) {
  std::vector<bool> composite(static_cast<std::size_t>(n) + 1);
  std::vector<std::uint32_t> primes;
  for (std::int32_t p = 2; p <= n; ++p) {
    if (!composite[p]) {
      primes.push_back(static_cast<std::uint32_t>(p));
      for (std::int64_t multiple = std::int64_t{p} * p; multiple <= n; multiple += p) {
        composite[multiple] = true;
      }
    }
  }
  return primes;
}

// Every cycle length divides the period; the period has no prime factor above m (none divides a
// length); and without any one of its prime factors, some length no longer divides it.
TEST(TrialPeriod, IsTheLeastCommonMultipleOfTheCycleLengthsOfLargeDecks) {
  std::mt19937 random(20261215);
  std::uniform_int_distribution<std::int32_t> size(1000, DeckCapacity);
  std::vector<std::int32_t> sizes = {DeckCapacity};
  for (int i = 0; i < 5; ++i) {
    sizes.push_back(size(random));
  }
  for (const std::int32_t m : sizes) {
    const std::string period = decimal(trialPeriod(m));
    const std::vector<std::int32_t> lengths = cycleLengths(m);
    for (const std::int32_t length : lengths) {
      ASSERT_EQ(remainder(period, static_cast<std::uint32_t>(length)), 0u)
          << "m = " << m << ", cycle length " << length;
    }
    std::string unfactored = period;
    for (const std::uint32_t prime : primesUpTo(m)) {
      if (remainder(period, prime) != 0) {
        continue;
      }
      const std::string withoutPrime = quotient(period, prime);
      EXPECT_TRUE(std::any_of(lengths.begin(), lengths.end(),
                              [&](std::int32_t length) {
                                return remainder(withoutPrime,
                                                 static_cast<std::uint32_t>(length)) != 0;
                              }))
          << "m = " << m << ": " << prime << " is not needed";
      while (remainder(unfactored, prime) == 0) {
        unfactored = quotient(unfactored, prime);
      }
    }
    EXPECT_EQ(unfactored, "1") << "m = " << m;
  }
}

// The natural logarithm of the largest least common multiple of numbers that add up to at most n,
// for every n up to DeckCapacity: a product of prime powers that add up to at most n, the best
// choice of them by the logarithms.
std::vector<double> largestLogsOfMultiples() {
  std::vector<double> largestLog(DeckCapacity + 1, 0.0);
  for (const std::uint32_t prime : primesUpTo(DeckCapacity)) {
    const auto p = static_cast<std::int32_t>(prime);
    const double logP = std::log(double(p));
    for (std::int32_t budget = DeckCapacity; budget >= p; --budget) {
      double best = largestLog[budget];
      int exponent = 1;
      for (std::int64_t power = p; power <= budget; power *= p, ++exponent) {
        best = std::max(best, largestLog[budget - power] + exponent * logP);
      }
      largestLog[budget] = best;
    }
  }
  return largestLog;
}

// The largest period of any deck is at most the largest least common multiple of numbers that add
// up to DeckCapacity, which must fit in the exact integer.
TEST(TrialPeriod, FitsTheExactIntegerAtEveryDeckSize) {
  const double digits = std::floor(largestLogsOfMultiples()[DeckCapacity] / std::log(10.0)) + 1;
  EXPECT_LE(digits + 1, double(ExactIntegerDigits)) << "with a digit to spare for rounding";
}

// Beyond DeckCapacity the exact largest multiple is out of reach, and the large integer is sized
// by the bound of Massias, Nicolas and Robin, ln g(n) <= 1.05314 sqrt(n ln n): it holds wherever
// it can be checked here, and at INT32_MAX it fits. The factors of a period are the first primes
// at most, as many as add up to no more than the deck.
TEST(TrialPeriod, FitsTheLargeExactIntegerAtEveryDeckSize) {
  const auto bound = [](double n) { return 1.05314 * std::sqrt(n * std::log(n)); };
  const std::vector<double> largestLog = largestLogsOfMultiples();
  for (std::int32_t n = 2; n <= DeckCapacity; ++n) {
    ASSERT_LE(largestLog[n], bound(n)) << "n = " << n;
  }
  const double digits = std::floor(bound(INT32_MAX) / std::log(10.0)) + 1;
  EXPECT_LE(digits + 1, double(LargeExactIntegerDigits)) << "with a digit to spare for rounding";

  std::int64_t sum = 0;
  int count = 0;
  for (const std::uint32_t prime : primesUpTo(300000)) {
    if ((sum += prime) > INT32_MAX) {
      break;
    }
    ++count;
  }
  EXPECT_EQ(count, MostPrimesInAnyPeriod);
}

// ---- The table

// Workers on the C++ library's threads, as many as a test asks for, counting the steps of
// progress announced. A test may have fewer start than asked (`mostStarted`), or hold them back
// until the main thread first waits for one and raise the interrupt then (`interruptAtFirstWait`).
std::vector<std::thread> workerThreads;
std::mutex progressLock;
std::condition_variable progressMade;
std::atomic<int> announcements{0};
int workersRunning = 0;  // guarded by progressLock, as is the gate
bool gateOpen = true;
int countAsked = -1;  // by the last start, -1 when none was asked for

struct ThreadsGiven {
  int mostStarted = MostWorkers;
  InterruptFlag* interruptAtFirstWait = nullptr;
};
ThreadsGiven given;

int startThreads(int count, void (*work)(), std::size_t) {
  countAsked = count;
  const std::lock_guard<std::mutex> held(progressLock);
  gateOpen = given.interruptAtFirstWait == nullptr;
  const int started = std::min(count, given.mostStarted);
  for (int i = 0; i < started; ++i) {
    ++workersRunning;
    workerThreads.emplace_back([work] {
      {
        std::unique_lock<std::mutex> gate(progressLock);
        progressMade.wait(gate, [] { return gateOpen; });
      }
      work();
      const std::lock_guard<std::mutex> done(progressLock);
      --workersRunning;
      progressMade.notify_all();
    });
  }
  return started;
}

void joinThreads() {
  for (std::thread& thread : workerThreads) {
    thread.join();
  }
  workerThreads.clear();
}

// Workers wait only for the main thread, which runs; the main thread waits for workers, and once
// every one has returned nobody is left to make the progress it waits for: it would sleep for
// ever, so the test ends there instead.
void waitForProgress(const std::atomic<std::uint32_t>& progress, std::uint32_t seen) {
  std::unique_lock<std::mutex> held(progressLock);
  if (!gateOpen) {
    given.interruptAtFirstWait->store(SIGINT);
    gateOpen = true;
    progressMade.notify_all();
  }
  progressMade.wait(held, [&] { return progress.load() != seen || workersRunning == 0; });
  if (progress.load() == seen) {
    std::fprintf(stderr, "the main thread waits for progress that no worker is left to make\n");
    std::abort();
  }
}

void announceProgress(std::atomic<std::uint32_t>& progress) {
  ++announcements;
  progress.fetch_add(1);
  { const std::lock_guard<std::mutex> held(progressLock); }
  progressMade.notify_all();
}

template <int Count>
int processors() {
  return Count;
}

template <int Count>
ThreadServices threads() {
  return {processors<Count>, startThreads, joinThreads, waitForProgress, announceProgress};
}

// One processor: every period is worked out on the test's own thread, as it is written.
const ThreadServices oneThread = threads<1>();

std::string tableAsWritten(std::int32_t first, std::int32_t last, const ThreadServices& workers) {
  const std::string written = writtenBy(Destination::utf8File, [&](HeldOutput& output) {
    EXPECT_TRUE(writePeriods(output, first, last, true, walkMemory, noInterrupt, workers));
  });
  EXPECT_TRUE(workerThreads.empty()) << "the workers were not waited for";
  return written;
}

struct TableCase {
  std::int32_t first;
  std::int32_t last;
  bool withSizes;
  Destination destination;
  std::string expected;
};

TEST(WritePeriods, WritesOneLinePerDeckSize) {
  const TableCase cases[] = {
      {1, 5, false, Destination::file, "1\r\n2\r\n3\r\n2\r\n5\r\n"},
      {1, 5, true, Destination::file, "1 1\r\n2 2\r\n3 3\r\n4 2\r\n5 5\r\n"},
      {52, 54, true, Destination::file, "52 510\r\n53 53\r\n54 1680\r\n"},
      {63, 63, false, Destination::file, "8415\r\n"},
      {61, 62, true, Destination::utf8Terminal, "61 2665\r\n62 720\r\n"},
  };
  for (const TableCase& c : cases) {
    MemoryOutput memory;
    HeldOutput output = openHeldOutput(deviceFor(memory, c.destination));
    EXPECT_TRUE(
        writePeriods(output, c.first, c.last, c.withSizes, walkMemory, noInterrupt, oneThread));
    writeOutHeld(output);
    EXPECT_EQ(memory.delivered(), c.expected) << c.first << "-" << c.last;
  }
}

// Interrupted as the first 512 bytes go out, the table stops after the line it is writing,
// rather than going on through every deck size.
TEST(WritePeriods, StopsAtAnInterrupt) {
  MemoryOutput memory;
  InterruptFlag interrupt{0};
  memory.interrupt = &interrupt;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::file));
  EXPECT_FALSE(writePeriods(output, 1, DeckCapacity, false, walkMemory, interrupt, oneThread));
  writeOutHeld(output);
  const std::string written = memory.delivered();
  EXPECT_LT(written.size(), 2 * FileHoldSize);
  EXPECT_TRUE(written.starts_with("1\r\n2\r\n3\r\n2\r\n5\r\n")) << written.substr(0, 80);
  EXPECT_TRUE(written.ends_with("\r\n"));

  MemoryOutput untouched;
  HeldOutput already = openHeldOutput(deviceFor(untouched, Destination::file));
  EXPECT_FALSE(writePeriods(already, 1, 5, true, walkMemory, interrupt, oneThread));
  writeOutHeld(already);
  EXPECT_EQ(untouched.delivered(), "");
}

// Sizes go to the workers in blocks: ranges that begin and end anywhere within one, a range of a
// block or less (worked out on the one thread), more workers than blocks, and the largest decks.
TEST(WritePeriods, WritesTheSameTableOnSeveralWorkersAsOnOne) {
  const struct {
    std::int32_t first;
    std::int32_t last;
  } ranges[] = {{1, 1000}, {37, 1234}, {5, 20}, {1, 16}, {1, 40}, {99950, 100000}};
  for (const auto& range : ranges) {
    const std::string alone = tableAsWritten(range.first, range.last, oneThread);
    ASSERT_EQ(std::count(alone.begin(), alone.end(), '\n'), range.last - range.first + 1);
    const struct {
      ThreadServices workers;
      int count;
    } several[] = {{threads<2>(), 2}, {threads<3>(), 3}, {threads<8>(), 8}};
    for (const auto& w : several) {
      EXPECT_EQ(tableAsWritten(range.first, range.last, w.workers), alone)
          << range.first << "-" << range.last << " on " << w.count << " workers";
    }
  }
}

// Interrupted as the first 512 bytes go out, the table on several workers stops as it does on
// one: its lines so far are the table's first, and nothing comes after the line it was writing.
TEST(WritePeriods, StopsAtAnInterruptOnSeveralWorkers) {
  const std::string table = tableAsWritten(1, 1000, oneThread);
  MemoryOutput memory;
  InterruptFlag interrupt{0};
  memory.interrupt = &interrupt;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  EXPECT_FALSE(writePeriods(output, 1, DeckCapacity, true, walkMemory, interrupt, threads<4>()));
  writeOutHeld(output);
  EXPECT_TRUE(workerThreads.empty()) << "the workers were not waited for";
  const std::string written = memory.delivered();
  EXPECT_LT(written.size(), 2 * FileHoldSize);
  EXPECT_GE(written.size(), FileHoldSize);
  EXPECT_TRUE(written.ends_with("\n"));
  EXPECT_EQ(table.compare(0, written.size(), written), 0) << written;
}

// No more workers than there are processors, nor than blocks of sizes; none where a single block
// or a single processor leaves nothing to share.
TEST(WritePeriods, StartsNoMoreWorkersThanItMay) {
  const struct {
    std::int32_t first;
    std::int32_t last;
    ThreadServices workers;
    int asked;  // -1: none
  } cases[] = {
      {1, 16, threads<8>(), -1},
      {5, 20, threads<8>(), -1},
      {1, 1000, threads<1>(), -1},
      {1, 17, threads<8>(), 2},
      {1, 1000, threads<3>(), 3},
      {1, 40, threads<8>(), 3},
      {1, 2000, threads<100>(), MostWorkers},
  };
  for (const auto& c : cases) {
    countAsked = -1;
    tableAsWritten(c.first, c.last, c.workers);
    EXPECT_EQ(countAsked, c.asked)
        << c.first << "-" << c.last << " on " << c.workers.available() << " processors";
  }
}

// Where the system starts fewer workers than asked, or none, the table is the same.
TEST(WritePeriods, WritesTheSameTableWhereFewerWorkersStart) {
  const std::string alone = tableAsWritten(1, 1000, oneThread);
  for (const int mostStarted : {0, 1, 2}) {
    given = {.mostStarted = mostStarted};
    EXPECT_EQ(tableAsWritten(1, 1000, threads<4>()), alone) << mostStarted << " of 4 started";
  }
  given = {};
}

// The workers are held back, so that the main thread waits for the first block; the interrupt
// comes during that wait, and ends it.
TEST(WritePeriods, AnInterruptEndsTheWaitForAWorker) {
  InterruptFlag interrupt{0};
  given = {.interruptAtFirstWait = &interrupt};
  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  EXPECT_FALSE(writePeriods(output, 1, DeckCapacity, true, walkMemory, interrupt, threads<4>()));
  given = {};
  writeOutHeld(output);
  EXPECT_TRUE(interrupted(interrupt)) << "the main thread never waited";
  EXPECT_TRUE(workerThreads.empty()) << "the workers were not waited for";
  EXPECT_EQ(memory.delivered(), "");
}

// A failed write ends the table at once: the workers take no more sizes, so only a few blocks'
// worth of progress is announced (the whole table announces two steps for each of its 6,250
// blocks).
TEST(WritePeriods, StopsTheWorkersWhenTheOutputFails) {
  MemoryOutput memory;
  memory.room = 100;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  announcements = 0;
  writePeriods(output, 1, DeckCapacity, true, walkMemory, noInterrupt, threads<4>());
  EXPECT_TRUE(output.failed);
  EXPECT_TRUE(workerThreads.empty()) << "the workers were not waited for";
  EXPECT_LT(announcements, 200);
}

// ---- Decks walked without being laid out

// Each size's period from its cycle lengths, counted by the walk; the lengths times their counts
// give every position once.
std::string walkedPeriod(std::int32_t m, const ThreadServices& workers) {
  EXPECT_TRUE(countCycleLengths(walkMemory.lengths, m, workers, noInterrupt));
  std::int64_t positions = 0;
  for (std::size_t i = 0; i < walkMemory.lengths.distinct; ++i) {
    positions += std::int64_t{lengthAt(walkMemory.lengths, i)} * countAt(walkMemory.lengths, i);
  }
  EXPECT_EQ(positions, m);
  periodOfCycleLengths(walkMemory.lengths, *walkMemory.period);
  return decimal(walkMemory.period->period);
}

// The walk against the layout's period at every deck size it has, in parts of equal work (a
// size's walk takes about m log m steps), so that they run side by side.
class WalkedPeriod : public testing::TestWithParam<int> {};

constexpr int WalkedParts = 32;

TEST_P(WalkedPeriod, IsTheLaidOutDecksPeriodAtEveryDeckSize) {
  const auto edge = [](int part) {
    return static_cast<std::int32_t>(DeckCapacity * std::sqrt(double(part) / WalkedParts));
  };
  for (std::int32_t m = edge(GetParam()) + 1; m <= edge(GetParam() + 1); ++m) {
    ASSERT_EQ(walkedPeriod(m, oneThread), decimal(trialPeriod(m))) << "m = " << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WalkedPeriod, testing::Range(0, WalkedParts));

// A decimal number times a small one.
std::string product(const std::string& decimal, std::uint32_t factor) {
  std::string digits = decimal;
  std::uint64_t carry = 0;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    const std::uint64_t value = std::uint64_t(*digit - '0') * factor + carry;
    *digit = static_cast<char>('0' + value % 10);
    carry = value / 10;
  }
  for (; carry > 0; carry /= 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
  }
  return digits;
}

// Large decks walked on several workers and on one, against a plain walk of each cycle in turn
// with a mark for each visited position, and the least common multiple of its lengths worked out
// here from their prime factors.
TEST(WalkedPeriod, IsTheLeastCommonMultipleOfAPlainWalksLengths) {
  for (const std::int32_t m : {1 << 20, (1 << 20) + 1, 1234567, 3000017}) {
    std::vector<bool> visited(static_cast<std::size_t>(m));
    std::map<std::uint32_t, std::uint32_t> counts;
    for (std::int32_t start = 0; start < m; ++start) {
      std::uint32_t length = 0;
      for (std::int32_t p = start; !visited[p]; p = positionAfterTrial(m, p)) {
        visited[p] = true;
        ++length;
      }
      counts[length] += length > 0 ? 1 : 0;
    }
    counts.erase(0);
    std::map<std::uint32_t, std::uint32_t> highestPowers;
    for (const auto& [length, count] : counts) {
      std::uint32_t rest = length;
      for (std::uint32_t p = 2; rest > 1; ++p) {
        std::uint32_t power = 1;
        for (; rest % p == 0; rest /= p) {
          power *= p;
        }
        highestPowers[p] = std::max(highestPowers[p], power);
      }
    }
    std::string period = "1";
    for (const auto& [prime, power] : highestPowers) {
      period = product(period, power);
    }
    for (const ThreadServices& workers : {oneThread, threads<4>()}) {
      EXPECT_EQ(walkedPeriod(m, workers), period) << "m = " << m;
      std::map<std::uint32_t, std::uint32_t> walked;
      for (std::size_t i = 0; i < walkMemory.lengths.distinct; ++i) {
        walked[lengthAt(walkMemory.lengths, i)] = countAt(walkMemory.lengths, i);
        EXPECT_TRUE(i == 0 ||
                    lengthAt(walkMemory.lengths, i - 1) < lengthAt(walkMemory.lengths, i));
      }
      EXPECT_EQ(walked, counts) << "m = " << m;
      EXPECT_TRUE(workerThreads.empty()) << "the workers were not waited for";
    }
  }
}

// The lengths as lines, shortest first, ended as the output's form ends them.
TEST(WriteCycleLengths, WritesOneLinePerLength) {
  const struct {
    std::int32_t m;
    std::string expected;
  } cases[] = {
      {1, "1 1\r\n"},
      {52, "1 2\r\n6 1\r\n10 1\r\n34 1\r\n"},
      {100001, "67 1\r\n372 1\r\n99562 1\r\n"},
  };
  for (const auto& c : cases) {
    MemoryOutput memory;
    HeldOutput output = openHeldOutput(deviceFor(memory, Destination::file));
    EXPECT_TRUE(writeCycleLengths(output, c.m, walkMemory, noInterrupt, threads<4>()));
    writeOutHeld(output);
    EXPECT_EQ(memory.delivered(), c.expected) << "m = " << c.m;
  }
}

// Interrupted, a walk stops and leaves nothing written, its workers gone; the count it leaves
// unfinished does not spoil the next. A range that goes on past the table's sizes stops there too.
TEST(WalkedPeriod, StopsAtAnInterrupt) {
  const std::string whole = walkedPeriod(3000017, oneThread);
  InterruptFlag interrupt{SIGINT};
  EXPECT_FALSE(countCycleLengths(walkMemory.lengths, 3000017, threads<4>(), interrupt));
  EXPECT_TRUE(workerThreads.empty()) << "the workers were not waited for";
  EXPECT_EQ(walkedPeriod(3000017, threads<4>()), whole);

  MemoryOutput memory;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  EXPECT_FALSE(writePeriods(output, 100001, INT32_MAX, true, walkMemory, interrupt, threads<4>()));
  EXPECT_FALSE(writeCycleLengths(output, INT32_MAX, walkMemory, interrupt, threads<4>()));
  writeOutHeld(output);
  EXPECT_EQ(memory.delivered(), "");
}

}  // namespace
