#pragma once

#include <cstddef>

#include "texts.h"

// Where output goes: standard output in the program, memory in tests and benchmarks.
struct OutputDevice {
  // Writes every byte, finishing partial writes, or returns false.
  bool (*write)(void* context, const char* bytes, std::size_t count);
  void* context;
  // Someone is watching: what is gathered is shown before the program waits or computes at
  // length, and handed over in large whole pieces.
  bool isTerminal;
  // Texts go out in UTF-8 rather than in their Shift_JIS bytes.
  bool readsUtf8;
  // Each line feed goes out as CR LF.
  bool crLfLineEnds;
};

// Where input comes from: standard input in the program, memory in tests.
struct InputDevice {
  // Returns the number of bytes read (at most capacity), 0 at end of input, -1 on failure.
  std::ptrdiff_t (*read)(void* context, char* bytes, std::size_t capacity);
  void* context;
};

// What standard output is, as far as the form of its text goes: a file or pipe, or a terminal that
// shows UTF-8 (a Linux terminal, a Windows console written in wide characters) or Shift_JIS (a
// Japanese Windows console).
enum class Place { fileOrPipe, utf8Terminal, shiftJisTerminal };

// What is written: the dialogue, a record of the shell's forms (the periods, the cycles, the
// experiment's decks), the help or the version, or a message on standard error.
enum class Writing { dialogue, record, about, message };

// How a system's own text files are written, where the program follows them.
struct SystemText {
  bool crLfLineEnds;
  // Japanese goes into files in Shift_JIS (code page 932), as Japanese Windows tools write it.
  bool japaneseInShiftJis;
};

// The bytes that a text becomes: the Shift_JIS bytes that the dialogue's texts are held in, the
// UTF-8 that every text has, or that UTF-8 converted to Shift_JIS as it is written (the texts
// held in UTF-8 alone).
enum class Encoding { shiftJis, utf8, shiftJisFromUtf8 };

struct OutputForm {
  bool terminal;  // gathered and shown before the program waits, rather than held in 512 bytes
  Encoding encoding;
  bool crLfLineEnds;

  bool operator==(const OutputForm&) const = default;
};

// The one place where the form of the output is chosen, from what is written, whether --utf8
// asked for Linux text, where it goes and in which language the user reads.
OutputForm outputForm(Writing writing, bool linuxTextAsked, Place place, Language language,
                      const SystemText& system);

// Where bytes go, before any form is chosen for them.
struct RawOutput {
  bool (*write)(void* context, const char* bytes, std::size_t count);
  // The same, taking UTF-8 and writing it in Shift_JIS; only where the system needs it.
  bool (*writeAsShiftJis)(void* context, const char* bytes, std::size_t count);
  void* context;
  Place place;
};

// The device that writes in the form chosen.
OutputDevice outputDevice(const RawOutput& raw, const OutputForm& form);
