#pragma once

#include <cstddef>
#include <string_view>

// A fixed text of the program, in the Shift_JIS bytes it is held in and in the form shown where
// UTF-8 is read. Plain ASCII texts are the same in both.
struct Text {
  std::string_view shiftJis;
  std::string_view utf8;
};

// The longest text that has a number filled in: it is filled in on the stack.
inline constexpr std::size_t LongestNumberedText = 256;

// Where a text refused below was made, the compiler stops here: this is no constant expression.
inline void numberedTextNeedsOneSlotAndAtMost256Bytes() {}

// A text with one slot, "%d", where a number goes, in each form. Only the compiler makes one, so
// that a text without its slot, with two, or too long to fill in never reaches the writer.
struct NumberedText : Text {
  consteval NumberedText(std::string_view shiftJisForm, std::string_view utf8Form)
      : Text{shiftJisForm, utf8Form} {
    if (!fillable(shiftJisForm) || !fillable(utf8Form)) {
      numberedTextNeedsOneSlotAndAtMost256Bytes();
    }
  }

  static consteval bool fillable(std::string_view form) {
    const std::size_t slot = form.find("%d");
    return form.size() <= LongestNumberedText && slot != std::string_view::npos &&
           form.find("%d", slot + 2) == std::string_view::npos;
  }
};

// Every text the program writes, each named for its use, so that a change of wording touches
// this unit alone. (The help lines of each option stand with the option, in options.cpp.)
namespace texts {

// The dialogue's, in the order they appear.
extern const Text banner;
extern const Text cardCountPrompt;
extern const Text trialCountPrompt;
extern const Text startingDeckHeader;
extern const NumberedText trialHeader;  // "%d" stands for the trial number, counted from 1
extern const Text lineEnd;
extern const Text notANumberNotice;
extern const Text tooManyCardsNotice;
extern const Text* const dialogue[8];

// The help, around its usage of the operands and its list of options, and the version.
extern const Text helpUsage;
extern const Text helpAbout;
extern const Text helpAfterOptions;
extern const Text version;

// A line of the period table: the size (its "%d"), then the period.
extern const NumberedText periodTableSize;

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
// Two runs asked for at once, each named as it was written: "cannot combine --period and
// --cycles", "cannot combine --cycles and operands '5' '2'".
inline constexpr std::string_view cannotCombine = "cannot combine ";
inline constexpr std::string_view combinedWith = " and ";
inline constexpr RefusalWords operandPair{"operands '", "' '"};
inline constexpr std::string_view operandPairEnd = "'";

// What a failure exit says failed; the system's words for why follow.
inline constexpr std::string_view cannotWrite = "cannot write standard output";
inline constexpr std::string_view cannotRead = "cannot read standard input";
inline constexpr std::string_view cannotClose = "cannot close standard output";
inline constexpr std::string_view cannotReserveStack =
    "cannot raise the stack limit to the 1 MB the deck needs";
inline constexpr std::string_view noRoomForStack =
    "no room in the address space for the 1 MB of stack the deck needs";

}  // namespace texts
