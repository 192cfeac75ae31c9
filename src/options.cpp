#include "options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "deck.h"
#include "utf8.h"

namespace {

void askForHelp(Options& options, std::string_view) {
  options.action = Action::help;
}

void askForVersion(Options& options, std::string_view) {
  options.action = Action::version;
}

void askForLinuxText(Options& options, std::string_view) {
  options.linuxText = true;
}

void askForPeriods(Options& options, std::string_view value);
void askForCycles(Options& options, std::string_view value);
void askForCycleLengths(Options& options, std::string_view value);
void askForDeckAfter(Options& options, std::string_view value);

// Each option once: how it is written, what it takes, what --help says of it, what it does.
struct Option {
  std::string_view name;      // the long name, after "--"
  char letter;                // the short name after '-', or 0
  std::string_view alias;     // another whole argument that asks for it, or empty
  std::string_view argument;  // what --help calls its value; empty when it takes none
  Wording help;               // its lines in --help, one '\n' between two
  void (*take)(Options& options, std::string_view value);
};

// How Windows programs are asked for help.
constexpr std::string_view WindowsHelp = "/?";

constexpr Option Table[] = {
    {"help",
     'h',
     WindowsHelp,
     "",
     {"show this help and exit", "このヘルプを表示して終了する"},
     askForHelp},
    {"version",
     0,
     "",
     "",
     {"show the version and the licence and exit", "バージョンとライセンスを表示して終了する"},
     askForVersion},
    {"utf8",
     0,
     "",
     "",
     {"into a file or pipe, write UTF-8 with LF line ends,\n"
      "as Linux tools read text, not Shift_JIS with CR LF",
      "ファイルやパイプへ、Shift_JIS と CR LF ではなく、\n"
      "Linux のツールが読む UTF-8 と LF の行末で書く"},
     askForLinuxText},
    {"period",
     0,
     "",
     "M[-N]",
     {"print how many trials bring a deck of M cards back\n"
      "to its starting order (M from 1 to 2147483647),\n"
      "then exit; for a range M-N, every deck size from M\n"
      "to N, one line each: the size, a space and its period",
      "M 枚の山が元の順に戻るまでの試行回数を表示して\n"
      "終了する (M は 1 から 2147483647)。範囲 M-N なら、\n"
      "M から N までの各枚数について 1 行ずつ、枚数、\n"
      "空白、その周期を表示する"},
     askForPeriods},
    {"cycles",
     0,
     "",
     "M",
     {"print the cycles of the trial on M cards (M from 1\n"
      "to 2147483647), one line each: the positions, from\n"
      "1 at the top, that a card passes through, trial\n"
      "after trial; then exit. Every position is written\n"
      "once: 79 MB at M = 10^7, 22.5 GB at 2147483647",
      "M 枚での試行のサイクルを表示して終了する\n"
      "(M は 1 から 2147483647)。1 行に 1 つずつ、1 枚の\n"
      "カードが試行ごとに通る位置を、一番上を 1 として\n"
      "書く。どの位置も 1 回書くので、M = 10^7 で 79 MB、\n"
      "2147483647 で 22.5 GB になる"},
     askForCycles},
    {"cycle-lengths",
     0,
     "",
     "M",
     {"print how many cycles of each length the trial on M\n"
      "cards has (M from 1 to 2147483647), one line for\n"
      "each length, shortest first: the length, a space\n"
      "and the count; then exit",
      "M 枚での試行のサイクルを長さごとに数えて表示して\n"
      "終了する (M は 1 から 2147483647)。短い順に 1 行に\n"
      "1 つずつ、長さ、空白、その長さのサイクルの数を書く"},
     askForCycleLengths},
    {"after",
     0,
     "",
     "K M",
     {"print the deck of M cards after K trials as one\n"
      "line, the last line of deal-under M K, in O(M)\n"
      "time (K of any length; M from 1 to 2147483647,\n"
      "4 bytes of memory a card); then exit",
      "K 回の試行後の M 枚の山を、配らずに 1 行で表示して\n"
      "終了する。deal-under M K の最後の行と同じ (K は何桁\n"
      "でもよい。M は 1 から 2147483647、1 枚に 4 バイトの\n"
      "メモリを使う)"},
     askForDeckAfter},
};

constexpr bool noThreeBeginAlike() {
  for (const Option& option : Table) {
    const auto alike = std::count_if(std::begin(Table), std::end(Table), [&](const Option& other) {
      return other.name[0] == option.name[0];
    });
    if (alike > 2) {
      return false;
    }
  }
  return true;
}

// Then an abbreviation that fits several options fits two, and their refusal names both.
static_assert(noThreeBeginAlike(), "three long options begin alike: ambiguousOption names two");

// Parts of an argument. (std::string_view::substr would do, but for the exception it is
// declared to throw, which brings the whole C++ library into a program that needs none of it.)
std::string_view before(std::string_view text, std::size_t end) {
  return {text.data(), std::min(end, text.size())};
}

std::string_view after(std::string_view text, std::size_t start) {
  start = std::min(start, text.size());
  return {text.data() + start, text.size() - start};
}

// The option a long name asks for, as GNU's getopt_long finds it: the one of that exact name, or
// else the one that the name begins, if only one does; `other` is then a second that it begins,
// which makes the name ambiguous.
const Option* findLongOption(std::string_view name, const Option*& other) {
  other = nullptr;
  const Option* found = nullptr;
  for (const Option& option : Table) {
    if (option.name == name) {
      other = nullptr;
      return &option;
    }
    if (!name.empty() && option.name.starts_with(name)) {
      (found == nullptr ? found : other) = &option;
    }
  }
  return found;
}

// A whole argument that asks for an option in another system's way.
const Option* findAlias(std::string_view argument) {
  const auto found =
      std::find_if(std::begin(Table), std::end(Table), [argument](const Option& option) {
        return !option.alias.empty() && option.alias == argument;
      });
  return found == std::end(Table) ? nullptr : found;
}

const Option* findShortOption(char letter) {
  const auto found =
      std::find_if(std::begin(Table), std::end(Table),
                   [letter](const Option& option) { return option.letter == letter; });
  return found == std::end(Table) ? nullptr : found;
}

void refuse(Options& options, const texts::RefusalWords& words, std::string_view argument) {
  options.action = Action::refuse;
  options.refusal = {&words, {argument}};
}

// A count in decimal digits after an optional '+', from `least` to `most`, as GNU's tools take
// one: stricter than the dialogue's reader, which also takes a '-' and leading white space and
// wraps a number too large, where a command line that asks for a count out of range is refused.
bool readCount(std::string_view written, std::int32_t least, std::int32_t most,
               std::int32_t& count) {
  const std::string_view digits = written.starts_with('+') ? after(written, 1) : written;
  if (digits.empty()) {
    return false;
  }
  std::int64_t value = 0;
  for (char digit : digits) {
    if (digit < '0' || digit > '9') {
      return false;
    }
    value = value * 10 + (digit - '0');
    if (value > most) {
      return false;
    }
  }
  count = static_cast<std::int32_t>(value);
  return value >= least;
}

// A deck size, within what the deck holds.
bool readDeckSize(std::string_view written, std::int32_t& size) {
  return readCount(written, 1, DeckCapacity, size);
}

static_assert(DeckCapacity == 100000, "the refusals of deck sizes name the largest deck");

// A deck size for the forms that walk the cycles without a deck: any that a count holds.
bool readWalkedDeckSize(std::string_view written, std::int32_t& size) {
  return readCount(written, 1, INT32_MAX, size);
}

// "M" or "M-N" with 1 <= M <= N <= INT32_MAX.
void askForPeriods(Options& options, std::string_view value) {
  const std::size_t dash = value.find('-');
  const bool range = dash != std::string_view::npos;
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!readWalkedDeckSize(before(value, dash), first) ||
      (range && !readWalkedDeckSize(after(value, dash + 1), last))) {
    refuse(options, texts::invalidDeckSize, value);
    return;
  }
  if (range && last < first) {
    refuse(options, texts::reversedRange, value);
    return;
  }
  options.action = Action::periods;
  options.firstDeck = first;
  options.lastDeck = range ? last : first;
  options.withSizes = range;
}

