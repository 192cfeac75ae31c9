// A refusal in English alone, written as one was before there were two languages, must not build.
#include "texts.h"

constexpr texts::RefusalWords englishAlone{"no such deck '", "'"};
