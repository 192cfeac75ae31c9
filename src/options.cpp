#include "options.h"

#include <algorithm>
#include <iterator>

#include "deck.h"

namespace {

enum class Name { help, version, utf8, period };

struct LongOption {
  std::string_view name;
  Name named;
  bool takesValue;
};

constexpr LongOption LongOptions[] = {
    {"help", Name::help, false},
    {"version", Name::version, false},
    {"utf8", Name::utf8, false},
    {"period", Name::period, true},
};

constexpr bool firstLettersDiffer() {
  for (auto one = std::begin(LongOptions); one != std::end(LongOptions); ++one) {
    for (auto other = one + 1; other != std::end(LongOptions); ++other) {
      if (one->name[0] == other->name[0]) {
        return false;
      }
    }
  }
  return true;
}

// Then any beginning of a name abbreviates exactly one option, and GNU's check for ambiguous
// abbreviations is not needed.
static_assert(firstLettersDiffer(), "two long options begin alike: refuse ambiguous abbreviations");

// Parts of an argument. (std::string_view::substr would do, but for the exception it is
// declared to throw, which brings the whole C++ library into a program that needs none of it.)
std::string_view before(std::string_view text, std::size_t end) {
  return {text.data(), std::min(end, text.size())};
}

std::string_view after(std::string_view text, std::size_t start) {
  start = std::min(start, text.size());
  return {text.data() + start, text.size() - start};
}

const LongOption* findLongOption(std::string_view name) {
  const auto found = std::find_if(
      std::begin(LongOptions), std::end(LongOptions),
      [name](const LongOption& option) { return !name.empty() && option.name.starts_with(name); });
  return found == std::end(LongOptions) ? nullptr : found;
}

void refuse(Options& options, std::string_view before, std::string_view argument,
            std::string_view after) {
  options.action = Action::refuse;
  options.refusal = {before, argument, after};
}

// A deck size in decimal digits and nothing else, within what the deck holds.
bool readDeckSize(std::string_view digits, std::int32_t& size) {
  if (digits.empty()) {
    return false;
  }
  size = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') {
      return false;
    }
    size = size * 10 + (digit - '0');
    if (size > DeckCapacity) {
      return false;
    }
  }
  return size >= 1;
}

static_assert(DeckCapacity == 100000, "the refusal of --period names the largest deck");

// "M" or "M-N" with 1 <= M <= N <= DeckCapacity.
void readPeriods(Options& options, std::string_view value) {
  const std::size_t dash = value.find('-');
  const bool range = dash != std::string_view::npos;
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!readDeckSize(before(value, dash), first) ||
      (range && !readDeckSize(after(value, dash + 1), last)) || (range && last < first)) {
    refuse(options, "invalid deck size '", value,
           "' for --period (from 1 to 100000, or a range M-N)");
    return;
  }
  options.action = Action::periods;
  options.firstDeck = first;
  options.lastDeck = range ? last : first;
  options.withSizes = range;
}

void take(Options& options, Name named, std::string_view value) {
  switch (named) {
    case Name::help:
      options.action = Action::help;
      break;
    case Name::version:
      options.action = Action::version;
      break;
    case Name::utf8:
      options.fileText = FileText::utf8Lf;
      break;
    case Name::period:
      readPeriods(options, value);
      break;
  }
}

// "--name", "--name=value" or "--name" followed by its value. Returns how many of the arguments
// after this one it took as its value.
int readLongOption(Options& options, std::string_view argument, int following,
                   const char* const* next) {
  const std::string_view written = after(argument, 2);
  const std::size_t equals = written.find('=');
  const LongOption* option = findLongOption(before(written, equals));
  if (option == nullptr) {
    refuse(options, "unrecognized option '", argument, "'");
    return 0;
  }
  if (equals != std::string_view::npos) {
    if (!option->takesValue) {
      refuse(options, "option '--", option->name, "' doesn't allow an argument");
      return 0;
    }
    take(options, option->named, after(written, equals + 1));
    return 0;
  }
  if (!option->takesValue) {
    take(options, option->named, {});
    return 0;
  }
  if (following == 0) {
    refuse(options, "option '--", option->name, "' requires an argument");
    return 0;
  }
  take(options, option->named, *next);
  return 1;
}

