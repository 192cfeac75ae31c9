#include "devices.h"

OutputForm outputForm(Writing writing, bool linuxTextAsked, Place place, Language language,
                      const SystemText& system) {
  const bool terminal = place != Place::fileOrPipe;
  if (writing == Writing::dialogue) {
    // A terminal shows the dialogue the same whichever form a file would get.
    const bool utf8 = terminal ? place == Place::utf8Terminal : linuxTextAsked;
    return {terminal, utf8 ? Encoding::utf8 : Encoding::shiftJis, terminal || !linuxTextAsked};
  }
  // The rest are lines as the system's own text files end them, whatever --utf8 asked of the
  // dialogue. In English the records, the help and the version are plain ASCII, the same in
  // either encoding, and a message quotes the command line in the UTF-8 it was read in.
  Encoding encoding = place == Place::utf8Terminal ? Encoding::utf8 : Encoding::shiftJis;
  if (language == Language::english && writing == Writing::message) {
    encoding = Encoding::utf8;
  }
  // Records carry no words, so they are the same in every language.
  const bool words = writing == Writing::about || writing == Writing::message;
  if (words && language == Language::japanese && place != Place::utf8Terminal) {
    const bool shiftJis = place == Place::shiftJisTerminal || system.japaneseInShiftJis;
    encoding = shiftJis ? Encoding::shiftJisFromUtf8 : Encoding::utf8;
  }
  return {terminal, encoding, system.crLfLineEnds};
}

OutputDevice outputDevice(const RawOutput& raw, const OutputForm& form) {
  // Only a system that asks for Shift_JIS somewhere gives a converting write.
  const bool converts = form.encoding == Encoding::shiftJisFromUtf8 && raw.writeAsShiftJis;
  return {
      .write = converts ? raw.writeAsShiftJis : raw.write,
      .context = raw.context,
      .isTerminal = form.terminal,
      .readsUtf8 = form.encoding != Encoding::shiftJis,
      .crLfLineEnds = form.crLfLineEnds,
  };
}
