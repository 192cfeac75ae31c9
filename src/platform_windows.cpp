#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "number_reader.h"
#include "platform.h"
#include "utf8.h"

namespace {

// Code page of the Japanese console, which shows the texts' own Shift_JIS bytes.
constexpr UINT JapaneseCodePage = 932;

// The console control event that came, plus one (Ctrl+C is event 0); set by the handler.
InterruptFlag interruption{0};

// Console control events come, counted before the flag is set: the second ends the process.
std::atomic<int> eventsCaught{0};

// Set by the handler along with the flag, so that a wait for input waits for it too.
HANDLE interruptEvent = nullptr;

// The thread that ran the first event's handler, where that handler returns. Under wine a
// process that ends while that thread is still on its way out can hang in its own exit, until
// wine's server kills it half a second later and its exit status with it; so every end after an
// interrupt (endAsInterrupted) waits for the thread first, the end by a second event included.
// It is gone within microseconds of the return, even on a loaded machine. Set before the flag, and
// read by whichever thread ends the process, so it is atomic.
std::atomic<HANDLE> returningHandler{nullptr};
constexpr DWORD ReturningHandlerPatienceMs = 1000;

// The thread that runs the dialogue, whose console reads the flush watch cuts short.
HANDLE dialogueThread = nullptr;

// When the device write under way began or last moved bytes, by GetTickCount64; 0 between
// writes.
std::atomic<ULONGLONG> writeWaitingSince{0};

// When the interrupt came, by GetTickCount64: the flush's patience counts from there at the
// earliest. Set by the handler before it wakes the flush watch.
std::atomic<ULONGLONG> interruptedAt{0};

// How often the flush watch looks, from the interrupt on.
constexpr DWORD FlushWatchPeriodMs = 100;

// The flush watch and the input reader need little of the stack that the linker reserves for
// every thread by default.
constexpr SIZE_T HelperThreadStack = 64 * 1024;

void record(void* context, DWORD error) {
  static_cast<SystemError*>(context)->code = static_cast<int>(error);
}

struct HelperStart {
  LPTHREAD_START_ROUTINE routine;
  void* parameter;
  HANDLE running;
};

DWORD WINAPI runHelper(void* parameter) {
  const HelperStart start = *static_cast<const HelperStart*>(parameter);
  SetEvent(start.running);
  return start.routine(start.parameter);
}

// Starts `routine` on a thread of its own, with `stack` bytes of stack, and returns its handle once
// it runs, or nullptr: under wine, a process that ends while one of its threads is still starting
// gets an error of wine's own printed on its standard error.
HANDLE startThread(LPTHREAD_START_ROUTINE routine, SIZE_T stack, void* parameter = nullptr) {
  HelperStart start{routine, parameter, CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  if (start.running == nullptr) {
    return nullptr;
  }
  HANDLE thread =
      CreateThread(nullptr, stack, runHelper, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread != nullptr && WaitForSingleObject(start.running, INFINITE) != WAIT_OBJECT_0) {
    CloseHandle(thread);
    thread = nullptr;
  }
  CloseHandle(start.running);
  return thread;
}

// A helper thread, on a small stack, runs until the process ends.
bool startHelperThread(LPTHREAD_START_ROUTINE routine) {
  const HANDLE thread = startThread(routine, HelperThreadStack);
  if (thread == nullptr) {
    return false;
  }
  CloseHandle(thread);
  return true;
}

// ---- Workers

// One table's workers at a time, and what they run. The main thread waits for them to be gone
// before it goes on to end the process, so that none is still starting or ending then. An end
// that does not wait so, by a second interrupt or a flush given up, waits for those that are
// leaving (endAsInterrupted).
HANDLE workerThreads[MostWorkers];
bool workerLeaving[MostWorkers];  // its work has returned: it is on its way out
int workersStarted = 0;
void (*workerTask)() = nullptr;

// Held while the workers start and while one says it is leaving; an end after an interrupt takes
// it and never gives it back, so that from then on none starts and none sets out to leave, and
// the end knows which are on their way out.
SRWLOCK workersLock = SRWLOCK_INIT;

DWORD WINAPI runWorker(void* parameter) {
  workerTask();
  AcquireSRWLockExclusive(&workersLock);
  workerLeaving[reinterpret_cast<std::intptr_t>(parameter)] = true;
  ReleaseSRWLockExclusive(&workersLock);
  return 0;
}

int startWorkers(int count, void (*work)(), std::size_t stackBytes) {
  AcquireSRWLockExclusive(&workersLock);
  workerTask = work;
  workersStarted = 0;
  while (workersStarted < std::min(count, MostWorkers)) {
    workerLeaving[workersStarted] = false;
    const HANDLE thread =
        startThread(runWorker, stackBytes, reinterpret_cast<void*>(std::intptr_t{workersStarted}));
    if (thread == nullptr) {
      break;
    }
    workerThreads[workersStarted++] = thread;
  }
  ReleaseSRWLockExclusive(&workersLock);
  return workersStarted;
}

// A thread's handle is signalled once the thread is gone.
void waitForWorkers() {
  if (workersStarted > 0) {
    WaitForMultipleObjects(static_cast<DWORD>(workersStarted), workerThreads, TRUE, INFINITE);
  }
  AcquireSRWLockExclusive(&workersLock);
  for (int i = 0; i < workersStarted; ++i) {
    CloseHandle(workerThreads[i]);
  }
  workersStarted = 0;
  ReleaseSRWLockExclusive(&workersLock);
}

SRWLOCK progressLock = SRWLOCK_INIT;
CONDITION_VARIABLE progressMade = CONDITION_VARIABLE_INIT;

void waitForProgress(const std::atomic<std::uint32_t>& progress, std::uint32_t seen) {
  AcquireSRWLockExclusive(&progressLock);
  while (progress.load(std::memory_order_acquire) == seen) {
    SleepConditionVariableSRW(&progressMade, &progressLock, INFINITE, 0);
  }
  ReleaseSRWLockExclusive(&progressLock);
}

// The lock is taken between the step and the wake-up, so a thread about to wait has either not
// yet looked at the progress, and sees the step, or waits already, and is woken.
void announceProgress(std::atomic<std::uint32_t>& progress) {
  progress.fetch_add(1, std::memory_order_release);
  AcquireSRWLockExclusive(&progressLock);
  ReleaseSRWLockExclusive(&progressLock);
  WakeAllConditionVariable(&progressMade);
}

// The processors of the process's affinity mask, which `start /affinity` narrows.
int processorsAvailable() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::popcount(static_cast<std::uint64_t>(process));
  }
  return std::max(1, static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)));
}

