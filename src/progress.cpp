#include "progress.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "utf8.h"

namespace {

// Work that ends within this long never shows a line: it would only flicker.
constexpr std::int64_t QuietMs = 1000;
// Often enough that the line moves, seldom enough that drawing costs nothing worth counting.
constexpr std::int64_t RedrawMs = 250;

// The longest line: five numbers of up to 20 digits and the words between them.
constexpr std::size_t LongestLine = 256;

struct LineBuilder {
  char bytes[LongestLine];
  std::size_t size;
};

void add(LineBuilder& line, std::string_view piece) {
  const std::size_t count = std::min(piece.size(), LongestLine - line.size);
  std::copy_n(piece.data(), count, line.bytes + line.size);
  line.size += count;
}

void addNumber(LineBuilder& line, std::uint64_t number) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  add(line, {digits, static_cast<std::size_t>(end - digits)});
}

// Whole numbers, but for one decimal below ten, where a rate of 0 would say nothing.
void addRate(LineBuilder& line, std::uint64_t partsDone, std::int64_t elapsedMs) {
  const std::uint64_t tenths = partsDone * 10000 / static_cast<std::uint64_t>(elapsedMs);
  if (tenths >= 100) {
    addNumber(line, tenths / 10);
    return;
  }
  addNumber(line, tenths / 10);
  add(line, ".");
  addNumber(line, tenths % 10);
}

void addTwoDigits(LineBuilder& line, std::uint64_t number) {
  const char digits[2] = {static_cast<char>('0' + number / 10),
                          static_cast<char>('0' + number % 10)};
  add(line, {digits, 2});
}

// As a clock shows it: 1:05, or 2:01:05 from an hour on.
void addDuration(LineBuilder& line, std::uint64_t seconds) {
  if (seconds >= 3600) {
    addNumber(line, seconds / 3600);
    add(line, ":");
    addTwoDigits(line, seconds / 60 % 60);
  } else {
    addNumber(line, seconds / 60);
  }
  add(line, ":");
  addTwoDigits(line, seconds % 60);
}

// Japanese characters take two columns of a terminal; the line's own are all full-width.
std::size_t columnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (const char byte : text) {
    if (!continuesCharacter(byte)) {
      columns += static_cast<unsigned char>(byte) < 0x80 ? 1 : 2;
    }
  }
  return columns;
}

void addSpaces(LineBuilder& line, std::size_t count) {
  for (; count > 0 && line.size < LongestLine; --count) {
    line.bytes[line.size++] = ' ';
  }
}

void draw(ProgressLine& line, std::uint64_t partsDone, std::uint64_t workDone, std::int64_t now) {
  const std::int64_t elapsedMs = now - line.startedAt;
  const texts::ProgressWords& words = line.unit->in(line.language);
  LineBuilder text{};
  add(text, "\r");
  add(text, words.parts[0]);
  addNumber(text, partsDone);
  add(text, words.parts[1]);
  addNumber(text, line.partsInAll);
  add(text, words.parts[2]);
  // Work counts reach 2^62 in a table of the largest sizes, so the share is taken of the
  // whole's hundredth rather than of the work done times a hundred.
  const std::uint64_t hundredth = std::max<std::uint64_t>(line.workInAll / 100, 1);
  addNumber(text, std::min<std::uint64_t>(workDone / hundredth, 100));
  add(text, words.parts[3]);
  addRate(text, partsDone, elapsedMs);
  add(text, words.parts[4]);
  const double left = static_cast<double>(line.workInAll - std::min(workDone, line.workInAll)) /
                      static_cast<double>(std::max<std::uint64_t>(workDone, 1)) *
                      static_cast<double>(elapsedMs) / 1000.0;
  addDuration(text, static_cast<std::uint64_t>(std::min(left, 1e9)) + 1);
  add(text, words.parts[5]);
  const std::size_t columns = columnsOf({text.bytes + 1, text.size - 1});
  // A shorter line than the one before covers the rest of it.
  addSpaces(text, line.columnsDrawn > columns ? line.columnsDrawn - columns : 0);
  const OutputDevice& device = line.screen->device;
  device.write(device.context, text.bytes, text.size);
  line.columnsDrawn = columns;
}

}  // namespace

ProgressLine startProgress(const ProgressWatch& watch, const texts::ProgressUnit& unit,
                           std::uint64_t partsInAll, std::uint64_t workInAll) {
  const std::int64_t now = watch.screen != nullptr ? watch.screen->milliseconds() : 0;
  return {watch.screen, watch.language, &unit, partsInAll, workInAll, now, now + QuietMs, 0};
}

void showProgress(ProgressLine& line, std::uint64_t partsDone, std::uint64_t workDone) {
  if (line.screen == nullptr) {
    return;
  }
  const std::int64_t now = line.screen->milliseconds();
  if (now < line.nextDrawAt || workDone >= line.workInAll) {
    return;
  }
  draw(line, partsDone, workDone, now);
  line.nextDrawAt = now + RedrawMs;
}

void endProgress(ProgressLine& line) {
  if (line.screen == nullptr || line.columnsDrawn == 0) {
    return;
  }
  LineBuilder blank{};
  add(blank, "\r");
  addSpaces(blank, line.columnsDrawn);
  add(blank, "\r");
  const OutputDevice& device = line.screen->device;
  device.write(device.context, blank.bytes, blank.size);
  line.columnsDrawn = 0;
}