// "M" alone: the cycles of one deck at a time, of any size a 32-bit count holds.
void askForCycles(Options& options, std::string_view value) {
  std::int32_t size = 0;
  if (!readCount(value, 1, INT32_MAX, size)) {
    refuse(options, texts::invalidCyclesDeckSize, value);
    return;
  }
  options.action = Action::cycles;
  options.cyclesDeck = size;
}

// "M" alone, as for the cycles.
void askForCycleLengths(Options& options, std::string_view value) {
  std::int32_t size = 0;
  if (!readWalkedDeckSize(value, size)) {
    refuse(options, texts::invalidCycleLengthsDeckSize, value);
    return;
  }
  options.action = Action::cycleLengths;
  options.cycleLengthsDeck = size;
}

// "K": a number of trials of any length, in decimal digits after an optional '+', as a count is
// written; the deck's size follows as the one operand.
void askForDeckAfter(Options& options, std::string_view value) {
  const std::string_view digits = value.starts_with('+') ? after(value, 1) : value;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    refuse(options, texts::invalidTrialsAfter, value);
    return;
  }
  options.action = Action::deckAfter;
  options.trialsAfter = digits;
}

// "--name", "--name=value" or "--name" followed by its value. Returns how many of the arguments
// after this one it took as its value.
int readLongOption(Options& options, std::string_view argument, int following,
                   const char* const* next) {
  const std::string_view written = after(argument, 2);
  const std::size_t equals = written.find('=');
  const Option* other = nullptr;
  const Option* option = findLongOption(before(written, equals), other);
  const bool takesValue = option != nullptr && !option->argument.empty();
  if (option == nullptr) {
    refuse(options, texts::unrecognizedOption, argument);
  } else if (other != nullptr) {
    options.action = Action::refuse;
    options.refusal = {
        &texts::ambiguousOption,
        {before(argument, equals == std::string_view::npos ? argument.size() : 2 + equals),
         option->name, other->name}};
  } else if (equals != std::string_view::npos) {
    if (takesValue) {
      option->take(options, after(written, equals + 1));
    } else {
      refuse(options, texts::optionTakesNoArgument, option->name);
    }
  } else if (!takesValue) {
    option->take(options, {});
  } else if (following == 0) {
    refuse(options, texts::optionNeedsArgument, option->name);
  } else {
    option->take(options, *next);
    return 1;
  }
  return 0;
}

