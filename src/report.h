#pragma once

#include "options.h"
#include "platform.h"

// The one line a failure exit writes to standard error: the program's name, what failed and,
// where there is one, the system's words for why.
void reportFailure(const Wording& what, SystemError error, Language language);

// The two lines that a refused command line writes to standard error, as GNU's tools write
// them: the program's name and why, then where to find help.
void reportRefusal(const Refusal& refusal, Language language);
