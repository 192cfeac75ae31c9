#pragma once

#include <cstdint>
#include <string_view>

#include "devices.h"
#include "held_output.h"
#include "texts.h"

// What the command line asks the program to do.
enum class Action {
  dialogue,
  help,
  version,
  periods,
  cycles,
  cycleLengths,
  experiment,
  deckAfter,
  refuse
};

// Why the command line was refused: the words, and the arguments or options' names they quote.
struct Refusal {
  const texts::RefusalWords* words;
  std::string_view quoted[3];  // what the words quote, in their order; the rest empty
};

struct Options {
  Action action;
  bool linuxText;  // --utf8: the dialogue goes into a file or pipe as Linux tools read text
  // The deck sizes whose periods are written, from the first to the last, and whether each line
  // names its size (the range form of --period).
  std::int32_t firstDeck;
  std::int32_t lastDeck;
  bool withSizes;
  std::int32_t cyclesDeck;        // the deck size whose cycles are written
  std::int32_t cycleLengthsDeck;  // the deck size whose cycle lengths are written
  // The option that asked for the periods, the cycles or their lengths, as it was written, and the
  // first that asked for another after it: the two are named when the command line is refused for
  // it.
  std::string_view askedBy;
  std::string_view alsoAskedBy;
  // The experiment's number of cards and of trials, given on the command line as "M N"; the
  // number of cards is also that of the deck asked for as "--after K M".
  std::int32_t cardCount;
  std::int32_t trialCount;
  std::string_view trialsAfter;  // K of "--after K M": decimal digits, as many as were written
  Refusal refusal;               // why, when the action is to refuse
};

// Reads the command line (arguments[0] is the program's name) as GNU's getopt_long would for
// this program: options in any order before "--", a long option's value after '=' or as the
// next argument, a long option abbreviated to any beginning of its name. As GNU's tools do, it
// answers help and the version, and refuses an unknown option or a value an option cannot take,
// as soon as it meets them, so of these the first wins and nothing after it is looked at. The
// arguments that are not options are read once all options are: two of them ask for the
// experiment, any other number of them is refused, save the one that --after takes as its deck's
// size. The periods, the cycles, their lengths, the deck after K trials and the experiment are
// each a whole run: two of them asked for at once are refused, once every option is read, so that
// help and the version win wherever they stand.
Options readOptions(int count, const char* const* arguments);

// The help, its list of options written from the options themselves.
void writeHelp(HeldOutput& output, Language language);
