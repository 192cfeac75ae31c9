/*
 * Writes the program's failure and refusal messages to standard error, each as a list of pieces
 * written in turn through a device made for messages in the reader's language.
 */
#include "report.h"

#include <initializer_list>

#include "texts.h"

namespace {

// Each piece as it is, and a line feed as standard error's form ends a line. If even this write
// fails, nothing is left to tell.
void writeLines(Language language, std::initializer_list<std::string_view> pieces) {
  const RawOutput raw = standardError();
  const OutputDevice errors =
      outputDevice(raw, outputForm(Writing::message, false, raw.place, language,
                                   {SystemEndsLinesInCrLf, SystemJapaneseInShiftJis}));
  for (std::string_view piece : pieces) {
    // Only a piece that is exactly "\n" becomes CR LF, so each line end must be passed as a piece
    // of its own.
    if (piece == "\n" && errors.crLfLineEnds) {
      piece = "\r\n";
    }
    // Empty pieces are skipped, and the first failed write drops the rest.
    if (!piece.empty() && !errors.write(errors.context, piece.data(), piece.size())) {
      return;
    }
  }
}

}  // namespace

void reportFailure(const Wording& what, SystemError error, Language language) {
  char cause[256];
  // An error code of 0 means there is no system cause, so the length stays 0 and the ": " is left
  // out.
  const std::size_t length =
      error.code != 0 ? describeSystemError(error, language, cause, sizeof cause) : 0;
  const std::string_view causeFollows = length > 0 ? ": " : "";
  writeLines(language, {texts::programPrefix, what.in(language), causeFollows,
                        std::string_view(cause, length), "\n"});
}

void reportRefusal(const Refusal& refusal, Language language) {
  const texts::Quote& words = refusal.words->in(language);
  const std::string_view* quoted = refusal.quoted;
  writeLines(language,
             {texts::programPrefix, words.parts[0], quoted[0], words.parts[1], quoted[1],
              words.parts[2], quoted[2], words.parts[3], "\n", texts::tryHelp.in(language), "\n"});
}
