#include "console.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
constexpr char CtrlZ = '\x1A';
constexpr int EndOfInput = -1;

// Lines end in CR LF, as text-mode output does on Windows, so a file written here reads the
// same as one written there. Cards, the bulk of the output, never come here; what does is a text
// or a number, mostly a few bytes long, for which a plain loop costs less than searching.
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
// hands over the buffer as it stands; the hold still counts them as they were given.
void append(ConsoleOutput& output, const char* bytes, std::size_t count) {
  char* const end = output.held + output.heldLength;
  if (output.device.crLfLineEnds) {
    output.heldLength += translateLineEnds(bytes, count, end);
  } else {
    std::memcpy(end, bytes, count);
    output.heldLength += count;
  }
  output.heldCount += count;
}

// After a failed write nothing more goes to the device; the dialogue sees `failed` and ends.
void deliver(ConsoleOutput& output) {
  if (output.heldLength == 0) {
    return;
  }
  if (!output.failed &&
      !output.device.write(output.device.context, output.held, output.heldLength)) {
    output.failed = true;
  }
  output.heldCount = 0;
  output.heldLength = 0;
}

// Into a file or pipe bytes leave only when the next one does not fit, so nothing arrives
// before the 512 bytes are full: a reader at the far end of a pipe sees no prompt until 512
// bytes have gathered, and a piece may end anywhere, even inside a character.
void holdForFile(ConsoleOutput& output, const char* bytes, std::size_t count) {
  while (count > 0) {
    if (output.heldCount == output.capacity) {
      deliver(output);
    }
    const std::size_t piece = std::min(output.capacity - output.heldCount, count);
    append(output, bytes, piece);
    bytes += piece;
    count -= piece;
  }
}

// At a console a piece that does not fit sends what is gathered first, so every device write
// ends between two pieces and never inside a character. No piece is larger than the buffer.
void gather(ConsoleOutput& output, const char* bytes, std::size_t count) {
  if (count > output.capacity - output.heldCount) {
    deliver(output);
  }
  append(output, bytes, count);
}

void hold(ConsoleOutput& output, const char* bytes, std::size_t count) {
  if (output.device.isConsole) {
    gather(output, bytes, count);
  } else {
    holdForFile(output, bytes, count);
  }
}

void hold(ConsoleOutput& output, std::string_view bytes) {
  hold(output, bytes.data(), bytes.size());
}