// The character that `text` begins with: its lead byte and those that continue it, as many as
// the lead asks for. A byte that begins no character stands alone, and so do the letters after it.
std::string_view firstCharacter(std::string_view text) {
  std::size_t length = 1;
  while (length < characterLength(text[0]) && length < text.size() &&
         continuesCharacter(text[length])) {
    ++length;
  }
  return before(text, length);
}

// "-h", or several short options run together, as GNU takes them. An unknown one is quoted as a
// whole UTF-8 character, not as one byte of it that no terminal could show.
void readShortOptions(Options& options, std::string_view argument) {
  for (std::size_t i = 1; i < argument.size() && options.action != Action::help; ++i) {
    const Option* option = findShortOption(argument[i]);
    if (option == nullptr) {
      refuse(options, texts::invalidShortOption, firstCharacter(after(argument, i)));
      return;
    }
    option->take(options, {});
  }
}

// Whether an option asked for a whole run of its own.
bool askedByOption(Action action) {
  return action == Action::periods || action == Action::cycles || action == Action::cycleLengths ||
         action == Action::deckAfter;
}

// The periods, the cycles, their lengths and the deck after K trials are each a whole run: the
// option that asks for one is kept, and the first after it that asks for another too, to be refused
// once every option is read.
void noteAsking(Options& options, Action askedBefore, std::string_view writtenAs) {
  if (askedBefore == Action::dialogue) {
    options.askedBy = writtenAs;
  } else if (options.alsoAskedBy.empty()) {
    options.alsoAskedBy = writtenAs;
  }
}

bool stillReading(const Options& options) {
  return options.action == Action::dialogue || askedByOption(options.action);
}

// The arguments that are not options: as many as a command line's form takes, and one more to
// refuse.
struct Operands {
  const char* given[3];
  int count;
};

void note(Operands& operands, const char* operand) {
  if (operands.count < 3) {
    operands.given[operands.count++] = operand;
  }
}

// The experiment's form of the command line, as the help's usage gives it.
constexpr Wording OperandsUsage{
    "  or:  deal-under M N    deal M cards N times, one deck a line, and exit\n"
    "                         (M from 1 to 100000, N from 0 to 2147483647)\n",
    "または: deal-under M N    M 枚の山で N 回試行し、1 行に 1 山ずつ書いて終了する\n"
    "                          (M は 1 から 100000、N は 0 から 2147483647)\n"};

// "--after K M": M, its one operand, any size a 32-bit count holds.
void readDeckAfterSize(Options& options, const Operands& operands) {
  if (operands.count == 0) {
    options.action = Action::refuse;
    options.refusal = {&texts::missingDeckAfterSize, {options.askedBy, options.trialsAfter}};
  } else if (operands.count > 1) {
    refuse(options, texts::extraOperand, operands.given[1]);
  } else if (!readCount(operands.given[0], 1, INT32_MAX, options.cardCount)) {
    refuse(options, texts::invalidDeckAfterSize, operands.given[0]);
  }
}

