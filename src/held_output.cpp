#include "held_output.h"

#include <algorithm>
#include <cstring>

#include "utf8.h"

namespace {

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';

// Every line end passes here. What comes is a text or a number, a few bytes long, for which a
// plain loop costs less than searching; cards come too, where the hold's edge splits them.
// Returns the translated length.
std::size_t translateLineEnds(const char* bytes, std::size_t count, char* translated) {
  char* out = translated;
  for (const char* const end = bytes + count; bytes < end; ++bytes) {
    if (*bytes == LineFeed) {
      *out++ = CarriageReturn;
    }
    *out++ = *bytes;
  }
  return static_cast<std::size_t>(out - translated);
}

// Held bytes are kept as they will be written, line ends already translated, so that a write
// hands over the buffer as it stands.
void append(HeldOutput& output, const char* bytes, std::size_t count) {
  char* const end = output.held + output.bytesHeld;
  if (output.device.crLfLineEnds) {
    output.bytesHeld += translateLineEnds(bytes, count, end);
  } else {
    std::memcpy(end, bytes, count);
    output.bytesHeld += count;
  }
  output.bytesGiven += count;
}

// Into a file or pipe bytes leave only when the next one does not fit, so nothing arrives
// before the 512 bytes are full: a reader at the far end of a pipe sees no prompt until 512
// bytes have gathered, and a piece may end anywhere, even inside a character.
void holdForFile(HeldOutput& output, const char* bytes, std::size_t count) {
  while (count > 0) {
    if (output.bytesGiven == output.capacity) {
      writeOutHeld(output);
    }
    const std::size_t piece = std::min(output.capacity - output.bytesGiven, count);
    append(output, bytes, piece);
    bytes += piece;
    count -= piece;
  }
}

// Shift_JIS lead bytes, each the first of a two-byte character.
bool isShiftJisLead(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

// How much of a piece, at most `most` bytes of it (it holds more), ends between two
// characters of the form that the terminal reads, given that the piece begins with one. A Shift_JIS
// second byte may look like any ASCII one, so only a walk from the start tells where characters
// begin; in UTF-8 a byte that continues a character says so itself.
std::size_t wholeCharacters(const HeldOutput& output, const char* bytes, std::size_t most) {
  if (output.device.readsUtf8) {
    for (std::size_t back = 0; back < 4 && back < most; ++back) {
      if (!continuesCharacter(bytes[most - back])) {
        return most - back;
      }
    }
    return most;  // four bytes that each continue a character are no UTF-8: any cut will do
  }
  std::size_t end = 0;
  for (std::size_t next = 0; next <= most; next += isShiftJisLead(bytes[next]) ? 2 : 1) {
    end = next;
  }
  return end;
}

// At a terminal a piece that does not fit sends what is gathered first, so that a piece that fits
// is never split between two device writes. One larger than the whole gather goes in as many
// writes as it fills, each ending between two characters, so that no write leaves half a
// character on the screen.
void gatherForTerminal(HeldOutput& output, const char* bytes, std::size_t count) {
  if (count > output.capacity - output.bytesGiven) {
    writeOutHeld(output);
  }
  while (count > output.capacity) {
    const std::size_t part = wholeCharacters(output, bytes, output.capacity);
    append(output, bytes, part);
    writeOutHeld(output);
    bytes += part;
    count -= part;
  }
  append(output, bytes, count);
}

}  // namespace

HeldOutput openHeldOutput(OutputDevice device) {
  HeldOutput output;
  output.device = device;
  output.bytesGiven = 0;
  output.bytesHeld = 0;
  output.capacity = device.isTerminal ? TerminalGatherSize : FileHoldSize;
  output.failed = false;
  return output;
}

void hold(HeldOutput& output, std::string_view piece) {
  if (output.device.isTerminal) {
    gatherForTerminal(output, piece.data(), piece.size());
  } else {
    holdForFile(output, piece.data(), piece.size());
  }
}

char* roomFor(HeldOutput& output, std::size_t count) {
  return output.capacity - output.bytesGiven < count ? nullptr : output.held + output.bytesHeld;
}

void commit(HeldOutput& output, std::size_t count) {
  output.bytesGiven += count;
  output.bytesHeld += count;
}

void writeText(HeldOutput& output, const Text& text) {
  hold(output, formOf(output, text));
}

std::string_view formOf(const HeldOutput& output, const Text& text) {
  return output.device.readsUtf8 ? text.utf8 : text.shiftJis;
}

void showGathered(HeldOutput& output) {
  if (output.device.isTerminal) {
    writeOutHeld(output);
  }
}

// After a failed write nothing more goes to the device; the caller sees `failed` and ends.
void writeOutHeld(HeldOutput& output) {
  if (output.bytesHeld == 0) {
    return;
  }
  if (!output.failed &&
      !output.device.write(output.device.context, output.held, output.bytesHeld)) {
    output.failed = true;
  }
  output.bytesGiven = 0;
  output.bytesHeld = 0;
}
