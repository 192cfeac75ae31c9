#pragma once

#include "console.h"

// The process's standard streams as raw bytes; one implementation per operating system.
InputDevice standardInput();
OutputDevice standardOutput();
