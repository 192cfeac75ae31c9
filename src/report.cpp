#include "report.h"

#include "texts.h"

namespace {

std::string_view lineEnd() {
  return SystemEndsLinesInCrLf ? "\r\n" : "\n";
}

}  // namespace

void reportFailure(std::string_view what, SystemError error) {
  char cause[256];
  const std::size_t length = error.code != 0 ? describeSystemError(error, cause, sizeof cause) : 0;
  const std::string_view causeFollows = length > 0 ? ": " : "";
  for (std::string_view piece :
       {texts::programPrefix, what, causeFollows, std::string_view(cause, length), lineEnd()}) {
    writeStandardError(piece);
  }
}

void reportRefusal(const Refusal& refusal) {
  writeStandardError(texts::programPrefix);
  for (std::string_view piece : refusal.pieces) {
    writeStandardError(piece);
  }
  for (std::string_view piece : {lineEnd(), texts::tryHelp, lineEnd()}) {
    writeStandardError(piece);
  }
}