std::string_view shownForm(const ConsoleOutput& output, const Text& text) {
  return output.device.readsUtf8 ? text.utf8 : text.shiftJis;
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Room for any 32-bit number: a sign and ten digits.
constexpr std::size_t DecimalCapacity = 11;

// Every text of the program with a number in it is shorter than this.
constexpr std::size_t ShortText = 64;

// Writes the decimal digits of number backwards, ending just before `end`; returns the first.
char* formatDecimal(std::int32_t number, char* end) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(number);
  if (number < 0) {
    magnitude = 0u - magnitude;
  }
  while (magnitude >= 100) {
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * (magnitude % 100), 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    end -= 2;
    std::memcpy(end, DigitPairs + 2 * magnitude, 2);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  if (number < 0) {
    *--end = '-';
  }
  return end;
}

// Cards 1 to this one as "%5d" writes them, worked out by the compiler: a deck's cards are its
// numbers, written over and over, and copying five bytes costs less than working out digits.
// Larger decks spend their time dealing. The table is read-only data (50 KB) of which a run
// touches only what its deck needs, so no run uses more memory than the plain version's.
constexpr std::size_t CardWidth = 5;
constexpr std::int32_t LargestNarrowCard = 99999;
constexpr std::int32_t TableCards = 10000;

struct CardTable {
  char fields[TableCards][CardWidth];  // card k at k - 1
};

constexpr CardTable formatTable() {
  CardTable table{};
  for (std::int32_t card = 1; card <= TableCards; ++card) {
    std::int32_t rest = card;
    for (std::size_t i = CardWidth; i-- > 0;) {
      table.fields[card - 1][i] =
          rest > 0 || i == CardWidth - 1 ? static_cast<char>('0' + rest % 10) : ' ';
      rest /= 10;
    }
  }
  return table;
}

constexpr CardTable cardTable = formatTable();

// A card of five digits or fewer in its five-character field. The digit groups are worked out
// side by side rather than one division after another, and leading zeros become the padding.
void formatNarrowCard(std::uint32_t card, char* field) {
  const std::uint32_t hundreds = card / 100;
  const std::uint32_t top = card / 10000;
  field[0] = static_cast<char>('0' + top);
  std::memcpy(field + 1, DigitPairs + 2 * (hundreds - 100 * top), 2);
  std::memcpy(field + 3, DigitPairs + 2 * (card - 100 * hundreds), 2);
  for (std::size_t i = 0; i < CardWidth - 1 && field[i] == '0'; ++i) {
    field[i] = ' ';
  }
}

// A number in the way of any text: right-aligned in at least `width` characters.
void holdNumber(ConsoleOutput& output, std::int32_t number, std::size_t width) {
  char digits[DecimalCapacity];
  char* end = digits + DecimalCapacity;
  char* start = formatDecimal(number, end);
  if (end - start < static_cast<std::ptrdiff_t>(width)) {
    char* padded = end - width;
    std::memset(padded, ' ', static_cast<std::size_t>(start - padded));
    start = padded;
  }
  hold(output, start, static_cast<std::size_t>(end - start));
}

// One read from the device. Carriage returns vanish wherever they stand, and a Ctrl+Z ends
// the input for good: what came before it is kept, it and the rest of that read are not.
void refill(ConsoleInput& input) {
  input.next = 0;
  input.end = 0;
  while (input.end == 0 && !input.ended) {
    if (input.shownBeforeWaiting != nullptr) {
      showGathered(*input.shownBeforeWaiting);
    }
    const std::ptrdiff_t got =
        input.device.read(input.device.context, input.buffer, ConsoleBufferSize);
    if (got <= 0) {
      input.ended = true;
      input.failed = got < 0;
      return;
    }
    for (std::ptrdiff_t i = 0; i < got; ++i) {
      const char byte = input.buffer[i];
      if (byte == CtrlZ) {
        input.ended = true;
        break;
      }
      if (byte != CarriageReturn) {
        input.buffer[input.end++] = byte;
      }
    }
  }
}

int peekByte(ConsoleInput& input) {
  if (input.next == input.end) {
    refill(input);
    if (input.next == input.end) {
      return EndOfInput;
    }
  }
  return static_cast<unsigned char>(input.buffer[input.next]);
}

// Only ASCII white space: no locale is consulted, so a full-width space is not skipped.
bool isSpace(int byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool isDigit(int byte) {
  return byte >= '0' && byte <= '9';
}

}  // namespace

ConsoleOutput openOutput(OutputDevice device) {
  ConsoleOutput output;
  output.device = device;
  output.heldCount = 0;
  output.heldLength = 0;
  output.capacity = device.isConsole ? GatherCapacity : ConsoleBufferSize;
  output.failed = false;
  return output;
}

ConsoleInput openInput(InputDevice device, ConsoleOutput* shownBeforeWaiting) {
  ConsoleInput input;
  input.device = device;
  input.shownBeforeWaiting = shownBeforeWaiting;
  input.next = 0;
  input.end = 0;
  input.ended = false;
  input.failed = false;
  return input;
}

void writeText(ConsoleOutput& output, const Text& text) {
  hold(output, shownForm(output, text));
}

void writeText(ConsoleOutput& output, const Text& text, std::int32_t number) {
  const std::string_view form = shownForm(output, text);
  const std::size_t slot = form.find("%d");
  const std::size_t afterSlot = slot + 2;
  if (form.size() > ShortText) {
    hold(output, form.data(), slot);
    holdNumber(output, number, 0);
    hold(output, form.data() + afterSlot, form.size() - afterSlot);
    return;
  }
  // A short one is filled in here and held as one piece: a trial header comes with every deck.
  char filled[ShortText + DecimalCapacity];
  char* const digitsEnd = filled + DecimalCapacity + slot;
  char* const start = formatDecimal(number, digitsEnd) - slot;
  std::memcpy(start, form.data(), slot);
  std::memcpy(digitsEnd, form.data() + afterSlot, form.size() - afterSlot);
  hold(output, start, static_cast<std::size_t>(digitsEnd - start) + form.size() - afterSlot);
}

void writeCard(ConsoleOutput& output, std::int32_t card) {
  writeCards(output, &card, 1);
}

void writeCards(ConsoleOutput& output, const std::int32_t* cards, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    // A deck's cards go straight into the buffer where they fit: copied from the table, or
    // worked out at a deck too large for it. Any other card takes the way every text takes.
    const std::int32_t card = cards[i];
    if (card < 1 || card > LargestNarrowCard || output.capacity - output.heldCount < CardWidth) {
      holdNumber(output, card, CardWidth);
      continue;
    }
    char* const field = output.held + output.heldLength;
    if (card <= TableCards) {
      std::memcpy(field, cardTable.fields[card - 1], CardWidth);
    } else {
      formatNarrowCard(static_cast<std::uint32_t>(card), field);
    }
    output.heldLength += CardWidth;
    output.heldCount += CardWidth;
  }
}

void showGathered(ConsoleOutput& output) {
  if (output.device.isConsole) {
    deliver(output);
  }
}

void writeOutHeld(ConsoleOutput& output) {
  deliver(output);
}

ReadResult readNumber(ConsoleInput& input, std::int32_t& target) {
  int byte = peekByte(input);
  while (isSpace(byte)) {
    ++input.next;
    byte = peekByte(input);
  }
  // A sign is taken even when no digit follows it; it is not given back.
  const bool negative = byte == '-';
  if (byte == '+' || byte == '-') {
    ++input.next;
    byte = peekByte(input);
  }
  if (byte == EndOfInput) {
    return ReadResult::endOfInput;
  }
  if (!isDigit(byte)) {
    return ReadResult::notANumber;
  }
  // Any number of digits, reduced modulo 2^32 as they come.
  std::uint32_t value = 0;
  do {
    value = value * 10 + static_cast<std::uint32_t>(byte - '0');
    ++input.next;
    byte = peekByte(input);
  } while (isDigit(byte));
  target = static_cast<std::int32_t>(negative ? 0u - value : value);
  return ReadResult::number;
}

void dropLine(ConsoleInput& input) {
  int byte = peekByte(input);
  while (byte != EndOfInput) {
    ++input.next;
    if (byte == LineFeed) {
      return;
    }
    byte = peekByte(input);
  }
}
