#include "texts.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
  const char* all;  // LC_ALL, LC_MESSAGES and LANG, "" where unset
  const char* messages;
  const char* lang;
  Language language;
};

TEST(LanguageOfLocale, IsJapaneseWhereTheDecidingVariableNamesJapaneseInUtf8) {
  using enum Language;
  const LocaleCase cases[] = {
      {"", "", "", english},
      {"", "", "ja_JP.UTF-8", japanese},
      {"", "", "ja_JP.utf8", japanese},
      {"", "", "ja.UTF-8", japanese},
      {"", "", "ja_JP.UTF-8@cjknarrow", japanese},
      {"", "ja_JP.UTF-8", "", japanese},
      {"", "ja_JP.UTF-8", "C", japanese},
      {"", "C", "ja_JP.UTF-8", english},
      {"C", "", "ja_JP.UTF-8", english},
      {"POSIX", "ja_JP.UTF-8", "ja_JP.UTF-8", english},
      {"ja_JP.UTF-8", "C", "C", japanese},
      {"", "", "C", english},
      {"", "", "C.UTF-8", english},
      {"", "", "en_US.UTF-8", english},
      {"", "", "ja_JP.eucJP", english},
      {"", "", "ja_JP.SJIS", english},
      {"", "", "ja_JP", english},
      {"", "", "ja", english},
      {"", "", "jam.UTF-8", english},
      {"", "", "ja_JP.UTF-16", english},
      {"", "", "ja_JP.@UTF-8", english},
  };
  for (const LocaleCase& c : cases) {
    EXPECT_EQ(languageOfLocale(c.all, c.messages, c.lang), c.language)
        << "LC_ALL=" << c.all << " LC_MESSAGES=" << c.messages << " LANG=" << c.lang;
  }
}

}  // namespace
