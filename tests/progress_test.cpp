#include "progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers.h"
#include "memory_devices.h"
#include "shell_forms.h"

namespace {

// The clock the line reads, set by each test.
std::int64_t now = 0;

std::int64_t clock() {
  return now;
}

// A clock on which every look finds a third of a second gone.
std::int64_t busyClock() {
  return now += 333;
}

struct Screen {
  MemoryOutput memory;
  ProgressScreen screen{deviceFor(memory, Destination::utf8Terminal), clock};

  ProgressWatch watch(Language language) { return {&screen, language}; }
  std::string shown() const { return memory.delivered(); }
};

// A table of 100 sizes whose work is 10000, a quarter of it done after 1.2 s.
TEST(ProgressLine, TellsThePartsTheShareTheRateAndTheTimeLeft) {
  const struct {
    Language language;
    const char* shown;
  } cases[] = {
      {Language::english, "\r30 of 100 sizes (25%), 25 a second, 0:04 left"},
      {Language::japanese, "\r30/100 サイズ (25%)、毎秒 25、残り 0:04"},
  };
  for (const auto& c : cases) {
    Screen screen;
    now = 5000;
    ProgressLine line = startProgress(screen.watch(c.language), texts::sizesDone, 100, 10000);
    now = 6200;
    showProgress(line, 30, 2500);
    EXPECT_EQ(screen.shown(), c.shown);
  }
}

// Nothing within the first second, nor once the work is all done; then no more than four lines
// a second.
TEST(ProgressLine, DrawsOnlyLongWorkAndNotOftenerThanItMoves) {
  Screen screen;
  now = 0;
  ProgressLine line = startProgress(screen.watch(Language::english), texts::trialsDone, 10, 10);
  now = 999;
  showProgress(line, 1, 1);
  EXPECT_EQ(screen.memory.writes.size(), 0u);
  now = 1000;
  showProgress(line, 2, 2);
  now = 1249;
  showProgress(line, 3, 3);
  EXPECT_EQ(screen.memory.writes.size(), 1u);
  now = 1250;
  showProgress(line, 4, 4);
  EXPECT_EQ(screen.memory.writes.size(), 2u);
  now = 5000;
  showProgress(line, 10, 10);
  EXPECT_EQ(screen.memory.writes.size(), 2u);
}

// A line shorter than the one before covers the rest of it with spaces, and the end covers the
// last line whole, in columns: a Japanese character takes two.
TEST(ProgressLine, LeavesNothingOfItselfOnTheScreen) {
  const struct {
    Language language;
    std::vector<std::string> writes;
  } cases[] = {
      {Language::english,
       {"\r9000 of 10000 positions (90%), 9000 a second, 0:01 left",
        "\r9001 of 10000 positions (90%), 90 a second, 0:12 left  ",
        "\r" + std::string(53, ' ') + "\r"}},
      {Language::japanese,
       {"\r9000/10000 位置 (90%)、毎秒 9000、残り 0:01",
        "\r9001/10000 位置 (90%)、毎秒 90、残り 0:12  ", "\r" + std::string(41, ' ') + "\r"}},
  };
  for (const auto& c : cases) {
    Screen screen;
    now = 0;
    ProgressLine line = startProgress(screen.watch(c.language), texts::positionsDone, 10000, 10000);
    now = 1000;
    showProgress(line, 9000, 9000);
    now = 100000;
    showProgress(line, 9001, 9001);
    endProgress(line);
    endProgress(line);
    EXPECT_EQ(screen.memory.writes, c.writes);
  }
}

// Nobody watches: nothing is drawn, however long the work.
TEST(ProgressLine, DrawsNothingWhereNobodyWatches) {
  now = 0;
  ProgressLine line = startProgress(unwatched, texts::sizesDone, 10, 10);
  now = 60000;
  showProgress(line, 1, 1);
  endProgress(line);
  EXPECT_EQ(line.columnsDrawn, 0u);
}

// The long forms show how many positions they have done of the deck's, and leave the screen as
// they found it; the cycle lengths are walked on the caller's thread alone at this size.
TEST(ProgressLine, FollowsTheLongForms) {
  MemoryOutput screenMemory;
  const ProgressScreen screen{deviceFor(screenMemory, Destination::utf8Terminal), busyClock};
  const ProgressWatch watch{&screen, Language::english};
  const ThreadServices callerAlone{[] { return 1; }, nullptr, nullptr, nullptr, nullptr};
  WalkMemory memory{};
  ASSERT_TRUE(takeWalkMemory(memory));
  const struct {
    const char* form;
    bool (*write)(HeldOutput&, const ProgressWatch&, WalkMemory&, const ThreadServices&);
  } cases[] = {
      {"--cycles 100000",
       [](HeldOutput& output, const ProgressWatch& w, WalkMemory&, const ThreadServices&) {
         return writeCycles(output, 100000, noInterrupt, w) == FormEnd::whole;
       }},
      {"--after 7 100000",
       [](HeldOutput& output, const ProgressWatch& w, WalkMemory&, const ThreadServices&) {
         return writeDeckAfter(output, 100000, "7", noInterrupt, w) == FormEnd::whole;
       }},
      {"--cycle-lengths 100000",
       [](HeldOutput& output, const ProgressWatch& w, WalkMemory& m, const ThreadServices& t) {
         return writeCycleLengths(output, 100000, m, noInterrupt, t, w);
       }},
  };
  for (const auto& c : cases) {
    screenMemory = {};
    MemoryOutput written;
    HeldOutput output = openHeldOutput(deviceFor(written, Destination::utf8File));
    EXPECT_TRUE(c.write(output, watch, memory, callerAlone)) << c.form;
    const std::vector<std::string>& writes = screenMemory.writes;
    ASSERT_GE(writes.size(), 2u) << c.form;
    EXPECT_NE(writes[writes.size() - 2].find(" of 100000 positions ("), std::string::npos)
        << c.form << ": " << writes[writes.size() - 2];
    const std::string& last = writes.back();
    EXPECT_EQ(last, "\r" + std::string(last.size() - 2, ' ') + "\r") << c.form;
  }
  giveBackWalkMemory(memory);
}

}  // namespace
