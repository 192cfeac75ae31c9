// libFuzzer target: arbitrary bytes as the dialogue's input, at a console or into a file.
// The dialogue must end when its input ends, and every deck it prints must hold each card from
// 1 to m exactly once. Alongside, a trial on a deck of guard values must leave every slot past
// m alone, and each deal kernel must leave the deck as the plain one does.
//
// Input layout: byte 0 chooses the device (bit 0: console, bit 1: UTF-8 screen, bit 2: the
// last read fails, bit 3: the user interrupts the program when it asks for more after the
// last piece, instead of the input ending), byte 1 the size of each device read (0 for 512),
// the rest is typed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "card_writer.h"
#include "deal_kernels.h"
#include "deck.h"
#include "dialogue.h"
#include "held_output.h"
#include "helpers.h"
#include "memory_devices.h"
#include "number_reader.h"
#include "texts.h"

namespace {

// Output is cut off here, as by a full disk, which also bounds the work one input can ask for.
constexpr std::size_t OutputRoom = 64 * 1024;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// A text as it reaches the device: in the screen's form, each line ending in CR LF.
std::string delivered(std::string_view form) {
  std::string bytes;
  for (char byte : form) {
    if (byte == '\n') {
      bytes += '\r';
    }
    bytes += byte;
  }
  return bytes;
}

// The cards of one printed deck: five characters each, six for card 100000.
std::vector<std::int32_t> cardsOf(std::string_view line) {
  std::vector<std::int32_t> cards;
  while (!line.empty()) {
    require(line.size() >= 5);
    std::size_t width = 5;
    if (line.substr(0, 5) == "10000" && line.size() > 5 && line[5] == '0') {
      width = 6;
    }
    std::int32_t card = 0;
    for (char c : line.substr(0, width)) {
      require(c == ' ' || (c >= '0' && c <= '9'));
      card = c == ' ' ? card : card * 10 + (c - '0');
    }
    cards.push_back(card);
    line.remove_prefix(width);
  }
  return cards;
}

void checkDecks(const std::string& output, bool utf8) {
  const auto form = [utf8](const Text& text) { return utf8 ? text.utf8 : text.shiftJis; };
  const std::string startingHeader = delivered(form(texts::startingDeckHeader));
  const std::string_view trialHeader = form(texts::trialHeader);
  const std::string trialHeaderEnd = delivered(trialHeader.substr(trialHeader.find("%d") + 2));
  std::size_t m = 0;
  for (std::size_t at = 0;;) {
    const std::size_t starting = output.find(startingHeader, at);
    const std::size_t trial = output.find(trialHeaderEnd, at);
    if (starting == std::string::npos && trial == std::string::npos) {
      return;
    }
    const bool isStart = starting < trial;
    const std::size_t deck =
        isStart ? starting + startingHeader.size() : trial + trialHeaderEnd.size();
    const std::size_t lineEnd = output.find("\r\n", deck);
    if (lineEnd == std::string::npos) {
      return;  // cut off by the full device
    }
    std::vector<std::int32_t> cards =
        cardsOf(std::string_view(output).substr(deck, lineEnd - deck));
    if (isStart) {
      m = cards.size();
    } else {
      require(cards.size() == m);
      std::sort(cards.begin(), cards.end());
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
      require(cards[i] == static_cast<std::int32_t>(i + 1));
    }
    at = lineEnd;
  }
}

void fuzzDialogue(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t device = data[0];
  const std::size_t readSize = data[1] == 0 ? InputReadSize : data[1];
  const Destination destination = (device & 1) == 0   ? Destination::file
                                  : (device & 2) == 0 ? Destination::shiftJisTerminal
                                                      : Destination::utf8Terminal;
  MemoryInput typed;
  typed.failsAtEnd = (device & 4) != 0;
  for (std::size_t at = 2; at < size; at += readSize) {
    typed.reads.emplace_back(reinterpret_cast<const char*>(data) + at,
                             std::min(readSize, size - at));
  }
  InterruptFlag interrupt{0};
  if ((device & 8) != 0) {
    typed.interrupt = &interrupt;
    typed.interruptedRead = typed.reads.size();
  }
  MemoryOutput shown;
  shown.room = OutputRoom;
  HeldOutput output = openHeldOutput(deviceFor(shown, destination));
  TypedInput input = openTypedInput(deviceFor(typed), &output);

  const int status = runDialogue(input, output, interrupt);

  // Only a failed write, the end of the input or the interrupt ends the dialogue; all of the
  // input is read unless a Ctrl+Z or the interrupt ended it early.
  if (output.failed || interrupted(interrupt)) {
    require(status == 1);
  } else {
    require(input.ended && status == (input.failed ? 1 : 0));
    const bool ctrlZ = std::find(data + 2, data + size, 0x1A) != data + size;
    require(ctrlZ || typed.reads.empty());
  }
  checkDecks(shown.delivered(), destination == Destination::utf8Terminal);
}

// A stray write lands near the deck's end; this many slots are watched.
constexpr std::int32_t WatchedSlots = 1024;

// Cards 1 to m, guards in the slots after them.
void layOut(Deck& deck, std::int32_t m) {
  layOutCards(deck.cards, WatchedSlots, m);
}

// The trial keeps every card once and leaves every slot past m alone, and each block deal the
// machine runs leaves the same slots as the plain one.
void fuzzTrial(const std::uint8_t* data, std::size_t size) {
  const std::int32_t m = size > 3 ? (data[2] | data[3] << 8) % 700 - 4 : 0;
  static Deck deck;
  layOut(deck, m);
  runTrial(deck, m, noInterrupt);
  std::vector<std::int32_t> cards(deck.cards, deck.cards + std::max(m, 0));
  std::sort(cards.begin(), cards.end());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    require(cards[i] == static_cast<std::int32_t>(i + 1));
  }
  require(guardsIntact(deck.cards, m, WatchedSlots));

  static Deck plain;
  layOut(plain, m);
  dealStepsWith(DealKernel::plain, plain.cards, m, 1, m);
  for (DealKernel kernel :
       {DealKernel::avx2Steps, DealKernel::avx512Steps, DealKernel::avx2, DealKernel::avx512}) {
    if (machineRuns(kernel)) {
      layOut(deck, m);
      dealStepsWith(kernel, deck.cards, m, 1, m);
      require(std::equal(deck.cards, deck.cards + WatchedSlots, plain.cards));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  fuzzDialogue(data, size);
  fuzzTrial(data, size);
  return 0;
}
