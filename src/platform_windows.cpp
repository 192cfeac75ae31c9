#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform.h"

namespace {

// Code page of the Japanese console, which shows the texts' own Shift_JIS bytes.
constexpr UINT JapaneseCodePage = 932;

std::ptrdiff_t readStandardInput(void*, char* bytes, std::size_t capacity) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    if (!ReadFile(input, bytes, static_cast<DWORD>(capacity), &got, nullptr)) {
      // A pipe whose writer has closed it reports that as an error: it is the end of the input.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    // Ctrl+C at the console cuts the read short with nothing read while the default handler
    // ends the process; taking that for the end of the input would race it to a normal exit.
    if (got == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
      continue;
    }
    return static_cast<std::ptrdiff_t>(got);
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

InputDevice standardInput() {
  return {readStandardInput, nullptr};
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
