#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "dialogue.h"
#include "helpers.h"
#include "memory_devices.h"

namespace {

std::string experimentAsWritten(std::int32_t m, std::int32_t n, Destination destination) {
  return writtenBy(destination, [&](HeldOutput& output) {
    EXPECT_TRUE(writeExperiment(output, m, n, noInterrupt));
  });
}

// The decks of the dialogue's own run of five cards and two trials, as lines; their ends are the
// device's.
TEST(WriteExperiment, WritesEachDeckOnALineOfItsOwn) {
  const struct {
    std::int32_t m;
    std::int32_t n;
    Destination destination;
    std::string written;
  } cases[] = {
      {5, 2, Destination::utf8File, "1 2 3 4 5\n2 4 5 3 1\n4 3 1 5 2\n"},
      {5, 2, Destination::file, "1 2 3 4 5\r\n2 4 5 3 1\r\n4 3 1 5 2\r\n"},
      {5, 0, Destination::utf8File, "1 2 3 4 5\n"},
      {1, 3, Destination::utf8File, "1\n1\n1\n1\n"},
      {2, 1, Destination::utf8File, "1 2\n2 1\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(experimentAsWritten(c.m, c.n, c.destination), c.written) << c.m << " " << c.n;
  }
}

// Interrupted as the first 512 bytes go out, the experiment stops within the slice of cards it is
// writing, rather than going on through every trial, whether its decks are long or of one card.
TEST(WriteExperiment, StopsAtAnInterrupt) {
  for (const std::int32_t m : {1, 1000}) {
    const std::string whole = experimentAsWritten(m, 2000, Destination::utf8File);
    MemoryOutput memory;
    InterruptFlag interrupt{0};
    memory.interrupt = &interrupt;
    HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
    EXPECT_FALSE(writeExperiment(output, m, INT_MAX, interrupt)) << m;
    writeOutHeld(output);
    const std::string written = memory.delivered();
    EXPECT_LT(written.size(), 4 * FileHoldSize) << m;
    EXPECT_EQ(whole.compare(0, written.size(), written), 0) << m;
  }
}

// Billions of trials would follow a failed write; the experiment stops instead.
TEST(WriteExperiment, StopsWhenTheOutputFails) {
  MemoryOutput memory;
  memory.room = 100;
  HeldOutput output = openHeldOutput(deviceFor(memory, Destination::utf8File));
  EXPECT_FALSE(writeExperiment(output, 10, INT_MAX, noInterrupt));
  EXPECT_TRUE(output.failed);
  EXPECT_EQ(memory.writesAsked, 1u);
}

}  // namespace
