#pragma once

#include <cstddef>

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

// What standard output is, as far as the form of its text goes: a file or pipe, or a screen that
// shows UTF-8 (a Linux terminal, a Windows console written in wide characters) or Shift_JIS (a
// Japanese Windows console).
enum class Place { fileOrPipe, utf8Screen, shiftJisScreen };

// What the output is asked to carry: the dialogue's own bytes (Shift_JIS, lines ending in CR LF,
// the same from every system), text as Linux tools read it (UTF-8, lines ending in LF), or plain
// ASCII lines ended as this system's own text files end them.
enum class TextForm { dialogue, linuxText, nativeLines };

// Where bytes go, before any form is chosen for them.
struct RawOutput {
  bool (*write)(void* context, const char* bytes, std::size_t count);
  void* context;
  Place place;
};

// The one place where the form of the output is chosen. A screen shows the dialogue the same
// whichever form a file would get; plain ASCII lines end as the system's own everywhere.
OutputDevice outputDevice(const RawOutput& raw, TextForm form, bool systemEndsLinesInCrLf);
