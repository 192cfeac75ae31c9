// Compiled by the tests, never linked: a numbered text is checked when it is made, so the text
// that a macro names here compiles only where it has one slot and fits the writer's room.
#include <cstddef>
#include <string_view>

#include "texts.h"

// A slot, then dashes.
struct LongForm {
  char bytes[300];
};

constexpr LongForm longForm() {
  LongForm form{};
  form.bytes[0] = '%';
  form.bytes[1] = 'd';
  for (std::size_t i = 2; i < sizeof form.bytes; ++i) {
    form.bytes[i] = '-';
  }
  return form;
}

constexpr LongForm dashes = longForm();
constexpr std::string_view longest{dashes.bytes, LongestNumberedText};
constexpr std::string_view tooLong{dashes.bytes, LongestNumberedText + 1};

#if defined(WITHOUT_SLOT)
constexpr NumberedText checked{"trial\n", "trial\n"};
#elif defined(WITHOUT_SLOT_IN_UTF8)
constexpr NumberedText checked{"%d trial\n", "trial\n"};
#elif defined(TWO_SLOTS)
constexpr NumberedText checked{"%d of %d\n", "%d of %d\n"};
#elif defined(TOO_LONG)
constexpr NumberedText checked{tooLong, tooLong};
#else
constexpr NumberedText checked{"\n%d\x89\xF1\x96\xDA:\n", "\n%d回目:\n"};
constexpr NumberedText checkedLongest{longest, longest};
#endif