// "M N" asks for the experiment: M cards, N trials. The periods and the cycles take no operand,
// --after takes one, and two runs asked for at once are refused, naming both.
void readOperands(Options& options, const Operands& operands) {
  const bool optionAsked = askedByOption(options.action);
  if (!options.alsoAskedBy.empty()) {
    options.action = Action::refuse;
    options.refusal = {&texts::cannotCombine, {options.askedBy, options.alsoAskedBy}};
  } else if (options.action == Action::deckAfter) {
    readDeckAfterSize(options, operands);
  } else if (optionAsked && operands.count == 2) {
    options.action = Action::refuse;
    options.refusal = {&texts::cannotCombineWithOperands,
                       {options.askedBy, operands.given[0], operands.given[1]}};
  } else if (operands.count == 0) {
    return;
  } else if (optionAsked) {
    refuse(options, texts::extraOperand, operands.given[0]);
  } else if (operands.count == 1) {
    refuse(options, texts::missingOperand, operands.given[0]);
  } else if (operands.count > 2) {
    refuse(options, texts::extraOperand, operands.given[2]);
  } else if (!readDeckSize(operands.given[0], options.cardCount)) {
    refuse(options, texts::invalidCardCount, operands.given[0]);
  } else if (!readCount(operands.given[1], 0, INT32_MAX, options.trialCount)) {
    refuse(options, texts::invalidTrialCount, operands.given[1]);
  } else {
    options.action = Action::experiment;
  }
}

}  // namespace

Options readOptions(int count, const char* const* arguments) {
  Options options{Action::dialogue, false, 0, 0, false, 0, 0, {}, {}, 0, 0, {}, {}};
  Operands operands{{}, 0};
  bool optionsEnded = false;
  for (int i = 1; i < count && stillReading(options); ++i) {
    const std::string_view argument = arguments[i];
    const Action asked = options.action;
    const Option* const alias = optionsEnded ? nullptr : findAlias(argument);
    if (optionsEnded || argument.size() < 2 || (argument[0] != '-' && alias == nullptr)) {
      note(operands, arguments[i]);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (alias != nullptr) {
      alias->take(options, {});
    } else if (argument.starts_with("--")) {
      i += readLongOption(options, argument, count - 1 - i, arguments + i + 1);
    } else {
      readShortOptions(options, argument);
    }
    if (options.action != asked && askedByOption(options.action)) {
      noteAsking(options, asked, before(argument, argument.find('=')));
    }
  }
  if (stillReading(options)) {
    readOperands(options, operands);
  }
  return options;
}

namespace {

// An option's first help line follows its names in a column this wide; the rest stand under
// the first, a little further in.
constexpr std::size_t NamesColumn = 22;
constexpr std::string_view FollowingLines = "                        ";

// An option's names as the help writes them, piece by piece, to `add`:
// "  -h, --help, /?" or "      --period M[-N]".
template <typename Add>
constexpr void forEachName(const Option& option, Add add) {
  add(option.letter != 0 ? "  -" : "      ");
  if (option.letter != 0) {
    add({&option.letter, 1});
    add(", ");
  }
  add("--");
  add(option.name);
  if (!option.argument.empty()) {
    add(" ");
    add(option.argument);
  }
  if (!option.alias.empty()) {
    add(", ");
    add(option.alias);
  }
}

// At least one space stands between an option's names and its help; names too long for their
// column stand on a line of their own, and the help begins on the next, in the column, as GNU's
// tools write them.
void writeOptionHelp(HeldOutput& output, const Option& option, Language language) {
  std::size_t length = 0;
  forEachName(option, [&](std::string_view piece) {
    hold(output, piece);
    length += piece.size();
  });
  if (length >= NamesColumn) {
    hold(output, "\n");
    length = 0;
  }
  hold(output, before(FollowingLines, NamesColumn - length));
  std::string_view lines = option.help.in(language);
  for (std::size_t end; (end = lines.find('\n')) != std::string_view::npos;) {
    hold(output, before(lines, end + 1));
    hold(output, FollowingLines);
    lines = after(lines, end + 1);
  }
  hold(output, lines);
  hold(output, "\n");
}

}  // namespace

void writeHelp(HeldOutput& output, Language language) {
  hold(output, texts::helpUsage.in(language));
  hold(output, OperandsUsage.in(language));
  hold(output, texts::helpAbout.in(language));
  for (const Option& option : Table) {
    writeOptionHelp(output, option, language);
  }
  hold(output, texts::helpAfterOptions.in(language));
}
