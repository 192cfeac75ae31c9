/*
 * Holds the program's fixed words and picks the language of its messages from the locale. Each
 * dialogue text carries two spellings, an escaped byte form and a UTF-8 form, and all of them are
 * gathered in `dialogue`. The help and version texts pair English with Japanese as a Wording, and
 * the number formats are spelled the same in both. languageOfLocale picks Japanese only where the
 * messages locale is Japanese and the character locale names UTF-8; any other setting gets
 * English.
 */
#include "texts.h"

#include <algorithm>

#include "deck.h"

// The stack failures name the stack the deck needs.
static_assert(DeckStackBytes == 1024 * 1024, "cannotReserveStack and noRoomForStack say 1 MB");

namespace texts {

const Text banner{
    "Ctrl+C\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n",
    "Ctrl+Cで終了します\n",
};
const Text cardCountPrompt{
    "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x81\x46"
    "m = ",
    "カード枚数：m = ",
};
const Text trialCountPrompt{
    "\x8E\x8E\x8D\x73\x89\xF1\x90\x94\x81\x46"
    "n = ",
    "試行回数：n = ",
};
const Text startingDeckHeader{
    "\x8E\x8E\x8D\x73\x91\x4F\x81\x46\n",
    "試行前：\n",
};
const NumberedText trialHeader{
    "\n%d\x89\xF1\x96\xDA:\n",
    "\n%d回目:\n",
};
const Text lineEnd{"\n", "\n"};
const Text notANumberNotice{
    "\x90\x94\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
    "数値を入力してください\n",
};
// The limit is written out in both forms here and again in the English help's list of meanings, so
// changing the number means changing all three.
const Text tooManyCardsNotice{
    "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x82\xCD"
    "100000"
    "\x88\xC8\x89\xBA\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
    "カード枚数は100000以下にしてください\n",
};

// The help's list of meanings follows this order, leaving out lineEnd, so an entry moved or added
// here needs the same change there. The count of 8 is part of the type, so adding a text changes
// it too.
const Text* const dialogue[8] = {
    &banner,      &cardCountPrompt, &trialCountPrompt, &startingDeckHeader,
    &trialHeader, &lineEnd,         &notANumberNotice, &tooManyCardsNotice,
};

namespace {

// Plain ASCII, so that they read the same everywhere. The usage of the experiment's form follows
// the first line, from options.cpp, where its operands are read.
constexpr std::string_view HelpUsage = "Usage: deal-under [OPTION]...\n";

constexpr std::string_view HelpAbout =
    "Deals a deck of m cards face down, one card onto the table and the next under\n"
    "the deck, for n trials, printing the deck after each; it asks for m and n.\n"
    "\n"
    "Options:\n";

constexpr std::string_view HelpAfterOptions =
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
    "Work that takes longer than a second shows its progress on standard error\n"
    "while you watch it at a terminal; the line is erased when the work ends.\n"
    "\n"
    "Exit status:\n"
    "  0  the input ended, or all that was asked for was written\n"
    "  1  a read or a write failed\n"
    "  2  the command line was refused\n"
    "Interrupted (Ctrl+C), the program writes out what it holds, then ends as the\n"
    "interrupt ends a program: by its signal, or on Windows STATUS_CONTROL_C_EXIT.\n"
    "\n"
    "Full documentation: man deal-under (deal-under.html beside deal-under.exe).\n";

constexpr std::string_view HelpUsageJapanese = "使い方: deal-under [オプション]...\n";

constexpr std::string_view HelpAboutJapanese =
    "伏せた m 枚のカードの山から、1 枚を場に置き、次の 1 枚を山の下に回すことを\n"
    "繰り返す試行を n 回行い、試行ごとに山を表示します。m と n は対話で尋ねます。\n"
    "\n"
    "オプション:\n";

constexpr std::string_view HelpAfterOptionsJapanese =
    "\n"
    "終了するには、Ctrl+C を押すか、入力を終えてください (Linux では空の行で\n"
    "Ctrl+D、Windows では Ctrl+Z のあと Enter)。どちらの場合も、それまでの出力は\n"
    "書き出されます。\n"
    "\n"
    "端末やコンソールには、その端末の文字コードで表示します。ファイルやパイプへは\n"
    "Shift_JIS と CR LF の行末で書き、512 バイトたまるか入力が終わるまでためます。\n"
    "Linux のツールで読む記録には、次のように実行してください:\n"
    "  deal-under --utf8 > out.txt\n"
    "1 秒より長くかかる処理は、端末で見ている間、標準エラー出力に進み具合を表示し、\n"
    "終わると消します。\n"
    "\n"
    "終了ステータス:\n"
    "  0  入力が終わった、または求められたものをすべて書いた\n"
    "  1  読み込みか書き込みに失敗した\n"
    "  2  コマンドラインを受け付けなかった\n"
    "Ctrl+C で中断すると、ためている出力を書き出してから、そのシグナルで終了します\n"
    "(Windows では STATUS_CONTROL_C_EXIT で終了します)。\n"
    "\n"
    "詳しい説明: man deal-under (Windows では隣の deal-under.ja.html)\n";

// DEAL_UNDER_VERSION must expand to a string literal: it is joined to the literals around it at
// compile time, and without it the file does not compile.
constexpr std::string_view VersionLines =
    "deal-under " DEAL_UNDER_VERSION
    "\n"
    "Copyright (C) 2026 the deal-under authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view VersionLinesJapanese =
    "deal-under " DEAL_UNDER_VERSION
    "\n"
    "Copyright (C) 2026 the deal-under authors.\n"
    "ライセンス MIT: <https://opensource.org/licenses/MIT>\n"
    "これはフリーソフトウェアです: 自由に変更し、再配布できます。\n"
    "法律で許される限りにおいて、無保証です。\n";

}  // namespace

const Wording helpUsage{HelpUsage, HelpUsageJapanese};
const Wording helpAbout{HelpAbout, HelpAboutJapanese};
const Wording helpAfterOptions{HelpAfterOptions, HelpAfterOptionsJapanese};
const Wording version{VersionLines, VersionLinesJapanese};

// These three build the shell forms' lines: a size and then its period, or a cycle length and then
// its count, which ends the line. Digits, spaces and line feeds are ASCII, so both languages share
// one spelling.
const NumberedText periodTableSize{"%d ", "%d "};
const NumberedText cycleLength{"%d ", "%d "};
const NumberedText cycleCount{"%d\n", "%d\n"};

}  // namespace texts

