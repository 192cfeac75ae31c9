#include "devices.h"

OutputDevice outputDevice(const RawOutput& raw, TextForm form, bool systemEndsLinesInCrLf) {
  const bool screen = raw.place != Place::fileOrPipe;
  const bool nativeLineEnds = form == TextForm::nativeLines;
  return {
      .write = raw.write,
      .context = raw.context,
      .isTerminal = screen,
      .readsUtf8 = screen ? raw.place == Place::utf8Screen : form == TextForm::linuxText,
      .crLfLineEnds = nativeLineEnds ? systemEndsLinesInCrLf : screen || form == TextForm::dialogue,
  };
}
