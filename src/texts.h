#pragma once

#include <cstddef>
#include <string_view>

// The language of the help, the version and the messages; the dialogue's texts are Japanese in
// every one.
enum class Language { english, japanese };

// The locale's variables, each empty where unset.
struct LocaleVariables {
  std::string_view all;       // LC_ALL
  std::string_view messages;  // LC_MESSAGES
  std::string_view ctype;     // LC_CTYPE
  std::string_view lang;      // LANG
};

// The language a user reads, as POSIX orders the variables: the first set of LC_ALL, LC_MESSAGES
// and LANG names the language, the first set of LC_ALL, LC_CTYPE and LANG the encoding. Japanese
// where they name Japanese and UTF-8; a Japanese locale in another encoding gets English, which
// its terminal shows right.
Language languageOfLocale(const LocaleVariables& locale);

// Named in the compile error of a text written in one language alone.
void englishFormMissing();
void japaneseFormMissing();

// One text of the help, the version or the messages, in both languages; it cannot be written
// without both.
struct Wording {
  consteval Wording(std::string_view english, std::string_view japanese)
      : english(english), japanese(japanese) {
    if (english.empty()) {
      englishFormMissing();
    }
    if (japanese.empty()) {
      japaneseFormMissing();
    }
  }
  Wording(std::string_view japaneseFormMissing) = delete;

  std::string_view english;
  std::string_view japanese;

  constexpr std::string_view in(Language language) const {
    return language == Language::japanese ? japanese : english;
  }
};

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
extern const Wording helpUsage;
extern const Wording helpAbout;
extern const Wording helpAfterOptions;
extern const Wording version;

// A line of the period table: the size (its "%d"), then the period.
extern const NumberedText periodTableSize;

// A line of the cycle lengths: the length, then how many cycles have it, and the line's end.
extern const NumberedText cycleLength;
extern const NumberedText cycleCount;

// Standard error: every line begins with the program's name; a refusal of the command line says
// where help is, as GNU's tools do.
inline constexpr std::string_view programPrefix = "deal-under: ";
inline constexpr Wording tryHelp{"Try 'deal-under --help' for more information.",
                                 "詳しくは 'deal-under --help' を実行してください。"};

// Why a command line was refused: the words around what they quote (an argument as it was
// written, an option's name), in order: parts[0], the first quoted, parts[1], the second, and so
// on; a language puts them where its word order needs them.
struct Quote {
  std::string_view parts[4];

  constexpr bool empty() const {
    return parts[0].empty() && parts[1].empty() && parts[2].empty() && parts[3].empty();
  }
};

struct RefusalWords {
  consteval RefusalWords(Quote english, Quote japanese) : english(english), japanese(japanese) {
    if (english.empty()) {
      englishFormMissing();
    }
    if (japanese.empty()) {
      japaneseFormMissing();
    }
  }
  RefusalWords(const char* before, const char* japaneseFormMissing) = delete;

  Quote english;
  Quote japanese;

  constexpr const Quote& in(Language language) const {
    return language == Language::japanese ? japanese : english;
  }
};

inline constexpr RefusalWords unrecognizedOption{{"unrecognized option '", "'"},
                                                 {"認識できないオプション '", "'"}};
inline constexpr RefusalWords invalidShortOption{{"invalid option -- '", "'"},
                                                 {"無効なオプション -- '", "'"}};
inline constexpr RefusalWords extraOperand{{"extra operand '", "'"}, {"余分な引数 '", "'"}};
inline constexpr RefusalWords missingOperand{{"missing number of trials N after '", "'"},
                                             {"'", "' の後に試行回数 N がありません"}};
inline constexpr RefusalWords invalidCardCount{
    {"invalid number of cards '", "' (from 1 to 100000)"},
    {"カード枚数 '", "' が正しくありません (1 から 100000 まで)"}};
inline constexpr RefusalWords invalidTrialCount{
    {"invalid number of trials '", "' (from 0 to 2147483647)"},
    {"試行回数 '", "' が正しくありません (0 から 2147483647 まで)"}};
inline constexpr RefusalWords optionTakesNoArgument{{"option '--", "' doesn't allow an argument"},
                                                    {"オプション '--", "' は値を取りません"}};
inline constexpr RefusalWords optionNeedsArgument{{"option '--", "' requires an argument"},
                                                  {"オプション '--", "' には値が必要です"}};
inline constexpr RefusalWords invalidDeckSize{
    {"invalid deck size '", "' for --period (from 1 to 2147483647, or a range M-N)"},
    {"--period のカード枚数 '", "' が正しくありません (1 から 2147483647 まで、または範囲 M-N)"}};
