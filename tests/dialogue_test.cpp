#include "dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "helpers.h"
#include "memory_devices.h"
#include "texts.h"
#include "written_texts.h"

namespace {

TEST(Texts, ShowTheSameWordsInUtf8AsInShiftJis) {
  if (!convertedByTheCLibrary("UTF-8", "CP932", "")) {
    GTEST_SKIP() << "the C library has no CP932 decoder here";
  }
  for (const Text* text : texts::dialogue) {
    EXPECT_EQ(convertedByTheCLibrary("UTF-8", "CP932", text->shiftJis), text->utf8)
        << "not Shift_JIS: " << text->shiftJis;
  }
}

struct Session {
  MemoryInput input;
  MemoryOutput output;
  int status;
};

// The dialogue over the given device reads; `interrupt`, when given, is the flag that the
// devices set where they are told to.
Session converse(Session session, Destination destination,
                 const InterruptFlag& interrupt = noInterrupt) {
  session.input.watched = &session.output;
  HeldOutput output = openHeldOutput(deviceFor(session.output, destination));
  TypedInput input = openTypedInput(deviceFor(session.input), &output);
  session.status = runDialogue(input, output, interrupt);
  return session;
}

Session converse(std::vector<std::string> reads, Destination destination = Destination::file) {
  return converse({{std::move(reads)}, {}, -1}, destination);
}

TEST(Dialogue, WritesTheRunOfFiveCardsAndTwoTrials) {
  const Session session = converse({"5\n", "2\n"});
  EXPECT_EQ(session.output.delivered(), fiveCardsTwoTrialsDealt + ending);
  EXPECT_EQ(session.status, 0);
}

TEST(Dialogue, ShowsUtf8TextsAndEachPromptBeforeWaitingAtAUtf8Console) {
  const Session session = converse({"5\n", "1\n"}, Destination::utf8Terminal);
  EXPECT_EQ(session.output.delivered(),
            "Ctrl+Cで終了します\r\nカード枚数：m = 試行回数：n = 試行前：\r\n"
            "    1    2    3    4    5\r\n1回目:\r\n    2    4    5    3    1\r\n"
            "Ctrl+Cで終了します\r\nカード枚数：m = \r\n");
  const std::string delivered = session.output.delivered();
  ASSERT_EQ(session.input.deliveredAtRead.size(), 3u);
  for (std::size_t waited : session.input.deliveredAtRead) {
    EXPECT_EQ(delivered.substr(waited - 3, 3), " = ");
  }
}

TEST(Dialogue, HoldsEverythingForAFileUntilTheEnd) {
  const Session session = converse({"5\n", "2\n"});
  EXPECT_EQ(session.input.deliveredAtRead, (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(session.output.writes.size(), 1u);
}

// Asked for Linux text, a file gets the words and numbers of the default bytes, each text in
// UTF-8 and each line ending in LF, held in the same 512 bytes.
TEST(Dialogue, WritesLinuxTextIntoAFileWhenAskedFor) {
  for (const char* answers : {"5 2\n", "abc\n100001\n3 1\n-2 4\n", "1000 3\n"}) {
    const Session session = converse({answers}, Destination::utf8File);
    EXPECT_EQ(session.output.delivered(), asLinuxText(converse({answers}).output.delivered()))
        << answers;
    const std::vector<std::string>& writes = session.output.writes;
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
      EXPECT_EQ(writes[i].size(), FileHoldSize) << answers << i;
    }
    for (std::size_t delivered : session.input.deliveredAtRead) {
      EXPECT_EQ(delivered % FileHoldSize, 0u) << answers;  // nothing shown before a read
    }
  }
}

TEST(Dialogue, TakesBothNumbersFromOneLine) {
  const Session oneLine = converse({"5 2\n"});
  EXPECT_EQ(oneLine.output.delivered(), converse({"5\n", "2\n"}).output.delivered());
  EXPECT_EQ(oneLine.input.readsAsked, 2u);
}

TEST(Dialogue, WritesWhatEachRunAsksFor) {
  const struct {
    std::string answers;
    std::string run;  // between the trial-count prompt and the end
  } cases[] = {
      {"3 0\n", before + "    1    2    3"},
      {"3 -5\n", before + "    1    2    3"},
      {"0 2\n", before + trial(1) + trial(2)},
      {"-4 -1\n", before},
      {"1 2\n", before + "    1" + trial(1) + "    1" + trial(2) + "    1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(converse({c.answers}).output.delivered(), banner + askM + askN + c.run + ending)
        << c.answers;
  }
}

TEST(Dialogue, TakesAFullDeck) {
  const std::string delivered = converse({"100000 0\n"}).output.delivered();
  EXPECT_EQ(delivered.substr(0, banner.size() + askM.size() + askN.size() + before.size() + 10),
            banner + askM + askN + before + "    1    2");
  EXPECT_EQ(delivered.substr(delivered.size() - 16 - ending.size()), "9999899999100000" + ending);
}

TEST(Dialogue, LaysOutTheDeckAnewForEachRun) {
  const Session session = converse({"5 1\n", "3 1\n"});
  EXPECT_EQ(session.output.delivered(),
            banner + askM + askN + before + "    1    2    3    4    5" + trial(1) +
                "    2    4    5    3    1\r\n" + banner + askM + askN + before +
                "    1    2    3" + trial(1) + "    2    3    1" + ending);
}

TEST(Dialogue, RefusesABadAnswerWithItsLineAndAsksAgain) {
  const struct {
    std::vector<std::string> reads;
    std::string dialogue;  // up to the starting-deck header
  } cases[] = {
      {{"abc 7\n", "2 0\n"}, banner + askM + notANumber + askM + askN},
      {{"\x81\x40"
        "5\n",
        "2 0\n"},
       banner + askM + notANumber + askM + askN},
      {{"- 5\n", "2 0\n"}, banner + askM + notANumber + askM + askN},
      {{"2 x 9\n", "0\n"}, banner + askM + askN + notANumber + askN},
      {{"100001 9\n", "2 0\n"}, banner + askM + tooMany + askM + askN},
      {{"2147483647\n", "2 0\n"}, banner + askM + tooMany + askM + askN},
  };
  for (const auto& c : cases) {
    const Session session = converse(c.reads);
    EXPECT_EQ(session.output.delivered(), c.dialogue + before + "    1    2" + ending)
        << c.reads[0];
    EXPECT_EQ(session.status, 0);
  }
}

TEST(Dialogue, EndsWhenTheInputEnds) {
  const struct {
    std::vector<std::string> reads;
    std::string written;
  } cases[] = {
      {{}, banner + askM + "\r\n"},
      {{"1\n"}, banner + askM + askN + "\r\n"},
      {{"1 1\x1A"
        "9 9\n",
        "2 0\n"},
       banner + askM + askN + before + "    1" + trial(1) + "    1" + ending},
      {{"abc"}, banner + askM + notANumber + askM + "\r\n"},
  };
  for (const auto& c : cases) {
    const Session session = converse(c.reads);
    EXPECT_EQ(session.output.delivered(), c.written);
    EXPECT_EQ(session.status, 0);
  }
}

TEST(Dialogue, EndsWithStatusOneWhenAReadFails) {
  const Session session = converse({{{"2 1\n"}, true}, {}, -1}, Destination::file);
  EXPECT_EQ(session.status, 1);
  EXPECT_EQ(session.output.delivered(),
            banner + askM + askN + before + "    1    2" + trial(1) + "    2    1" + ending);
}

// After a failed write the dialogue runs no further trial, asks nothing more and starts no new
// run: it asks the devices for nothing more. The answers of a second run wait in a read of their
// own, which a dialogue that went on would ask for. At a console a question, and the notice that
// refuses a bad answer, are shown before the next read; when that fails, nothing more is read.
TEST(Dialogue, EndsAtOnceWithStatusOneWhenAWriteFails) {
  // What the first `writes` device writes of an unhindered console run of these reads carry.
  const auto shown = [](const std::vector<std::string>& reads, std::size_t writes) {
    const Session session = converse(reads, Destination::utf8Terminal);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < writes; ++i) {
      bytes += session.output.writes.at(i).size();
    }
    return bytes;
  };
  const std::vector<std::string> longRun = {"5 1000000\n", "3 1\n"};
  const std::vector<std::string> oneAnswerARead = {"5\n", "2\n", "3 1\n"};
  // The notice for "abc" is shown when the rest of its line is waited for.
  const std::vector<std::string> badAnswerCut = {"5\n", "abc", " def\n", "2\n", "3 1\n"};
  const struct {
    std::vector<std::string> reads;
    Destination destination;
    std::size_t room;
    std::size_t writesAsked;  // the last of them failed
    std::size_t readsAsked;   // a question that could not be shown gets no answer read
  } cases[] = {
      {longRun, Destination::file, 0, 1, 1},                          // the first 512 bytes
      {longRun, Destination::utf8Terminal, 0, 1, 0},                  // the first question
      {longRun, Destination::utf8Terminal, shown(longRun, 1), 2, 1},  // the trials' first piece
      {oneAnswerARead, Destination::utf8Terminal, shown(oneAnswerARead, 1), 2,
       1},  // the second question
      {badAnswerCut, Destination::utf8Terminal, shown(badAnswerCut, 2), 3, 2},  // the notice
  };
  for (const auto& c : cases) {
    Session refused{{c.reads}, {}, -1};
    refused.output.room = c.room;
    const Session session = converse(refused, c.destination);
    const std::string row = c.reads[0] + ", room " + std::to_string(c.room);
    EXPECT_EQ(session.status, 1) << row;
    EXPECT_EQ(session.output.writesAsked, c.writesAsked) << row;
    EXPECT_EQ(session.input.readsAsked, c.readsAsked) << row;
    // The reads not asked for are untouched.
    EXPECT_EQ(session.input.reads.size(), c.reads.size() - c.readsAsked) << row;
  }
}

// A trial at a large deck takes long enough to be seen waiting: its header is on the screen
// before it starts. From 4096 cards on the program counts a trial as long; below, the header waits
// with the deck that follows it.
TEST(Dialogue, ShowsTheTrialHeaderBeforeALongTrial) {
  const struct {
    const char* answers;
    bool shownBefore;
  } cases[] = {{"5000 1\n", true}, {"4096 1\n", true}, {"4095 1\n", false}};
  const std::string header = trial(1);
  for (const auto& c : cases) {
    const Session session = converse({c.answers}, Destination::shiftJisTerminal);
    EXPECT_EQ(std::any_of(session.output.writes.begin(), session.output.writes.end(),
                          [&](const std::string& write) { return write.ends_with(header); }),
              c.shownBefore)
        << c.answers;
  }
}

// Interrupted while waiting for an answer, the dialogue writes out everything up to and
// including the question, and nothing after it.
TEST(Dialogue, InterruptedWhileWaitingWritesOutEverythingUpToThePrompt) {
  for (Destination destination : {Destination::file, Destination::shiftJisTerminal}) {
    InterruptFlag interrupt{0};
    Session waiting{{{"5 2\n"}}, {}, -1};
    waiting.input.interrupt = &interrupt;
    waiting.input.interruptedRead = 1;
    const Session session = converse(waiting, destination, interrupt);
    EXPECT_EQ(session.output.delivered(), fiveCardsTwoTrialsDealt + "\r\n" + banner + askM);
    EXPECT_EQ(session.status, 1);
  }
}

// Interrupted while writing decks, it stops within a few cards and writes out what it has.
TEST(Dialogue, InterruptedWhileWritingEndsWithAPrefixOfTheRun) {
  for (Destination destination : {Destination::file, Destination::shiftJisTerminal}) {
    InterruptFlag interrupt{0};
    Session writing{{{"10000 3\n"}}, {}, -1};
    writing.output.interrupt = &interrupt;
    const Session session = converse(writing, destination, interrupt);
    const std::string full = converse({"10000 3\n"}, destination).output.delivered();
    const std::string delivered = session.output.delivered();
    EXPECT_EQ(full.substr(0, delivered.size()), delivered);
    EXPECT_LT(delivered.size(), session.output.writes[0].size() + 2 * 256 * 5);
    EXPECT_EQ(session.status, 1);
  }
}

// An interrupt that comes while the last deck of a run is written ends the dialogue there: the
// next run gets no banner, no question and no read, whether the deck was cut or had just been
// held whole. The interrupt comes with the write that carries a byte that many bytes before the
// run's end.
TEST(Dialogue, InterruptedWhileWritingTheLastDeckStartsNoNewRun) {
  const struct {
    const char* answers;
    Destination destination;
    std::size_t beforeTheEnd;
  } cases[] = {
      // Into a file the write of the 512 bytes that hold that byte comes as the hold fills: a few
      // slices of cards before the deck's end, or in its last slice, which is then held whole.
      {"2000 2\n", Destination::file, 3000},
      {"2000 2\n", Destination::file, 700},
      // At a console the deck goes out in pieces of 16 KB: this one more than a slice before the
      // deck's end.
      {"10000 1\n", Destination::shiftJisTerminal, 20000},
      {"10000 1\n", Destination::utf8Terminal, 20000},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> reads = {c.answers, "3 1\n"};
    const std::string full = converse(reads, c.destination).output.delivered();
    const std::size_t runEnd =
        full.find(c.destination == Destination::utf8Terminal ? "Ctrl+C" : banner, 1);
    ASSERT_NE(runEnd, std::string::npos);
    InterruptFlag interrupt{0};
    Session writing{{reads}, {}, -1};
    writing.output.interrupt = &interrupt;
    writing.output.interruptedFromByte = runEnd - c.beforeTheEnd;
    const Session session = converse(writing, c.destination, interrupt);
    const std::string delivered = session.output.delivered();
    const std::string row = std::string(c.answers, 5) + ", destination " +
                            std::to_string(static_cast<int>(c.destination)) + ", " +
                            std::to_string(c.beforeTheEnd) + " bytes before the end";
    EXPECT_GE(delivered.size(), runEnd - c.beforeTheEnd) << row;
    EXPECT_LE(delivered.size(), runEnd) << row;
    EXPECT_EQ(full.compare(0, delivered.size(), delivered), 0) << row;
    EXPECT_EQ(session.input.readsAsked, 1u) << row;
    EXPECT_EQ(session.status, 1) << row;
  }
}

// With no cards a trial deals and writes no card, so only the trials themselves can notice the
// interrupt: after the write during which it came, only what was still held goes out.
TEST(Dialogue, InterruptedDuringTrialsOfNoCardsStops) {
  for (const char* answers : {"0 1000000\n", "-5 1000000\n"}) {
    InterruptFlag interrupt{0};
    Session trials{{{answers}}, {}, -1};
    trials.output.interrupt = &interrupt;
    const Session session = converse(trials, Destination::file, interrupt);
    EXPECT_EQ(session.output.writes.size(), 2u) << answers;
    EXPECT_EQ(session.status, 1);
  }
}

}  // namespace
