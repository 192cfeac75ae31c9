#include "console.h"
#include "dialogue.h"
#include "platform.h"

int main() {
  ConsoleInput input = openInput(standardInput());
  ConsoleOutput output = openOutput(standardOutput());
  return runDialogue(input, output);
}