// What the default handler gives a process that Ctrl+C, Ctrl+Break or closing the console ends,
// once the workers on their way out and the first event's handler thread have gone. A worker
// still at its work, or waiting to leave, is ended with the process, as any thread is.
[[noreturn]] void endAsInterrupted() {
  AcquireSRWLockExclusive(&workersLock);
  HANDLE leaving[MostWorkers];
  DWORD count = 0;
  for (int i = 0; i < workersStarted; ++i) {
    if (workerLeaving[i]) {
      leaving[count++] = workerThreads[i];
    }
  }
  if (count > 0) {
    WaitForMultipleObjects(count, leaving, TRUE, ReturningHandlerPatienceMs);
  }
  // The flag was set after the handler's thread was noted: read in this order, the note is seen.
  interruption.load(std::memory_order_acquire);
  const HANDLE handler = returningHandler.load(std::memory_order_acquire);
  if (handler != nullptr) {
    WaitForSingleObject(handler, ReturningHandlerPatienceMs);
  }
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Runs on a thread of its own, which catchInterrupts starts before the dialogue begins and which
// sleeps until the interrupt, so that no thread starts while the process ends. From the interrupt
// on it looks every FlushWatchPeriodMs:
// - a console read that began just before the interrupt would wait for a whole line, so it is
//   cancelled, again at every look, since a cancel that comes before the read begins is lost;
// - a write that has moved nothing for FlushPatienceMs cannot be cut short (under wine not even
//   by a cancel), so the process is ended here instead.
DWORD WINAPI watchFlush(void*) {
  WaitForSingleObject(interruptEvent, INFINITE);
  for (;; Sleep(FlushWatchPeriodMs)) {
    const ULONGLONG since = writeWaitingSince.load();
    if (since == 0) {
      CancelSynchronousIo(dialogueThread);
    } else if (GetTickCount64() - std::max(since, interruptedAt.load()) >=
               static_cast<ULONGLONG>(FlushPatienceMs)) {
      endAsInterrupted();
    }
  }
}

// Runs on a thread of its own while the dialogue goes on, and returns at once: the next event
// waits until it has. The first event wakes the flush watch and sets the flag, which the
// dialogue may act on at once; a second ends the process at once. Windows ends the process as
// soon as the handler of a closing console returns, so that one waits instead, until the held
// output is written out or given up (the system allows five seconds).
BOOL WINAPI noteInterrupt(DWORD event) {
  if (eventsCaught.fetch_add(1) != 0) {
    endAsInterrupted();
  }
  const bool closing =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  HANDLE handler = nullptr;
  if (!closing && DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                                  &handler, SYNCHRONIZE, FALSE, 0)) {
    returningHandler.store(handler, std::memory_order_release);
  }
  interruptedAt.store(GetTickCount64());
  interruption.store(static_cast<int>(event) + 1);
  SetEvent(interruptEvent);
  if (closing) {
    Sleep(INFINITE);
  }
  return TRUE;
}

