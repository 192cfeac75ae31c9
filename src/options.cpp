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
      "to its starting order (M from 1 to 100000), then\n"
      "exit; for a range M-N, every deck size from M to N,\n"
      "one line each: the size, a space and its period",
      "M 枚の山が元の順に戻るまでの試行回数を表示して\n"
      "終了する (M は 1 から 100000)。範囲 M-N なら、\n"
      "M から N までの各枚数について 1 行ずつ、枚数、\n"
      "空白、その周期を表示する"},
     askForPeriods},
    {"cycles",
     0,
     "",
     "M",
     {"print the cycles of the trial on M cards (M from 1\n"
      "to 100000), one line each: the positions, from 1 at\n"
      "the top, that a card passes through, trial after\n"
      "trial; then exit",
      "M 枚での試行の巡回を表示して終了する (M は 1 から\n"
      "100000)。1 行に 1 つずつ、1 枚のカードが試行ごとに\n"
      "通る位置を、一番上を 1 として書く"},
     askForCycles},
};

constexpr bool firstLettersDiffer() {
  for (auto one = std::begin(Table); one != std::end(Table); ++one) {
    for (auto other = one + 1; other != std::end(Table); ++other) {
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

const Option* findLongOption(std::string_view name) {
  const auto found = std::find_if(std::begin(Table), std::end(Table), [name](const Option& option) {
    return !name.empty() && option.name.starts_with(name);
  });
  return found == std::end(Table) ? nullptr : found;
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

// "M" or "M-N" with 1 <= M <= N <= DeckCapacity.
void askForPeriods(Options& options, std::string_view value) {
  const std::size_t dash = value.find('-');
  const bool range = dash != std::string_view::npos;
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!readDeckSize(before(value, dash), first) ||
      (range && !readDeckSize(after(value, dash + 1), last))) {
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

// "M" alone: the cycles of one deck at a time.
void askForCycles(Options& options, std::string_view value) {
  std::int32_t size = 0;
  if (!readDeckSize(value, size)) {
    refuse(options, texts::invalidCyclesDeckSize, value);
    return;
  }
  options.action = Action::cycles;
  options.cyclesDeck = size;
}

// "--name", "--name=value" or "--name" followed by its value. Returns how many of the arguments
// after this one it took as its value.
int readLongOption(Options& options, std::string_view argument, int following,
                   const char* const* next) {
  const std::string_view written = after(argument, 2);
  const std::size_t equals = written.find('=');
  const Option* option = findLongOption(before(written, equals));
  const bool takesValue = option != nullptr && !option->argument.empty();
  if (option == nullptr) {
    refuse(options, texts::unrecognizedOption, argument);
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

// The periods and the cycles are each a whole run: the option that asks for one is kept, and the
// first after it that asks for the other too, to be refused once every option is read.
void noteAsking(Options& options, Action askedBefore, std::string_view writtenAs) {
  if (askedBefore == Action::dialogue) {
    options.askedBy = writtenAs;
  } else if (options.alsoAskedBy.empty()) {
    options.alsoAskedBy = writtenAs;
  }
}

bool stillReading(const Options& options) {
  return options.action == Action::dialogue || options.action == Action::periods ||
         options.action == Action::cycles;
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
    "  または: deal-under M N    M 枚のカードを N 回配り、1 行に 1 山ずつ書いて終了\n"
    "                            (M は 1 から 100000、N は 0 から 2147483647)\n"};

// "M N" asks for the experiment: M cards, N trials. The periods and the cycles take no operand,
// and two of the three asked for at once are refused, naming both.
void readOperands(Options& options, const Operands& operands) {
  const bool optionAsked = options.action == Action::periods || options.action == Action::cycles;
  if (!options.alsoAskedBy.empty()) {
    options.action = Action::refuse;
    options.refusal = {&texts::cannotCombine, {options.askedBy, options.alsoAskedBy}};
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
  Options options{Action::dialogue, false, 0, 0, false, 0, {}, {}, 0, 0, {}};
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
    if (options.action != asked &&
        (options.action == Action::periods || options.action == Action::cycles)) {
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

constexpr bool namesFitTheirColumn() {
  for (const Option& option : Table) {
    std::size_t length = 0;
    forEachName(option, [&length](std::string_view piece) { length += piece.size(); });
    if (length >= NamesColumn) {
      return false;
    }
  }
  return true;
}

// At least one space stands between an option's names and its help.
static_assert(namesFitTheirColumn(), "an option's names are too long for the help's column");

void writeOptionHelp(HeldOutput& output, const Option& option, Language language) {
  std::size_t length = 0;
  forEachName(option, [&](std::string_view piece) {
    hold(output, piece);
    length += piece.size();
  });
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
