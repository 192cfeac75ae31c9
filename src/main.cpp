#include "dialogue.h"
#include "options.h"
#include "platform.h"
#include "report.h"
#include "shell_forms.h"

namespace {

HeldOutput openStandardOutput(SystemError& writeError, TextForm form) {
  return openHeldOutput(outputDevice(standardOutput(writeError), form, SystemEndsLinesInCrLf));
}

// Standard output is closed at the end, and its last chance to fail is a failure like any other.
// False, the failure reported, when the output did not arrive whole.
bool finishOutput(HeldOutput& output, const SystemError& writeError) {
  writeOutHeld(output);
  SystemError closeError{0};
  if (output.failed) {
    reportFailure(texts::cannotWrite, writeError);
    return false;
  }
  if (!closeStandardOutput(closeError)) {
    reportFailure(texts::cannotClose, closeError);
    return false;
  }
  return true;
}

// Help and the version are plain ASCII, their lines ended as this system's own text files end
// them.
int writeAbout(Action action) {
  SystemError writeError{0};
  HeldOutput output = openStandardOutput(writeError, TextForm::nativeLines);
  if (action == Action::help) {
    writeHelp(output);
  } else {
    writeText(output, texts::version);
  }
  return finishOutput(output, writeError) ? 0 : 1;
}

// The periods, the cycles and the experiment's decks are written as the dialogue writes its
// decks, and end as it ends: what is held is written out, interrupted or not, and the status is 1
// unless every line went out.
int runAsked(const Options& options, TypedInput& input, HeldOutput& output,
             const InterruptFlag& interrupt) {
  bool whole = false;
  if (options.action == Action::periods) {
    whole = writePeriods(output, options.firstDeck, options.lastDeck, options.withSizes, interrupt,
                         systemThreadServices());
  } else if (options.action == Action::cycles) {
    whole = writeCycles(output, options.cyclesDeck, interrupt);
  } else if (options.action == Action::experiment) {
    whole = writeExperiment(output, options.cardCount, options.trialCount, interrupt);
  } else {
    return runDialogue(input, output, interrupt);
  }
  writeOutHeld(output);
  return whole && !output.failed ? 0 : 1;
}

int runOnStandardStreams(const Options& options) {
  // Without the stack the deck would not fit, and the program would die partway into its first
  // frame; end cleanly instead, before a byte is read or written.
  SystemError stackError{0};
  if (!reserveStack(stackError)) {
    reportFailure(texts::cannotReserveStack, stackError);
    return 1;
  }
  if (!findRoomForStack(stackError)) {
    reportFailure(texts::noRoomForStack, stackError);
    return 1;
  }
  const InterruptFlag& interrupt = catchInterrupts();
  SystemError readError{0};
  SystemError writeError{0};
  HeldOutput output = openStandardOutput(writeError, options.form);
  TypedInput input = openTypedInput(standardInput(readError), &output);
  const int status = runAsked(options, input, output, interrupt);
  if (interrupted(interrupt)) {
    endByInterrupt(interrupt);
  }
  if (!finishOutput(output, writeError)) {
    return 1;
  }
  if (input.failed) {
    reportFailure(texts::cannotRead, readError);
  }
  return status;
}

}  // namespace

int runProgram(int count, const char* const* arguments) {
  const Options options = readOptions(count, arguments);
  if (options.action == Action::refuse) {
    reportRefusal(options.refusal);
    return 2;
  }
  if (options.action == Action::help || options.action == Action::version) {
    return writeAbout(options.action);
  }
  return runOnStandardStreams(options);
}