// Waits until `ready` is signalled; false when the interrupt comes first or came meanwhile, so
// that nothing read after it is handled.
bool waitUnlessInterrupted(HANDLE ready) {
  const HANDLE handles[] = {ready, interruptEvent};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 &&
         !interrupted(interruption);
}

// Input that is not a console is read on a thread of its own while the dialogue waits for that
// read or for the interrupt, whichever comes first: a read from a pipe cannot be cut short (under
// wine not even by a cancel), nor will a pipe there tell how much it holds. The thread reads only
// when asked, so it reads no further than the dialogue does.
struct InputReader {
  bool started;
  HANDLE wanted;  // set by the dialogue for each read
  HANDLE done;    // set by the thread once the read has returned
  char bytes[InputReadSize];
  DWORD capacity;
  DWORD got;
  DWORD error;  // ERROR_SUCCESS, or why the read failed
};

InputReader reader{};

DWORD WINAPI readWhenWanted(void*) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  for (;;) {
    WaitForSingleObject(reader.wanted, INFINITE);
    reader.got = 0;
    reader.error = ReadFile(input, reader.bytes, reader.capacity, &reader.got, nullptr)
                       ? ERROR_SUCCESS
                       : GetLastError();
    SetEvent(reader.done);
  }
}

bool startReader() {
  reader.wanted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  reader.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  reader.started =
      reader.wanted != nullptr && reader.done != nullptr && startHelperThread(readWhenWanted);
  return reader.started;
}

std::ptrdiff_t readBytes(void* context, char* bytes, std::size_t capacity) {
  if (!reader.started && !startReader()) {
    record(context, GetLastError());
    return -1;
  }
  reader.capacity = static_cast<DWORD>(std::min(capacity, sizeof reader.bytes));
  SetEvent(reader.wanted);
  if (!waitUnlessInterrupted(reader.done)) {
    return -1;
  }
  // A pipe whose writer has closed it reports that as an error: it is the end of the input.
  if (reader.error == ERROR_BROKEN_PIPE) {
    return 0;
  }
  if (reader.error != ERROR_SUCCESS) {
    record(context, reader.error);
    return -1;
  }
  std::memcpy(bytes, reader.bytes, reader.got);
  return static_cast<std::ptrdiff_t>(reader.got);
}

