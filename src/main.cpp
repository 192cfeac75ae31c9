#include "console.h"
#include "dialogue.h"
#include "platform.h"

int main() {
  // Without the stack the dialogue would die partway into its first frame; end cleanly instead,
  // before a byte is read or written.
  if (!reserveStack()) {
    return 1;
  }
  ConsoleInput input = openInput(standardInput());
  ConsoleOutput output = openOutput(standardOutput());
  return runDialogue(input, output);
}
