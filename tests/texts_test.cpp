/*
 * Checks languageOfLocale against a table of locale settings, each row giving the four variables
 * and the language they must yield. A set LC_ALL decides both parts, so "C" or "POSIX" there makes
 * English whatever else is set. Japanese needs "ja" before any territory and a UTF-8 encoding in
 * either spelling.
 */
#include "texts.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the variables as the environment would hold them, and the language
// expected from them.
struct LocaleCase {
  LocaleVariables variables;  // LC_ALL, LC_MESSAGES, LC_CTYPE and LANG, "" where unset
  Language language;
};

// The language comes from LC_ALL, LC_MESSAGES or LANG, the encoding from LC_ALL, LC_CTYPE or
// LANG, each from the first set.
TEST(LanguageOfLocale, IsJapaneseWhereTheDecidingVariablesNameJapaneseAndUtf8) {
  using enum Language;
  // In {"", "ja_JP", "C.UTF-8", ""}, LC_MESSAGES gives Japanese and LC_CTYPE gives UTF-8, so the
  // result is Japanese although neither names both. In {"", "", "ja_JP.eucJP", "ja_JP.UTF-8"},
  // LC_CTYPE's eucJP outranks LANG's UTF-8, so the result is English.
  const LocaleCase cases[] = {
      {{"", "", "", ""}, english},
      {{"", "", "", "ja_JP.UTF-8"}, japanese},
      {{"", "", "", "ja_JP.utf8"}, japanese},
      {{"", "", "", "ja.UTF-8"}, japanese},
      {{"", "", "", "ja_JP.UTF-8@cjknarrow"}, japanese},
      {{"", "ja_JP.UTF-8", "", ""}, english},
      {{"", "ja_JP.UTF-8", "", "C"}, english},
      {{"", "C", "", "ja_JP.UTF-8"}, english},
      {{"C", "", "", "ja_JP.UTF-8"}, english},
      {{"POSIX", "ja_JP.UTF-8", "", "ja_JP.UTF-8"}, english},
      {{"ja_JP.UTF-8", "C", "", "C"}, japanese},
      {{"", "", "", "C"}, english},
      {{"", "", "", "C.UTF-8"}, english},
      {{"", "", "", "en_US.UTF-8"}, english},
      {{"", "", "", "ja_JP.eucJP"}, english},
      {{"", "", "", "ja_JP.SJIS"}, english},
      {{"", "", "", "ja_JP"}, english},
      {{"", "", "", "ja"}, english},
      {{"", "", "", "jam.UTF-8"}, english},
      {{"", "", "", "ja_JP.UTF-16"}, english},
      {{"", "", "", "ja_JP.@UTF-8"}, english},
      {{"", "", "ja_JP.eucJP", "ja_JP.UTF-8"}, english},
      {{"", "", "C", "ja_JP.UTF-8"}, english},
      {{"", "", "ja_JP.UTF-8", "ja_JP.eucJP"}, japanese},
      {{"", "ja_JP", "C.UTF-8", ""}, japanese},
      {{"", "ja_JP.UTF-8", "en_US.UTF-8", "C"}, japanese},
      {{"ja_JP.UTF-8", "C", "C", "C"}, japanese},
      {{"C.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"}, english},
  };
  for (const LocaleCase& c : cases) {
    const LocaleVariables& v = c.variables;
    // Printing every variable lets a failing row be found in the table.
    EXPECT_EQ(languageOfLocale(v), c.language)
        << "LC_ALL=" << v.all << " LC_MESSAGES=" << v.messages << " LC_CTYPE=" << v.ctype
        << " LANG=" << v.lang;
  }
}

}  // namespace