// A console hands over typed text converted with best-fit mapping, which turns a full-width 5
// or a superscript 2 into a plain digit. Read as wide characters instead and convert them
// strictly, so the number reader sees the same bytes whatever the console's code page; a
// character with no Shift_JIS form becomes '?', which no number starts with. Ctrl+C cuts a read
// short with nothing read, and the handler, a moment later, ends the wait that follows; a line
// that arrives once the interrupt has come is not handled.
std::ptrdiff_t readWide(void* context, char* bytes, std::size_t capacity) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  wchar_t wide[InputReadSize / 2];  // a Shift_JIS character takes at most two bytes
  const DWORD room = static_cast<DWORD>(std::min(capacity / 2, std::size(wide)));
  while (waitUnlessInterrupted(input)) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL read = ReadConsoleW(input, wide, room, &got, nullptr);
    if (interrupted(interruption)) {
      break;
    }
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

// Whether a write goes on after one WriteFile or WriteConsoleW that wrote `put` units; false,
// with the cause, where it failed. A cancel meant for a waiting read may cut a write short, which
// is no failure: the write goes on, so that everything held still arrives. A device that takes
// nothing and says no more would be asked for ever; careful tools take it for a full one.
bool goesOn(void* context, bool written, DWORD put) {
  if (!written && GetLastError() != ERROR_OPERATION_ABORTED) {
    record(context, GetLastError());
    return false;
  }
  if (written && put == 0) {
    record(context, ERROR_HANDLE_DISK_FULL);
    return false;
  }
  return true;
}

// What the flush watch looks at: a write under way that moves bytes, and the end of it.
void noteOutputMoving() {
  writeWaitingSince.store(GetTickCount64());
}

bool finishWrite(bool written) {
  writeWaitingSince.store(0);
  return written;
}

bool writeBytes(void* context, const char* bytes, std::size_t count) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  while (count > 0) {
    noteOutputMoving();
    DWORD put = 0;
    const bool written = WriteFile(output, bytes, static_cast<DWORD>(count), &put, nullptr);
    if (!goesOn(context, written, put)) {
      return finishWrite(false);
    }
    bytes += put;
    count -= put;
  }
  return finishWrite(true);
}

// A console on any other code page is given wide characters, which it shows whatever its
// code page; the console layer hands over UTF-8 for it, in whole characters.
bool writeWide(void* context, const char* bytes, std::size_t count) {
  wchar_t wide[2 * TerminalGatherSize];  // no more UTF-16 units than UTF-8 bytes
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(count), wide,
                                         static_cast<int>(std::size(wide)));
  if (length == 0) {
    record(context, GetLastError());
    return count == 0;
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  for (const wchar_t* next = wide; next < wide + length;) {
    noteOutputMoving();
    DWORD put = 0;
    const bool written =
        WriteConsoleW(output, next, static_cast<DWORD>(wide + length - next), &put, nullptr);
    if (!goesOn(context, written, put)) {
      return finishWrite(false);
    }
    next += put;
  }
  return finishWrite(true);
}

// How many bytes of UTF-8 end `bytes` whole: a character cut short by the end of one write is
// left for the next, since a piece written into a file may end anywhere.
std::size_t wholeCharacters(const char* bytes, std::size_t count) {
  std::size_t lead = count;
  while (lead > 0 && count - lead < 4 && continuesCharacter(bytes[lead - 1])) {
    --lead;
  }
  if (lead == 0) {
    return count;
  }
  return count - (lead - 1) < characterLength(bytes[lead - 1]) ? lead - 1 : count;
}

// UTF-8 that a write left unfinished, for the next write to the same stream.
struct Unfinished {
  char bytes[4];
  std::size_t count;
};