namespace {

// "utf8", "UTF-8" and their like, as glibc spells the codeset in any case and with or without
// the dash.
bool namesUtf8(std::string_view codeset) {
  // Four letters are enough to hold "utf8", and a fifth letter that is not a dash proves a
  // different name. The copy therefore stops before it would overrun: "UTF-8" becomes "utf8" and
  // matches, while "utf-16" fails at its fifth letter, the 6.
  char letters[4];
  std::size_t count = 0;
  for (char c : codeset) {
    if (c == '-') {
      continue;
    }
    if (count == sizeof letters) {
      return false;
    }
    // Only A to Z are folded to lower case; every other byte is compared as it is.
    letters[count++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::string_view(letters, count) == "utf8";
}

}  // namespace

// A locale is language[_territory][.codeset][@modifier]. One without a codeset takes the
// language's default, which for ja_JP is EUC-JP.
Language languageOfLocale(const LocaleVariables& locale) {
  // Each lookup takes the first non-empty value of all, then the category's own, then lang, the
  // order in which POSIX ranks LC_ALL, LC_* and LANG.
  const auto firstSet = [](std::string_view first, std::string_view second,
                           std::string_view third) {
    return !first.empty() ? first : !second.empty() ? second : third;
  };
  const std::string_view messages = firstSet(locale.all, locale.messages, locale.lang);
  const std::string_view ctype = firstSet(locale.all, locale.ctype, locale.lang);
  // The language is the messages value up to its first _, . or @. "ja_JP.UTF-8" gives "ja", and a
  // bare "ja" gives itself, since find_first_of's npos is cut down to the size.
  const std::size_t languageEnd = std::min(messages.find_first_of("_.@"), messages.size());
  const std::size_t dot = ctype.find('.');
  // The two values may come from different variables. LC_MESSAGES=ja_JP with LC_CTYPE=en_US.UTF-8
  // gives Japanese, while LANG=ja_JP alone gives English because it has no dot.
  if (std::string_view(messages.data(), languageEnd) != "ja" || dot == std::string_view::npos) {
    return Language::english;
  }
  // The codeset runs from after the dot to the next @ or the end, so "ja_JP.UTF-8@cjk" gives
  // "UTF-8".
  const std::size_t codesetEnd = std::min(ctype.find('@', dot), ctype.size());
  const std::string_view codeset(ctype.data() + dot + 1, codesetEnd - dot - 1);
  return namesUtf8(codeset) ? Language::japanese : Language::english;
}
