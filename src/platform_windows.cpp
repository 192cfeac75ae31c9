#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "platform.h"

namespace {

// Code page of the Japanese console, which shows the texts' own Shift_JIS bytes.
constexpr UINT JapaneseCodePage = 932;

// Ctrl+C at the console cuts a read short with nothing read while the default handler ends the
// process; taking that for the end of the input would race it to a normal exit.
bool cutShortByCtrlC(DWORD got) {
  return got == 0 && GetLastError() == ERROR_OPERATION_ABORTED;
}

std::ptrdiff_t readBytes(void*, char* bytes, std::size_t capacity) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    if (!ReadFile(input, bytes, static_cast<DWORD>(capacity), &got, nullptr)) {
      // A pipe whose writer has closed it reports that as an error: it is the end of the input.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    if (!cutShortByCtrlC(got)) {
      return static_cast<std::ptrdiff_t>(got);
    }
  }
}

// A console hands over typed text converted to its code page with best-fit mapping, which
// turns a full-width 5 into a plain one, and on the Japanese code page a superscript 2 too.
// Read as wide characters instead and convert them strictly, so the number reader sees the
// same Shift_JIS bytes whatever the code page; a character with no Shift_JIS form becomes '?',
// which no number starts with.
std::ptrdiff_t readWide(void*, char* bytes, std::size_t capacity) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  wchar_t wide[ConsoleBufferSize / 2];  // a Shift_JIS character takes at most two bytes
  const DWORD room = static_cast<DWORD>(std::min(capacity / 2, std::size(wide)));
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    if (!ReadConsoleW(input, wide, room, &got, nullptr)) {
      return -1;
    }
    if (got > 0) {
      return WideCharToMultiByte(JapaneseCodePage, WC_NO_BEST_FIT_CHARS, wide,
                                 static_cast<int>(got), bytes, static_cast<int>(capacity), "?",
                                 nullptr);
    }
    if (!cutShortByCtrlC(got)) {
      return 0;
    }
  }
}

bool writeBytes(void*, const char* bytes, std::size_t count) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (count > 0) {
    DWORD put = 0;
    if (!WriteFile(output, bytes, static_cast<DWORD>(count), &put, nullptr)) {
      return false;
    }
    bytes += put;
    count -= put;
  }
  return true;
}

// A console on any other code page is given wide characters, which it shows whatever its
// code page; the console layer hands over UTF-8 for it.
bool writeWide(void*, const char* bytes, std::size_t count) {
  wchar_t wide[2 * ConsoleBufferSize];
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(count), wide,
                                         static_cast<int>(sizeof wide / sizeof *wide));
  if (length == 0) {
    return count == 0;
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  for (const wchar_t* next = wide; next < wide + length;) {
    DWORD put = 0;
    if (!WriteConsoleW(output, next, static_cast<DWORD>(wide + length - next), &put, nullptr)) {
      return false;
    }
    next += put;
  }
  return true;
}

}  // namespace

// The linker reserves the stack (1 MB) when the program is built.
bool reserveStack() {
  return true;
}

// Typed text is read as wide characters from every console.
InputDevice standardInput() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return {GetConsoleMode(input, &mode) ? readWide : readBytes, nullptr};
}

// Any character device counts as a console and is written unbuffered; only a real console
// can take wide characters.
OutputDevice standardOutput() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool console = GetFileType(output) == FILE_TYPE_CHAR;
  DWORD mode = 0;
  const bool wide =
      console && GetConsoleMode(output, &mode) && GetConsoleOutputCP() != JapaneseCodePage;
  return {wide ? writeWide : writeBytes, nullptr, console, wide};
}