// Writes UTF-8 text through `write` in Shift_JIS, as Japanese Windows tools write files; a
// character that Shift_JIS lacks becomes '?', as they make it.
bool writeInShiftJis(bool (*write)(void* context, const char* bytes, std::size_t count),
                     void* context, Unfinished& unfinished, const char* bytes, std::size_t count) {
  constexpr std::size_t Slice = 2048;
  while (count > 0) {
    char utf8[Slice + sizeof unfinished.bytes];
    std::memcpy(utf8, unfinished.bytes, unfinished.count);
    const std::size_t taken = std::min(count, Slice);
    std::memcpy(utf8 + unfinished.count, bytes, taken);
    const std::size_t length = unfinished.count + taken;
    bytes += taken;
    count -= taken;
    const std::size_t whole = wholeCharacters(utf8, length);
    unfinished.count = length - whole;
    std::memcpy(unfinished.bytes, utf8 + whole, unfinished.count);
    if (whole == 0) {
      continue;
    }
    wchar_t wide[std::size(utf8)];
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, static_cast<int>(whole), wide,
                                          static_cast<int>(std::size(wide)));
    char shiftJis[2 * std::size(wide)];
    const int converted =
        WideCharToMultiByte(JapaneseCodePage, WC_NO_BEST_FIT_CHARS, wide, units, shiftJis,
                            static_cast<int>(sizeof shiftJis), "?", nullptr);
    if (units <= 0 || converted <= 0) {
      record(context, GetLastError());
      return false;
    }
    if (!write(context, shiftJis, static_cast<std::size_t>(converted))) {
      return false;
    }
  }
  return true;
}

Unfinished unfinishedOutput{};

bool writeBytesInShiftJis(void* context, const char* bytes, std::size_t count) {
  return writeInShiftJis(writeBytes, context, unfinishedOutput, bytes, count);
}

// Standard error's writes leave no cause: if even they fail, nothing is left to tell.
SystemError standardErrorCause{0};

bool writeErrorBytes(void*, const char* bytes, std::size_t count) {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  DWORD put = 0;
  while (count > 0 && WriteFile(errors, bytes, static_cast<DWORD>(count), &put, nullptr) &&
         put > 0) {
    bytes += put;
    count -= put;
  }
  return count == 0;
}

// A console is given wide characters, which it shows whatever its code page.
bool writeErrorsWide(void*, const char* bytes, std::size_t count) {
  static wchar_t wide[32768];  // a piece holds at most a whole command line: 32767 UTF-16 units
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(count), wide,
                                         static_cast<int>(std::size(wide)));
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  DWORD put = 0;
  for (const wchar_t* next = wide; next < wide + length; next += put) {
    if (!WriteConsoleW(errors, next, static_cast<DWORD>(wide + length - next), &put, nullptr) ||
        put == 0) {
      return false;
    }
  }
  return length > 0 || count == 0;
}

Unfinished unfinishedErrors{};

bool writeErrorsInShiftJis(void* context, const char* bytes, std::size_t count) {
  return writeInShiftJis(writeErrorBytes, context, unfinishedErrors, bytes, count);
}

// The command line, converted once from the wide characters Windows keeps it in. It holds at most
// 32767 UTF-16 units, each of which takes at most three bytes of UTF-8; every argument but the
// last is followed by a space there and by a null here.
constexpr std::size_t LongestCommandLine = 32767;
char argumentBytes[3 * LongestCommandLine + 1];
const char* argumentStarts[LongestCommandLine / 2 + 2];

}  // namespace

// The C runtime would hand `main` the arguments in the ANSI code page, converted with best-fit
// mapping, which turns a full-width digit or dash into its ASCII look-alike. Converted exactly
// to UTF-8 instead, every character keeps a form of its own (a lone surrogate becomes U+FFFD),
// so the program accepts and refuses what it does on Linux.
extern "C" int wmain(int count, wchar_t** arguments) {
  count = std::min(count, static_cast<int>(std::size(argumentStarts)) - 1);
  std::size_t used = 0;
  for (int i = 0; i < count; ++i) {
    argumentStarts[i] = argumentBytes + used;
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, argumentBytes + used,
                            static_cast<int>(sizeof argumentBytes - used), nullptr, nullptr);
    if (length <= 0) {
      argumentBytes[used] = '\0';
    }
    used += length > 0 ? static_cast<std::size_t>(length) : 1;
  }
  argumentStarts[count] = nullptr;
  return runProgram(count, argumentStarts);
}

