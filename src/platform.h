#pragma once

#include "console.h"

// Room on the stack for the dialogue, whose deck lives there. False where the system will not
// give it; the dialogue must not start then.
bool reserveStack();

// The process's standard streams as raw bytes; one implementation per operating system.
InputDevice standardInput();
OutputDevice standardOutput();
