#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where output goes: standard output in the program, memory in tests.
struct OutputDevice {
  // Writes every byte, finishing partial writes, or returns false.
  bool (*write)(void* context, const char* bytes, std::size_t count);
  void* context;
  // Someone is watching: what is gathered is shown before the program waits or computes at
  // length, and handed over in large whole pieces.
  bool isConsole;
  // The screen shows UTF-8 rather than Shift_JIS, so texts go out in that form; a file or pipe
  // asked for UTF-8 takes it too.
  bool readsUtf8;
  // Each line feed goes out as CR LF, as Windows ends lines: into files and pipes unless they
  // were asked for Linux text, and at every console.
  bool crLfLineEnds;
};

// What a file or pipe is given: the dialogue's own bytes (Shift_JIS, lines ending in CR LF, the
// same from every system), text as Linux tools read it (UTF-8, lines ending in LF), or lines
// ended as this system's own text files end them (for texts in plain ASCII). A console is
// written the same way whichever is asked for.
enum class FileText { shiftJisCrLf, utf8Lf, native };

// Where input comes from: standard input in the program, memory in tests.
struct InputDevice {
  // Returns the number of bytes read (at most capacity), 0 at end of input, -1 on failure.
  std::ptrdiff_t (*read)(void* context, char* bytes, std::size_t capacity);
  void* context;
};

// A fixed text of the program, in the bytes it is held in and in the form shown on a
// screen that reads UTF-8.
struct Text {
  std::string_view shiftJis;
  std::string_view utf8;
};

// Output to a file or pipe is held in this many bytes; input arrives in reads of at most this.
inline constexpr std::size_t ConsoleBufferSize = 512;

// Output to a console is gathered in up to this many bytes, so that a screen gets a few large
// writes rather than one per card (see bench/README.md for how the size was chosen).
inline constexpr std::size_t GatherCapacity = 16 * 1024;

struct ConsoleOutput {
  OutputDevice device;
  std::size_t heldCount;   // bytes held as they were given, which the capacity counts
  std::size_t heldLength;  // bytes in `held`, line ends translated
  std::size_t capacity;    // ConsoleBufferSize for a file or pipe, GatherCapacity at a console
  bool failed;             // a write failed: the rest of the output is dropped
  // What is held, as it will be written: a line feed takes two bytes where lines end in CR LF.
  char held[2 * GatherCapacity];
};

struct ConsoleInput {
  InputDevice device;
  ConsoleOutput* shownBeforeWaiting;  // output to put on the screen before each device read
  char buffer[ConsoleBufferSize];
  std::size_t next;
  std::size_t end;
  bool ended;   // the device is not asked again
  bool failed;  // the input ended because a read failed
};

enum class ReadResult { number, notANumber, endOfInput };

ConsoleOutput openOutput(OutputDevice device);
// Before every device read, which may wait, what `shownBeforeWaiting` (when given) gathered for
// a console is shown, so that a prompt is on the screen before the program waits for its answer.
ConsoleInput openInput(InputDevice device, ConsoleOutput* shownBeforeWaiting);

// Each of these is one formatted write. At a console its pieces (a text, a number, a card) are
// never split between two device writes, so no write ends inside a character.
void writeText(ConsoleOutput& output, const Text& text);
// The text's "%d" is replaced by the number.
void writeText(ConsoleOutput& output, const Text& text, std::int32_t number);
// A card: right-aligned in five characters, wider only when it must be.
void writeCard(ConsoleOutput& output, std::int32_t card);
// Cards one after another, each its own formatted write.
void writeCards(ConsoleOutput& output, const std::int32_t* cards, std::int32_t count);

// At a console, puts everything gathered on the screen, before the program goes on to compute
// at length; into a file or pipe the output stays held.
void showGathered(ConsoleOutput& output);

// Sends everything still held or gathered to the device, wherever it goes: at the end, or
// when the program is interrupted.
void writeOutHeld(ConsoleOutput& output);

// Reads one decimal number, leaving the byte after it unread. On anything but a number the
// target keeps its value.
ReadResult readNumber(ConsoleInput& input, std::int32_t& target);

// Skips the input up to and including the next line feed.
void dropLine(ConsoleInput& input);