// "-h", or several short options run together, as GNU takes them.
void readShortOptions(Options& options, std::string_view argument) {
  for (std::size_t i = 1; i < argument.size() && options.action != Action::help; ++i) {
    if (argument[i] != 'h') {
      refuse(options, "invalid option -- '", before(after(argument, i), 1), "'");
      return;
    }
    options.action = Action::help;
  }
}

bool stillReading(const Options& options) {
  return options.action == Action::dialogue || options.action == Action::periods;
}

}  // namespace

Options readOptions(int count, const char* const* arguments) {
  Options options{Action::dialogue, FileText::shiftJisCrLf, 0, 0, false, {}};
  const char* operand = nullptr;  // the first argument that is not an option
  bool optionsEnded = false;
  for (int i = 1; i < count && stillReading(options); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || (argument[0] != '-' && argument != "/?")) {
      operand = operand == nullptr ? arguments[i] : operand;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "/?") {  // how Windows programs are asked for help
      options.action = Action::help;
    } else if (argument.starts_with("--")) {
      i += readLongOption(options, argument, count - 1 - i, arguments + i + 1);
    } else {
      readShortOptions(options, argument);
    }
  }
  if (stillReading(options) && operand != nullptr) {
    refuse(options, "extra operand '", operand, "'");
  }
  return options;
}

namespace {

constexpr std::string_view HelpLines =
    "Usage: deal-under [OPTION]...\n"
    "Deals a deck of m cards face down, one card onto the table and the next under\n"
    "the deck, for n trials, printing the deck after each; it asks for m and n.\n"
    "\n"
    "Options:\n"
    "  -h, --help, /?    show this help and exit\n"
    "      --version     show the version and the licence and exit\n"
    "      --utf8        into a file or pipe, write UTF-8 with LF line ends, as\n"
    "                      Linux tools read text, not Shift_JIS with CR LF\n"
    "      --period M    print how many trials bring a deck of M cards back to its\n"
    "                      starting order (M from 1 to 100000), then exit\n"
    "      --period M-N  the same for every deck size from M to N, one line each:\n"
    "                      the size, a space and its period\n"
    "\n"
    "The dialogue's texts are Japanese. In the order they appear, they mean:\n"
    "  press Ctrl+C to quit\n"
    "  number of cards: m =\n"
    "  number of trials: n =\n"
    "  before the trials: (the starting deck follows)\n"
    "  trial k: (the deck after trial k follows)\n"
    "  please enter a number\n"
    "  at most 100000 cards, please\n"
    "\n"
    "To quit, press Ctrl+C, or end the input: Ctrl+D at an empty line on Linux,\n"
    "Ctrl+Z then Enter on Windows. What is written so far is kept either way.\n"
    "\n"
    "At a terminal or console the texts show in the form it reads. Into a file or\n"
    "pipe they go as Shift_JIS with CR LF line ends, held until 512 bytes have\n"
    "gathered or the input ends. For a record that Linux tools read, run:\n"
    "  deal-under --utf8 > out.txt\n"
    "\n"
    "Exit status:\n"
    "  0  the input ended, or the periods, the help or the version were written\n"
    "  1  a read or a write failed\n"
    "  2  the command line was refused\n"
    "Interrupted (Ctrl+C), the program writes out what it holds, then ends as the\n"
    "interrupt ends a program: by its signal, or on Windows STATUS_CONTROL_C_EXIT.\n"
    "\n"
    "Full documentation: man deal-under (deal-under.html beside deal-under.exe).\n";

constexpr std::string_view VersionLines =
    "deal-under " DEAL_UNDER_VERSION
    "\n"
    "Copyright (C) 2026 the deal-under authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

namespace texts {

const Text help{HelpLines, HelpLines};
const Text version{VersionLines, VersionLines};

}  // namespace texts
