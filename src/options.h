#pragma once

#include <cstdint>
#include <string_view>

#include "devices.h"
#include "held_output.h"
#include "texts.h"

// What the command line asks the program to do.
enum class Action { dialogue, help, version, periods, cycles, experiment, refuse };

// Why the command line was refused: the words, and the argument they quote (or the option's name).
struct Refusal {
  const texts::RefusalWords* words;
  std::string_view argument;
};

struct Options {
  Action action;
  bool linuxText;  // --utf8: the dialogue goes into a file or pipe as Linux tools read text
  // The deck sizes whose periods are written, from the first to the last, and whether each line
  // names its size (the range form of --period); the cycles' deck size is the first.
  std::int32_t firstDeck;
  std::int32_t lastDeck;
  bool withSizes;
  // The experiment's number of cards and of trials, given on the command line as "M N".
  std::int32_t cardCount;
  std::int32_t trialCount;
  Refusal refusal;  // why, when the action is to refuse
};

// Reads the command line (arguments[0] is the program's name) as GNU's getopt_long would for
// this program: options in any order before "--", a long option's value after '=' or as the
// next argument, a long option abbreviated to any beginning of its name. Help and the version
// are answered at once, as GNU's tools do, so nothing after them is looked at. The arguments
// that are not options are read once all options are: two of them ask for the experiment, any
// other number of them is refused.
Options readOptions(int count, const char* const* arguments);

// The help, its list of options written from the options themselves.
void writeHelp(HeldOutput& output, Language language);
