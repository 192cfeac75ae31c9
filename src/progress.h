#pragma once

#include <cstddef>
#include <cstdint>

#include "devices.h"
#include "texts.h"

// Where the progress line is drawn and how time is told: standard error at a terminal and the
// steady clock in the program, memory and a clock set by hand in tests.
struct ProgressScreen {
  OutputDevice device;
  std::int64_t (*milliseconds)();
};

// Who watches long work: the screen its line is drawn on, nullptr where nobody watches, and the
// language the user reads.
struct ProgressWatch {
  const ProgressScreen* screen;
  Language language;
};

inline constexpr ProgressWatch unwatched{nullptr, Language::english};

// How far long work has come, on one line of standard error that is drawn over again as the work
// goes on and erased when it ends: what is done of the whole, the rate and the time left. Work
// that ends within about a second never shows it. Where the work's parts differ in size (a table's
// larger decks take longer), the time left is told by the work, the count by the parts.
struct ProgressLine {
  const ProgressScreen* screen;  // nullptr where nobody watches: nothing is drawn
  Language language;
  const texts::ProgressUnit* unit;
  std::uint64_t partsInAll;
  std::uint64_t workInAll;
  std::int64_t startedAt;
  std::int64_t nextDrawAt;
  std::size_t columnsDrawn;  // of the line on the screen now, 0 where there is none
};

ProgressLine startProgress(const ProgressWatch& watch, const texts::ProgressUnit& unit,
                           std::uint64_t partsInAll, std::uint64_t workInAll);

// Cheap enough to call after every part: it draws only when the line is due again. Where each
// part is the same work, `workDone` is `partsDone`.
void showProgress(ProgressLine& line, std::uint64_t partsDone, std::uint64_t workDone);

// Erases the line, if one was drawn, so that the screen is as the work found it.
void endProgress(ProgressLine& line);
