#pragma once

// What the program asks of the operating system; one implementation per system. The platform
// answers questions (what is standard output, what did the system say) and moves bytes; it
// carries no wording of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devices.h"
#include "interrupt.h"
#include "workers.h"

// The program itself, which the system's entry point calls with the command line: as given on
// POSIX systems, converted exactly from the system's wide characters to UTF-8 on Windows.
int runProgram(int count, const char* const* arguments);

// Why a system call failed: errno, or GetLastError() on Windows; 0 where the system gave none.
struct SystemError {
  int code;
};

// Whether this system's own text files end their lines in CR LF.
extern const bool SystemEndsLinesInCrLf;

// Whether Japanese goes into this system's files in Shift_JIS rather than in UTF-8.
extern const bool SystemJapaneseInShiftJis;

// The language the user reads: on POSIX systems as the locale's variables name it, on Windows
// the user's display language.
Language userLanguage();

// Room on the stack for the dialogue, whose deck lives there. False, with the cause, where the
// system will not give it; the dialogue must not start then.
bool reserveStack(SystemError& error);

// Whether the address space has room for that stack to grow into; false, with the cause, where it
// has not, and the dialogue must not start then either.
bool findRoomForStack(SystemError& error);

// The process's standard streams as raw bytes. A read or write that fails leaves its cause in
// `error`. A read waiting for input gives up, as a failed read with no cause, once the interrupt
// is set.
InputDevice standardInput(SystemError& error);
RawOutput standardOutput(SystemError& error);

// Closes standard output at the end, where a file system may first say that a write failed.
bool closeStandardOutput(SystemError& error);

// From here on the ways a user stops the program (Ctrl+C and its kin) set the returned flag
// instead of ending the process at once, so that what is held can be written out first, as far
// as the output takes it: a write that takes nothing for a second or two is given up. A second
// one, of any kind, ends the process at once.
const InterruptFlag& catchInterrupts();

// Ends the process as the interrupt itself would have: by the same signal on POSIX systems,
// with the status of an interrupted process on Windows.
[[noreturn]] void endByInterrupt(const InterruptFlag& interrupt);

// The system's threads, one for each processor the program may run on: those online, as far as
// its affinity allows (`taskset -c 0` leaves one). They take no interrupt: that is the main
// thread's to notice.
ThreadServices systemThreadServices();

// The system's words for an error, in the user's language where the system has them and in
// UTF-8, without a closing full stop or line end: at most `capacity` bytes into `words`. Returns
// how many.
std::size_t describeSystemError(SystemError error, Language language, char* words,
                                std::size_t capacity);

// Standard error, which takes UTF-8: a console shows the characters. Its writes say whether they
// arrived, and leave no cause.
RawOutput standardError();

// Milliseconds from some fixed moment, on a clock that no change of the system's time moves.
std::int64_t steadyMilliseconds();

// Standard error where the user watches it, at a terminal in whose foreground the program runs,
// for long work to show its progress on; its place is fileOrPipe where nobody watches it there.
RawOutput watchedStandardError();
