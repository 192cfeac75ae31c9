#pragma once

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The program's texts as a file receives them: Shift_JIS, every line ending in CR LF. Spelled
// out byte by byte here, so that tests do not take them from the program they check.
inline const std::string banner = "Ctrl+C\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\r\n";
inline const std::string askM = "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x81\x46m = ";
inline const std::string askN = "\x8E\x8E\x8D\x73\x89\xF1\x90\x94\x81\x46n = ";
inline const std::string before = "\x8E\x8E\x8D\x73\x91\x4F\x81\x46\r\n";
inline const std::string notANumber =
    "\x90\x94\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\r\n";
inline const std::string tooMany =
    "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x82\xCD"
    "100000"
    "\x88\xC8\x89\xBA\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\r\n";
inline std::string trial(int k) {
  return "\r\n" + std::to_string(k) + "\x89\xF1\x96\xDA:\r\n";
}
// The starting deck 1..m as it is written: each card as "%5d" makes it, so that cards of five
// digits touch and card 100000 takes six characters.
inline std::string startingDeckAsWritten(int m) {
  std::string cards;
  for (int card = 1; card <= m; ++card) {
    char field[12];
    std::snprintf(field, sizeof field, "%5d", card);
    cards += field;
  }
  return cards;
}

// What follows the last answer when the input ends: a fresh run that gets no answer.
inline const std::string ending = "\r\n" + banner + askM + "\r\n";

// The run of five cards and two trials, up to its last deck.
inline const std::string fiveCardsTwoTrialsDealt =
    banner + askM + askN + before + "    1    2    3    4    5" + trial(1) +
    "    2    4    5    3    1" + trial(2) + "    4    3    1    5    2";

// `text` converted by the C library's own tables, not by the program under test, from the
// encoding `from` to `to`; nothing where the library has no such tables (as the cross libraries
// that qemu-user runs a cross-build's tests on) or `text` is not in `from`.
inline std::optional<std::string> convertedByTheCLibrary(const char* to, const char* from,
                                                         std::string_view text) {
  const iconv_t convert = iconv_open(to, from);
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
  }
  std::string in(text);
  std::string out(4 * in.size(), '\0');
  char* inNext = in.data();
  char* outNext = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const bool whole =
      iconv(convert, &inNext, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(convert);
  if (!whole) {
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  return out;
}

// The periods of the first ten deck sizes, in lines as Linux ends them.
inline const std::string oneToTen = "1 1\n2 2\n3 3\n4 2\n5 5\n6 6\n7 5\n8 4\n9 6\n10 6\n";

// Every line feed of `lines` preceded by a carriage return, as the dialogue's files and a
// terminal's output receive them.
inline std::string withCrLf(std::string_view lines) {
  std::string translated;
  for (const char c : lines) {
    if (c == '\n') {
      translated += '\r';
    }
    translated += c;
  }
  return translated;
}

// What a file asked for Linux text receives instead of `written`: each of the texts above in
// UTF-8, spelled out here as the README shows them, and every line ending in LF.
inline std::string asLinuxText(std::string_view written) {
  const std::pair<std::string, std::string_view> forms[] = {
      {banner, "Ctrl+Cで終了します\n"},
      {askM, "カード枚数：m = "},
      {askN, "試行回数：n = "},
      {before, "試行前：\n"},
      {notANumber, "数値を入力してください\n"},
      {tooMany, "カード枚数は100000以下にしてください\n"},
      {"\x89\xF1\x96\xDA:\r\n", "回目:\n"},  // a trial's header, after its number
      {"\r\n", "\n"},
  };
  std::string text;
  for (std::size_t at = 0; at < written.size();) {
    const auto* form = std::find_if(std::begin(forms), std::end(forms), [&](const auto& f) {
      return written.substr(at).starts_with(f.first);
    });
    if (form == std::end(forms)) {
      text += written[at++];
    } else {
      text += form->second;
      at += form->first.size();
    }
  }
  return text;
}
