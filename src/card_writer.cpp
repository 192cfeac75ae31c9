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

// One run of fields, so that a card's digits may be read on into the next card's field.
struct CardTable {
  char fields[TableCards * CardWidth];  // card k from (k - 1) * CardWidth on
};

constexpr CardTable formatTable() {
  CardTable table{};
  for (std::int32_t card = 1; card <= TableCards; ++card) {
    std::int32_t rest = card;
    for (std::size_t i = CardWidth; i-- > 0;) {
      table.fields[(card - 1) * CardWidth + i] =
          rest > 0 || i == CardWidth - 1 ? static_cast<char>('0' + rest % 10) : ' ';
      rest /= 10;
    }
  }
  return table;
}

constexpr CardTable cardTable = formatTable();

const char* fieldOf(std::int32_t card) {
  return cardTable.fields + (card - 1) * CardWidth;
}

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

// Any card in plain decimal, after a space when `spaced`.
void holdPlainCard(HeldOutput& output, std::int32_t card, bool spaced) {
  char digits[1 + DecimalCapacity];
  char* const end = digits + sizeof digits;
  char* start = formatDecimal(card, end);
  if (spaced) {
    *--start = ' ';
  }
  hold(output, {start, static_cast<std::size_t>(end - start)});
}

// A space and a card of up to five digits.
constexpr std::size_t SpacedCardWidth = 1 + CardWidth;

// A card below 10,000 has a space before its digits in its field: the two are copied together,
// five bytes at once whatever the card's length (reading on into the next card's field), and the
// space and the digits kept.
void writeSpacedCard(HeldOutput& output, std::int32_t card) {
  char* const room = roomFor(output, SpacedCardWidth);
  if (card < 1 || card > LargestNarrowCard || room == nullptr) {
    holdPlainCard(output, card, true);
    return;
  }
  if (card < TableCards) {
    const std::size_t digits = 1 + (card >= 10) + (card >= 100) + (card >= 1000);
    std::memcpy(room, fieldOf(card) + CardWidth - 1 - digits, CardWidth);
    commit(output, 1 + digits);
    return;
  }
  room[0] = ' ';
  formatNarrowCard(static_cast<std::uint32_t>(card), room + 1);
  commit(output, SpacedCardWidth);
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
      std::memcpy(field, fieldOf(card), CardWidth);
    } else {
      formatNarrowCard(static_cast<std::uint32_t>(card), field);
    }
    commit(output, CardWidth);
  }
}

// The text is filled in on the stack, which holds the longest that the compiler lets be made,
// and held as one piece: a trial header comes with every deck.
void writeText(HeldOutput& output, const NumberedText& text, std::int32_t number) {
  const std::string_view form = formOf(output, text);
  const std::size_t slot = form.find("%d");
  const std::string_view rest = {form.data() + slot + 2, form.size() - slot - 2};
  char filled[DecimalCapacity + LongestNumberedText];
  char* const digitsEnd = filled + DecimalCapacity + slot;
  char* const start = formatDecimal(number, digitsEnd) - slot;
  std::memcpy(start, form.data(), slot);
  std::memcpy(digitsEnd, rest.data(), rest.size());
  hold(output, {start, static_cast<std::size_t>(digitsEnd - start) + rest.size()});
}

void writePlainCards(HeldOutput& output, const std::int32_t* cards, std::int32_t count,
                     bool beginsLine) {
  std::int32_t i = 0;
  if (beginsLine && count > 0) {
    holdPlainCard(output, cards[0], false);
    i = 1;
  }
  for (; i < count; ++i) {
    writeSpacedCard(output, cards[i]);
  }
}
