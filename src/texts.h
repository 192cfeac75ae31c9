#pragma once

#include <string_view>

// A fixed text of the program, in the Shift_JIS bytes it is held in and in the form shown where
// UTF-8 is read. Plain ASCII texts are the same in both.
struct Text {
  std::string_view shiftJis;
  std::string_view utf8;
};

// Every text the program writes, each named for its use, so that a change of wording touches
// this unit alone. (The help lines of each option stand with the option, in options.cpp.)
namespace texts {

// The dialogue's, in the order they appear.
extern const Text banner;
extern const Text cardCountPrompt;
extern const Text trialCountPrompt;
extern const Text startingDeckHeader;
extern const Text trialHeader;  // "%d" stands for the trial number, counted from 1
extern const Text lineEnd;
extern const Text notANumberNotice;
extern const Text tooManyCardsNotice;
extern const Text* const dialogue[8];

// The help, around its list of options, and the version.
extern const Text helpUsage;
extern const Text helpAfterOptions;
extern const Text version;

// A line of the period table: the size (its "%d"), then the period.
extern const Text periodTableSize;

// Standard error: every line begins with the program's name; a refusal of the command line says
// where help is, as GNU's tools do.
inline constexpr std::string_view programPrefix = "deal-under: ";
inline constexpr std::string_view tryHelp = "Try 'deal-under --help' for more information.";

// Why a command line was refused: the words before and after the argument they quote.
struct RefusalWords {
  std::string_view before;
  std::string_view after;
};
inline constexpr RefusalWords unrecognizedOption{"unrecognized option '", "'"};
inline constexpr RefusalWords invalidShortOption{"invalid option -- '", "'"};
inline constexpr RefusalWords extraOperand{"extra operand '", "'"};
inline constexpr RefusalWords missingOperand{"missing operand after '", "'"};
inline constexpr RefusalWords invalidCardCount{"invalid number of cards '", "' (from 1 to 100000)"};
inline constexpr RefusalWords invalidTrialCount{"invalid number of trials '",
                                                "' (from 0 to 2147483647)"};
inline constexpr RefusalWords optionTakesNoArgument{"option '--", "' doesn't allow an argument"};
inline constexpr RefusalWords optionNeedsArgument{"option '--", "' requires an argument"};
inline constexpr RefusalWords invalidDeckSize{"invalid deck size '",
                                              "' for --period (from 1 to 100000, or a range M-N)"};
inline constexpr RefusalWords invalidCyclesDeckSize{"invalid deck size '",
                                                    "' for --cycles (from 1 to 100000)"};
inline constexpr RefusalWords reversedRange{"reversed range '",
                                            "' for --period (the smaller size comes first)"};

// What a failure exit says failed; the system's words for why follow.
inline constexpr std::string_view cannotWrite = "cannot write standard output";
inline constexpr std::string_view cannotRead = "cannot read standard input";
inline constexpr std::string_view cannotClose = "cannot close standard output";
inline constexpr std::string_view cannotReserveStack =
    "cannot raise the stack limit to the 1 MB the deck needs";
inline constexpr std::string_view noRoomForStack =
    "no room in the address space for the 1 MB of stack the deck needs";

}  // namespace texts
