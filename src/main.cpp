#include "deck.h"
#include "dialogue.h"
#include "options.h"
#include "platform.h"
#include "progress.h"
#include "report.h"
#include "shell_forms.h"

namespace {

// What the program writes on standard output, in the form chosen for it there.
HeldOutput openStandardOutput(SystemError& writeError, Writing writing, bool linuxText,
                              Language language) {
  const RawOutput raw = standardOutput(writeError);
  return openHeldOutput(
      outputDevice(raw, outputForm(writing, linuxText, raw.place, language,
                                   {SystemEndsLinesInCrLf, SystemJapaneseInShiftJis})));
}

// Standard output is closed at the end, and its last chance to fail is a failure like any other.
// False, the failure reported, when the output did not arrive whole.
bool finishOutput(HeldOutput& output, const SystemError& writeError, Language language) {
  writeOutHeld(output);
  SystemError closeError{0};
  if (output.failed) {
    reportFailure(texts::cannotWrite, writeError, language);
    return false;
  }
  if (!closeStandardOutput(closeError)) {
    reportFailure(texts::cannotClose, closeError, language);
    return false;
  }
  return true;
}

int writeAbout(Action action, Language language) {
  SystemError writeError{0};
  HeldOutput output = openStandardOutput(writeError, Writing::about, false, language);
  if (action == Action::help) {
    writeHelp(output, language);
  } else {
    hold(output, texts::version.in(language));
  }
  return finishOutput(output, writeError, language) ? 0 : 1;
}

// Where the user watches standard error, long work shows its progress there.
ProgressScreen progressScreen(Language language) {
  const RawOutput raw = watchedStandardError();
  return {outputDevice(raw, outputForm(Writing::message, false, raw.place, language,
                                       {SystemEndsLinesInCrLf, SystemJapaneseInShiftJis})),
          steadyMilliseconds};
}

// A form that allocates for its deck and was given not the memory says so, having written nothing.
bool wentOutWhole(FormEnd end, Language language) {
  if (end == FormEnd::withoutMemory) {
    reportFailure(texts::noMemoryForDeck, SystemError{0}, language);
  }
  return end == FormEnd::whole;
}

// The periods, the cycles, the deck after K trials and the experiment's decks are written as the
// dialogue writes its decks, and end as it ends: what is held is written out, interrupted or not,
// and the status is 1 unless every line went out.
int runAsked(const Options& options, TypedInput& input, HeldOutput& output, WalkMemory& memory,
             const InterruptFlag& interrupt, const ProgressWatch& watch) {
  bool whole = false;
  if (options.action == Action::periods) {
    whole = writePeriods(output, options.firstDeck, options.lastDeck, options.withSizes, memory,
                         interrupt, systemThreadServices(), watch);
  } else if (options.action == Action::cycleLengths) {
    whole = writeCycleLengths(output, options.cycleLengthsDeck, memory, interrupt,
                              systemThreadServices(), watch);
  } else if (options.action == Action::cycles) {
    whole = wentOutWhole(writeCycles(output, options.cyclesDeck, interrupt, watch), watch.language);
  } else if (options.action == Action::deckAfter) {
    whole = wentOutWhole(
        writeDeckAfter(output, options.cardCount, options.trialsAfter, interrupt, watch),
        watch.language);
  } else if (options.action == Action::experiment) {
    whole = writeExperiment(output, options.cardCount, options.trialCount, interrupt, watch);
  } else {
    return runDialogue(input, output, interrupt);
  }
  writeOutHeld(output);
  return whole && !output.failed ? 0 : 1;
}

int runOnStandardStreams(const Options& options, Language language) {
  // Without the stack the deck would not fit, and the program would die partway into its first
  // frame; end cleanly instead, before a byte is read or written.
  SystemError stackError{0};
  if (!reserveStack(stackError)) {
    reportFailure(texts::cannotReserveStack, stackError, language);
    return 1;
  }
  if (!findRoomForStack(stackError)) {
    reportFailure(texts::noRoomForStack, stackError, language);
    return 1;
  }
  // A deck walked without being laid out has its cycle lengths counted on the heap: asked for
  // before a byte is read or written, as the stack is.
  WalkMemory memory{{nullptr, 0}, nullptr};
  const bool walks = options.action == Action::cycleLengths ||
                     (options.action == Action::periods && options.lastDeck > DeckCapacity);
  if (walks && !takeWalkMemory(memory)) {
    reportFailure(texts::noMemoryForTheWalk, {0}, language);
    return 1;
  }
  const InterruptFlag& interrupt = catchInterrupts();
  SystemError readError{0};
  SystemError writeError{0};
  const Writing writing = options.action == Action::dialogue ? Writing::dialogue : Writing::record;
  HeldOutput output = openStandardOutput(writeError, writing, options.linuxText, language);
  TypedInput input = openTypedInput(standardInput(readError), &output);
  // The dialogue's bytes are its own. Where the lines stream onto the screen, they show the
  // progress already, and a line drawn between them would only mix with them; a form that writes
  // its answer only once it has it shows its progress there too.
  const bool dialogue = options.action == Action::dialogue;
  const ProgressScreen screen = dialogue ? ProgressScreen{} : progressScreen(language);
  const bool answersAtTheEnd =
      options.action == Action::cycleLengths ||
      (options.action == Action::periods && options.firstDeck == options.lastDeck);
  const bool watched =
      !dialogue && screen.device.isTerminal && (!output.device.isTerminal || answersAtTheEnd);
  const int status =
      runAsked(options, input, output, memory, interrupt, {watched ? &screen : nullptr, language});
  giveBackWalkMemory(memory);
  if (interrupted(interrupt)) {
    endByInterrupt(interrupt);
  }
  if (!finishOutput(output, writeError, language)) {
    return 1;
  }
  if (input.failed) {
    reportFailure(texts::cannotRead, readError, language);
  }
  return status;
}

}  // namespace

int runProgram(int count, const char* const* arguments) {
  const Options options = readOptions(count, arguments);
  const Language language = userLanguage();
  if (options.action == Action::refuse) {
    reportRefusal(options.refusal, language);
    return 2;
  }
  if (options.action == Action::help || options.action == Action::version) {
    return writeAbout(options.action, language);
  }
  return runOnStandardStreams(options, language);
}
