#include "console.h"
#include "dialogue.h"
#include "options.h"
#include "period.h"
#include "platform.h"

namespace {

// Help and the version are plain ASCII, their lines ended as this system's own text files end
// them; a failed write is a failure as anywhere else.
int writeAbout(const Text& text) {
  SystemError writeError{0};
  ConsoleOutput output = openOutput(standardOutput(writeError, FileText::native));
  writeText(output, text);
  writeOutHeld(output);
  if (output.failed) {
    reportFailure("cannot write standard output", writeError);
    return 1;
  }
  return 0;
}

// The periods are written as the dialogue writes its decks, and end as it ends.
int runAsked(const Options& options, ConsoleInput& input, ConsoleOutput& output,
             const InterruptFlag& interrupt) {
  if (options.action != Action::periods) {
    return runDialogue(input, output, interrupt);
  }
  writePeriods(output, options.firstDeck, options.lastDeck, options.withSizes, interrupt);
  writeOutHeld(output);
  return output.failed || interrupted(interrupt) ? 1 : 0;
}

int runOnStandardStreams(const Options& options) {
  // Without the stack the deck would not fit, and the program would die partway into its first
  // frame; end cleanly instead, before a byte is read or written.
  SystemError stackError{0};
  if (!reserveStack(stackError)) {
    reportFailure("cannot raise the stack limit to the 1 MB the deck needs", stackError);
    return 1;
  }
  const InterruptFlag& interrupt = catchInterrupts();
  SystemError readError{0};
  SystemError writeError{0};
  ConsoleOutput output = openOutput(standardOutput(writeError, options.fileText));
  ConsoleInput input = openInput(standardInput(readError), &output);
  const int status = runAsked(options, input, output, interrupt);
  if (interrupted(interrupt)) {
    endByInterrupt(interrupt);
  }
  if (output.failed) {
    reportFailure("cannot write standard output", writeError);
  } else if (input.failed) {
    reportFailure("cannot read standard input", readError);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = readOptions(argc, argv);
  if (options.action == Action::refuse) {
    reportUsageError(options.refusal);
    return 2;
  }
  if (options.action == Action::help || options.action == Action::version) {
    return writeAbout(options.action == Action::help ? texts::help : texts::version);
  }
  return runOnStandardStreams(options);
}
