#include "console.h"
#include "dialogue.h"
#include "platform.h"

int main() {
  // Without the stack the dialogue would die partway into its first frame; end cleanly instead,
  // before a byte is read or written.
  SystemError stackError{0};
  if (!reserveStack(stackError)) {
    reportFailure("cannot raise the stack limit to the 1 MB the deck needs", stackError);
    return 1;
  }
  const InterruptFlag& interrupt = catchInterrupts();
  SystemError readError{0};
  SystemError writeError{0};
  ConsoleOutput output = openOutput(standardOutput(writeError, FileText::shiftJisCrLf));
  ConsoleInput input = openInput(standardInput(readError), &output);
  const int status = runDialogue(input, output, interrupt);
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
