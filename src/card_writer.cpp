#include "card_writer.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Room for any 32-bit number: a sign and ten digits.
constexpr std::size_t DecimalCapacity = 11;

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

// Any card in the way of any text: right-aligned in at least five characters.
void holdWideCard(HeldOutput& output, std::int32_t card) {
  char digits[DecimalCapacity];
  char* const end = digits + DecimalCapacity;
  char* start = formatDecimal(card, end);
  if (end - start < static_cast<std::ptrdiff_t>(CardWidth)) {
    char* const padded = end - CardWidth;
    std::memset(padded, ' ', static_cast<std::size_t>(start - padded));
    start = padded;
  }
  hold(output, {start, static_cast<std::size_t>(end - start)});
}

}  // namespace

void writeCard(HeldOutput& output, std::int32_t card) {
  writeCards(output, &card, 1);
}

void writeCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) {
    // A deck's cards go straight into the hold where they fit: copied from the table, or
    // worked out at a deck too large for it. Any other card, and one at the hold's edge, is
    // held as any text is.
    const std::int32_t card = cards[i];
    char* const field = roomFor(output, CardWidth);
    if (card < 1 || card > LargestNarrowCard || field == nullptr) {
      holdWideCard(output, card);
      continue;
    }
    if (card <= TableCards) {
      std::memcpy(field, cardTable.fields[card - 1], CardWidth);
    } else {
      formatNarrowCard(static_cast<std::uint32_t>(card), field);
    }
    commit(output, CardWidth);
  }
}

// Each number goes straight into the hold where it fits, as a deck's cards do: a line of cycles
// holds as many numbers as the deck has cards. It is moved there in a fixed number of bytes, more
// than it needs, which the compiler does in two moves rather than a call.
void writeSpacedNumbers(HeldOutput& output, const std::int32_t* numbers, std::int32_t count) {
  constexpr std::size_t Spaced = 1 + DecimalCapacity;
  char spaced[2 * Spaced] = {};
  char* const end = spaced + Spaced;
  for (std::int32_t i = 0; i < count; ++i) {
    char* const start = formatDecimal(numbers[i], end) - 1;
    *start = ' ';
    const auto length = static_cast<std::size_t>(end - start);
    char* const room = roomFor(output, Spaced);
    if (room == nullptr) {
      hold(output, {start, length});
      continue;
    }
    std::memcpy(room, start, Spaced);
    commit(output, length);
  }
}

// The text is filled in on the stack, as long as it is, and held as one piece: a trial header
// comes with every deck.
void writeText(HeldOutput& output, const Text& text, std::int32_t number) {
  constexpr std::size_t LongestText = 256;
  const std::string_view form = formOf(output, text);
  const std::size_t slot = form.find("%d");
  const std::string_view rest = {form.data() + slot + 2, form.size() - slot - 2};
  char filled[DecimalCapacity + LongestText];
  if (form.size() > LongestText) {
    hold(output, {form.data(), slot});
    char* const end = filled + DecimalCapacity;
    const char* const start = formatDecimal(number, end);
    hold(output, {start, static_cast<std::size_t>(end - start)});
    hold(output, rest);
    return;
  }
  char* const digitsEnd = filled + DecimalCapacity + slot;
  char* const start = formatDecimal(number, digitsEnd) - slot;
  std::memcpy(start, form.data(), slot);
  std::memcpy(digitsEnd, rest.data(), rest.size());
  hold(output, {start, static_cast<std::size_t>(digitsEnd - start) + rest.size()});
}
