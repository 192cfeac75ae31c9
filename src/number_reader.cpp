#include "number_reader.h"

namespace {

constexpr char LineFeed = '\n';
constexpr char CarriageReturn = '\r';
constexpr char CtrlZ = '\x1A';
constexpr int EndOfInput = -1;

// One read from the device. Carriage returns vanish wherever they stand, and a Ctrl+Z ends
// the input for good: what came before it is kept, it and the rest of that read are not.
void refill(TypedInput& input) {
  input.next = 0;
  input.end = 0;
  while (input.end == 0 && !input.ended) {
    // Nobody is told what to answer once the question could not be shown, so nothing is read.
    if (input.shownBeforeWaiting != nullptr) {
      showGathered(*input.shownBeforeWaiting);
      if (input.shownBeforeWaiting->failed) {
        input.ended = true;
        return;
      }
    }
    const std::ptrdiff_t got = input.device.read(input.device.context, input.buffer, InputReadSize);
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

int peekByte(TypedInput& input) {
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

TypedInput openTypedInput(InputDevice device, HeldOutput* shownBeforeWaiting) {
  TypedInput input;
  input.device = device;
  input.shownBeforeWaiting = shownBeforeWaiting;
  input.next = 0;
  input.end = 0;
  input.ended = false;
  input.failed = false;
  return input;
}

// The rules in order: white space across any number of lines, one sign, the digits.
ReadResult readNumber(TypedInput& input, std::int32_t& target) {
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

void dropLine(TypedInput& input) {
  int byte = peekByte(input);
  while (byte != EndOfInput) {
    ++input.next;
    if (byte == LineFeed) {
      return;
    }
    byte = peekByte(input);
  }
}