const bool SystemEndsLinesInCrLf = true;

// Code page 932 whatever the system's own, as the dialogue's texts are held in it.
const bool SystemJapaneseInShiftJis = true;

Language userLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::japanese
                                                                    : Language::english;
}

// The linker reserves the stack (DeckStackBytes, which the build reads from deck.h) when the
// program is built.
bool reserveStack(SystemError&) {
  return true;
}

// The reserve is the program's own from the start, so its room is never taken.
bool findRoomForStack(SystemError&) {
  return true;
}

// Typed text is read as wide characters from a console on every code page.
InputDevice standardInput(SystemError& error) {
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
  return {console ? readWide : readBytes, &error};
}

// Only a console is a terminal: another character device, such as NUL or a serial port, is
// written as a file is, for nobody is shown what is gathered there. A console takes wide
// characters, which it shows on every code page but the Japanese one, where it is given the
// texts' own Shift_JIS bytes.
RawOutput standardOutput(SystemError& error) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetFileType(output) != FILE_TYPE_CHAR || !GetConsoleMode(output, &mode)) {
    return {writeBytes, writeBytesInShiftJis, &error, Place::fileOrPipe};
  }
  if (GetConsoleOutputCP() != JapaneseCodePage) {
    return {writeWide, writeBytesInShiftJis, &error, Place::utf8Terminal};
  }
  return {writeBytes, writeBytesInShiftJis, &error, Place::shiftJisTerminal};
}

// WriteFile has said of every write whether it arrived; closing the handle says nothing more.
bool closeStandardOutput(SystemError&) {
  return true;
}

const InterruptFlag& catchInterrupts() {
  interruptEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (interruptEvent != nullptr &&
      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &dialogueThread,
                      0, FALSE, DUPLICATE_SAME_ACCESS)) {
    if (startHelperThread(watchFlush)) {
      SetConsoleCtrlHandler(noteInterrupt, TRUE);
    }
  }
  return interruption;
}

ThreadServices systemThreadServices() {
  return {processorsAvailable, startWorkers, waitForWorkers, waitForProgress, announceProgress};
}

[[noreturn]] void endByInterrupt(const InterruptFlag&) {
  endAsInterrupted();
}

// In Japanese the system's words in Japanese where it has them; otherwise, and in English, in
// the language it chooses itself.
std::size_t describeSystemError(SystemError error, Language language, char* words,
                                std::size_t capacity) {
  wchar_t said[256];
  const auto describe = [&](DWORD inLanguage) {
    return FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                          static_cast<DWORD>(error.code), inLanguage, said,
                          static_cast<DWORD>(std::size(said)), nullptr);
  };
  DWORD length = 0;
  if (language == Language::japanese) {
    length = describe(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN));
  }
  if (length == 0) {
    length = describe(0);
  }
  while (length > 0 &&
         (said[length - 1] == L'\r' || said[length - 1] == L'\n' || said[length - 1] == L'.' ||
          said[length - 1] == L' ' || said[length - 1] == L'\u3002')) {
    --length;
  }
  if (length == 0) {
    return 0;
  }
  const int converted = WideCharToMultiByte(CP_UTF8, 0, said, static_cast<int>(length), words,
                                            static_cast<int>(capacity), nullptr, nullptr);
  return converted > 0 ? static_cast<std::size_t>(converted) : 0;
}

// A console is given wide characters; a file or pipe gets the bytes.
RawOutput standardError() {
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
  return {console ? writeErrorsWide : writeErrorBytes, writeErrorsInShiftJis, &standardErrorCause,
          console ? Place::utf8Terminal : Place::fileOrPipe};
}

std::int64_t steadyMilliseconds() {
  return static_cast<std::int64_t>(GetTickCount64());
}

// A console has no background jobs: whoever runs the program at it watches it.
RawOutput watchedStandardError() {
  return standardError();
}
