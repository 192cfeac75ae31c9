#pragma once

#include "console.h"
#include "interrupt.h"
#include "options.h"

// Why a system call failed: errno, or GetLastError() on Windows; 0 where the system gave none.
struct SystemError {
  int code;
};

// Room on the stack for the dialogue, whose deck lives there. False, with the cause, where the
// system will not give it; the dialogue must not start then.
bool reserveStack(SystemError& error);

// The process's standard streams as raw bytes; one implementation per operating system. A read
// or write that fails leaves its cause in `error`. A read waiting for input gives up, as a
// failed read with no cause, once the interrupt is set. `fileText` is what standard output
// gives a file or pipe.
InputDevice standardInput(SystemError& error);
OutputDevice standardOutput(SystemError& error, FileText fileText);

// From here on the ways a user stops the program (Ctrl+C and its kin) set the returned flag
// instead of ending the process at once, so that what is held can be written out first, as far
// as the output takes it: a write that takes nothing for a second or two is given up. A second
// one, of any kind, ends the process at once.
const InterruptFlag& catchInterrupts();

// Ends the process as the interrupt itself would have: by the same signal on POSIX systems,
// with the status of an interrupted process on Windows.
[[noreturn]] void endByInterrupt(const InterruptFlag& interrupt);

// The one line a failure exit writes to standard error: the program's name, what failed and,
// where there is one, the system's words for why.
void reportFailure(const char* what, SystemError error);

// The two lines that a refused command line writes to standard error, as GNU's tools write
// them: the program's name and why, then where to find help.
void reportUsageError(const Refusal& refusal);
