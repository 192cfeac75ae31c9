#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform.h"

namespace {

// Code page of the Japanese console, which shows the texts' own Shift_JIS bytes.
constexpr UINT JapaneseCodePage = 932;

// The console control event that came, plus one (Ctrl+C is event 0); set by the handler.
InterruptFlag interruption{0};

// The thread that runs the dialogue, whose waiting reads the handler cancels.
HANDLE dialogueThread = nullptr;

void record(void* context, DWORD error) {
  static_cast<SystemError*>(context)->code = static_cast<int>(error);
}

// Runs on a thread of its own while the dialogue goes on. A read that waits for input wakes
// only when cancelled, and a cancel that comes just before the wait begins is lost, so the
// dialogue's reads are cancelled over and over until the process ends. A second event ends the
// process at once.
BOOL WINAPI noteInterrupt(DWORD event) {
  if (interrupted(interruption)) {
    ExitProcess(STATUS_CONTROL_C_EXIT);
  }
  interruption.store(static_cast<int>(event) + 1);
  for (;;) {
    CancelSynchronousIo(dialogueThread);
    Sleep(10);
  }
}

std::ptrdiff_t readBytes(void* context, char* bytes, std::size_t capacity) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (!interrupted(interruption)) {
    DWORD got = 0;
    if (ReadFile(input, bytes, static_cast<DWORD>(capacity), &got, nullptr)) {
      return static_cast<std::ptrdiff_t>(got);
    }
    const DWORD error = GetLastError();
    // A pipe whose writer has closed it reports that as an error: it is the end of the input.
    if (error == ERROR_BROKEN_PIPE) {
      return 0;
    }
    if (error != ERROR_OPERATION_ABORTED) {
      record(context, error);
      return -1;
    }
  }
  return -1;
}

// A console hands over typed text converted with best-fit mapping, which turns a full-width 5
// or a superscript 2 into a plain digit. Read as wide characters instead and convert them
// strictly, so the number reader sees the same bytes whatever the console's code page; a
// character with no Shift_JIS form becomes '?', which no number starts with. Ctrl+C cuts a read
// short with nothing read; the flag, set a moment later, is looked at before reading again.
std::ptrdiff_t readWide(void* context, char* bytes, std::size_t capacity) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  wchar_t wide[ConsoleBufferSize / 2];  // a Shift_JIS character takes at most two bytes
  const DWORD room = static_cast<DWORD>(std::min(capacity / 2, std::size(wide)));
  while (!interrupted(interruption)) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL read = ReadConsoleW(input, wide, room, &got, nullptr);
    if (read && got > 0) {
      return WideCharToMultiByte(JapaneseCodePage, WC_NO_BEST_FIT_CHARS, wide,
                                 static_cast<int>(got), bytes, static_cast<int>(capacity), "?",
                                 nullptr);
    }
    const DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) {
      continue;
    }
    if (!read) {
      record(context, error);
      return -1;
    }
    return 0;
  }
  return -1;
}

// A cancel meant for a waiting read may cut a write short instead; the write goes on, so that
// everything held still arrives.
bool writeBytes(void* context, const char* bytes, std::size_t count) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (count > 0) {
    DWORD put = 0;
    if (!WriteFile(output, bytes, static_cast<DWORD>(count), &put, nullptr) &&
        GetLastError() != ERROR_OPERATION_ABORTED) {
      record(context, GetLastError());
      return false;
    }
    bytes += put;
    count -= put;
  }
  return true;
}

// A console on any other code page is given wide characters, which it shows whatever its
// code page; the console layer hands over UTF-8 for it, in whole characters.
bool writeWide(void* context, const char* bytes, std::size_t count) {
  wchar_t wide[2 * GatherCapacity];  // no more UTF-16 units than UTF-8 bytes
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(count), wide,
                                         static_cast<int>(std::size(wide)));
  if (length == 0) {
    record(context, GetLastError());
    return count == 0;
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  for (const wchar_t* next = wide; next < wide + length;) {
    DWORD put = 0;
    if (!WriteConsoleW(output, next, static_cast<DWORD>(wide + length - next), &put, nullptr) &&
        GetLastError() != ERROR_OPERATION_ABORTED) {
      record(context, GetLastError());
      return false;
    }
    next += put;
  }
  return true;
}

}  // namespace

// The linker reserves the stack (1 MB) when the program is built.
bool reserveStack(SystemError&) {
  return true;
}

// Typed text is read as wide characters from a console on every code page.
InputDevice standardInput(SystemError& error) {
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
  return {console ? readWide : readBytes, &error};
}

// Any character device counts as a console and gets gathered output; only a real console can
// take wide characters. A file or pipe asked for Linux text gets the same bytes as on Linux.
OutputDevice standardOutput(SystemError& error, FileText fileText) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool console = GetFileType(output) == FILE_TYPE_CHAR;
  DWORD mode = 0;
  const bool wide =
      console && GetConsoleMode(output, &mode) && GetConsoleOutputCP() != JapaneseCodePage;
  const bool linuxText = !console && fileText == FileText::utf8Lf;
  return {wide ? writeWide : writeBytes, &error, console, wide || linuxText, !linuxText};
}

const InterruptFlag& catchInterrupts() {
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &dialogueThread,
                      0, FALSE, DUPLICATE_SAME_ACCESS)) {
    SetConsoleCtrlHandler(noteInterrupt, TRUE);
  }
  return interruption;
}

// What the default handler gives a process that Ctrl+C, Ctrl+Break or closing the console ends.
[[noreturn]] void endByInterrupt(const InterruptFlag&) {
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void reportFailure(const char* what, SystemError error) {
  char cause[256] = "";
  DWORD length = 0;
  if (error.code != 0) {
    length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                            static_cast<DWORD>(error.code), 0, cause, sizeof cause, nullptr);
  }
  while (length > 0 && (cause[length - 1] == '\r' || cause[length - 1] == '\n' ||
                        cause[length - 1] == '.' || cause[length - 1] == ' ')) {
    cause[--length] = '\0';
  }
  char line[384];
  const int written = std::snprintf(line, sizeof line, "deal-under: %s%s%s\r\n", what,
                                    length > 0 ? ": " : "", cause);
  if (written > 0) {
    DWORD put = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line,
              static_cast<DWORD>(std::min<std::size_t>(written, sizeof line - 1)), &put, nullptr);
  }
}

void reportUsageError(const Refusal& refusal) {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  for (std::string_view piece :
       {std::string_view("deal-under: "), refusal.before, refusal.argument, refusal.after,
        std::string_view("\r\nTry 'deal-under --help' for more information.\r\n")}) {
    // If even this write fails, nothing is left to tell.
    DWORD put = 0;
    while (!piece.empty() &&
           WriteFile(errors, piece.data(), static_cast<DWORD>(piece.size()), &put, nullptr) &&
           put > 0) {
      piece.remove_prefix(put);
    }
  }
}