inline constexpr RefusalWords invalidCyclesDeckSize{
    {"invalid deck size '", "' for --cycles (from 1 to 2147483647)"},
    {"--cycles のカード枚数 '", "' が正しくありません (1 から 2147483647 まで)"}};
inline constexpr RefusalWords invalidCycleLengthsDeckSize{
    {"invalid deck size '", "' for --cycle-lengths (from 1 to 2147483647)"},
    {"--cycle-lengths のカード枚数 '", "' が正しくありません (1 から 2147483647 まで)"}};
// An abbreviation that two options begin with, as written, then the two: "option '--cycle' is
// ambiguous; possibilities: '--cycles' '--cycle-lengths'", as GNU's getopt_long says it.
inline constexpr RefusalWords ambiguousOption{
    {"option '", "' is ambiguous; possibilities: '--", "' '--", "'"},
    {"オプション '", "' は曖昧です。候補: '--", "' '--", "'"}};
inline constexpr RefusalWords invalidTrialsAfter{
    {"invalid number of trials '", "' for --after (decimal digits, any number of them)"},
    {"--after の試行回数 '", "' が正しくありません (10 進の数字、桁数は自由)"}};
inline constexpr RefusalWords invalidDeckAfterSize{
    {"invalid deck size '", "' for --after (from 1 to 2147483647)"},
    {"--after のカード枚数 '", "' が正しくありません (1 から 2147483647 まで)"}};
// "--after K" without its M, naming the option as written and its number: "missing deck size
// after '--after 10'".
inline constexpr RefusalWords missingDeckAfterSize{{"missing deck size after '", " ", "'"},
                                                   {"'", " ", "' の後にカード枚数がありません"}};
inline constexpr RefusalWords reversedRange{
    {"reversed range '", "' for --period (the smaller size comes first)"},
    {"--period の範囲 '", "' が逆です (小さい方を先に書いてください)"}};
// Two runs asked for at once, each named as it was written: "cannot combine --period and
// --cycles", "cannot combine --cycles and operands '5' '2'".
inline constexpr RefusalWords cannotCombine{{"cannot combine ", " and ", ""},
                                            {"", " と ", " は同時に指定できません"}};
inline constexpr RefusalWords cannotCombineWithOperands{
    {"cannot combine ", " and operands '", "' '", "'"},
    {"", " と引数 '", "' '", "' は同時に指定できません"}};

// Long work's progress line: the parts done, of how many, the share of the work done (in
// percent), the parts done a second and the time left, between these words.
struct ProgressWords {
  std::string_view parts[6];
};

struct ProgressUnit {
  ProgressWords english;
  ProgressWords japanese;

  constexpr const ProgressWords& in(Language language) const {
    return language == Language::japanese ? japanese : english;
  }
};

inline constexpr ProgressUnit sizesDone{{"", " of ", " sizes (", "%), ", " a second, ", " left"},
                                        {"", "/", " サイズ (", "%)、毎秒 ", "、残り ", ""}};
inline constexpr ProgressUnit trialsDone{{"", " of ", " trials (", "%), ", " a second, ", " left"},
                                         {"", "/", " 回 (", "%)、毎秒 ", "、残り ", ""}};
inline constexpr ProgressUnit positionsDone{
    {"", " of ", " positions (", "%), ", " a second, ", " left"},
    {"", "/", " 位置 (", "%)、毎秒 ", "、残り ", ""}};

// What a failure exit says failed; the system's words for why follow.
inline constexpr Wording cannotWrite{"cannot write standard output", "標準出力に書き込めません"};
inline constexpr Wording cannotRead{"cannot read standard input", "標準入力を読み込めません"};
inline constexpr Wording cannotClose{"cannot close standard output", "標準出力を閉じられません"};
inline constexpr Wording cannotReserveStack{
    "cannot raise the stack limit to the 1 MB the deck needs",
    "カードの山に必要な 1 MB までスタックの上限を引き上げられません"};
inline constexpr Wording noMemoryForTheWalk{
    "cannot allocate the 1.2 MB of memory that the walk round the cycles needs",
    "サイクルをたどるのに必要な 1.2 MB のメモリを確保できません"};
// The large forms' decks and marks are allocated for their size; the manual says how much each
// needs.
inline constexpr Wording noMemoryForDeck{"not enough memory for that many cards",
                                         "その枚数に必要なメモリを確保できません"};
inline constexpr Wording noRoomForStack{
    "no room in the address space for the 1 MB of stack the deck needs",
    "アドレス空間に、カードの山に必要な 1 MB のスタックの余地がありません"};

}  // namespace texts
