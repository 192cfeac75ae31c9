// A text of the messages in English alone must not build.
#include "texts.h"

constexpr Wording englishAlone{"cannot reach the deck", ""};
