#include "dialogue.h"

#include <algorithm>

#include "card_writer.h"
#include "deck.h"
#include "texts.h"

namespace {

// A bad answer is refused along with the rest of its line: whatever else was typed there
// was meant with it, and the next question should wait for a fresh line.
void refuseAnswer(TypedInput& input, HeldOutput& output, const Text& notice) {
  writeText(output, notice);
  dropLine(input);
}

// Asks until a number arrives. False when the dialogue must end instead: the input ended or
// was interrupted, or the prompt could not be written (at a terminal that shows only when the
// read begins).
bool askNumber(TypedInput& input, HeldOutput& output, const Text& prompt, std::int32_t& answer) {
  for (;;) {
    writeText(output, prompt);
    const ReadResult result = readNumber(input, answer);
    if (output.failed) {
      return false;
    }
    switch (result) {
      case ReadResult::number:
        return true;
      case ReadResult::endOfInput:
        return false;
      case ReadResult::notANumber:
        refuseAnswer(input, output, texts::notANumberNotice);
        break;
    }
  }
}

// The deck has room for DeckCapacity cards; a larger count is refused rather than run past it.
bool askCardCount(TypedInput& input, HeldOutput& output, std::int32_t& m) {
  for (;;) {
    if (!askNumber(input, output, texts::cardCountPrompt, m)) {
      return false;
    }
    if (m <= DeckCapacity) {
      return true;
    }
    refuseAnswer(input, output, texts::tooManyCardsNotice);
  }
}

// How a run writes its decks: the dialogue's, each deck's cards in five-character fields after
// its trial's header; or the experiment's, each deck a line of plain numbers for shell tools.
enum class DeckForm { dialogue, lines };

// Cards of a deck go out in slices, so that an interrupt is noticed between cards within
// microseconds even in the longest deck, at the cost of one look per slice.
constexpr std::int32_t CardsBetweenLooks = 256;

// A trial on this many cards or more keeps the processor busy for milliseconds (about m*m/2 cards
// move).
constexpr std::int32_t LongTrialCards = 4096;

// False when interrupted partway.
bool writeDeck(const Deck& deck, std::int32_t m, HeldOutput& output, DeckForm form,
               const InterruptFlag& interrupt) {
  for (std::int32_t i = 0; i < m; i += CardsBetweenLooks) {
    if (interrupted(interrupt)) {
      return false;
    }
    const std::int32_t count = std::min(CardsBetweenLooks, m - i);
    if (form == DeckForm::dialogue) {
      writeCards(output, deck.cards + i, count);
    } else {
      writePlainCards(output, deck.cards + i, count, i == 0);
    }
  }
  if (form == DeckForm::lines) {
    writeText(output, texts::lineEnd);
  }
  return true;
}

// The n trials of one run, each deck written after its trial. False when the run must end
// early: the output failed (the remaining trials would be work for nothing) or the user
// interrupted. Each trial looks at the interrupt itself: with no cards the deal and the deck
// never do, yet billions of trials may be asked for. The experiment's trials show their progress;
// the dialogue's bytes are its own, so it passes no line.
bool writeTrials(Deck& deck, std::int32_t m, std::int32_t n, HeldOutput& output, DeckForm form,
                 const InterruptFlag& interrupt, ProgressLine* progress = nullptr) {
  for (std::int32_t k = 0; k < n; ++k) {
    if (output.failed || interrupted(interrupt)) {
      return false;
    }
    if (form == DeckForm::dialogue) {
      writeText(output, texts::trialHeader, k + 1);
    }
    // What is gathered for the screen is shown before a long trial starts, so that the screen
    // never waits on more than one shorter trial.
    if (m >= LongTrialCards) {
      showGathered(output);
    }
    if (!runTrial(deck, m, interrupt) || !writeDeck(deck, m, output, form, interrupt)) {
      return false;
    }
    if (progress != nullptr) {
      showProgress(*progress, static_cast<std::uint64_t>(k) + 1, static_cast<std::uint64_t>(k) + 1);
    }
  }
  return true;
}

bool writeStartingDeck(Deck& deck, std::int32_t m, HeldOutput& output, DeckForm form,
                       const InterruptFlag& interrupt) {
  layOutStartingDeck(deck, m);
  return writeDeck(deck, m, output, form, interrupt);
}

// The starting deck under its header, then the trials.
bool writeDecksOfRun(Deck& deck, std::int32_t m, std::int32_t n, HeldOutput& output,
                     const InterruptFlag& interrupt) {
  writeText(output, texts::startingDeckHeader);
  return writeStartingDeck(deck, m, output, DeckForm::dialogue, interrupt) &&
         writeTrials(deck, m, n, output, DeckForm::dialogue, interrupt);
}

// Sends what is still held, so no output is lost at the end. The last line is closed when the
// input ended; after an interrupt nothing is added, so the output ends where the program was.
int finish(const TypedInput& input, HeldOutput& output, const InterruptFlag& interrupt) {
  if (!interrupted(interrupt)) {
    writeText(output, texts::lineEnd);
  }
  writeOutHeld(output);
  return input.failed || output.failed || interrupted(interrupt) ? 1 : 0;
}

}  // namespace

int runDialogue(TypedInput& input, HeldOutput& output, const InterruptFlag& interrupt) {
  Deck deck;
  std::int32_t m = 0;
  std::int32_t n = 0;
  while (!interrupted(interrupt)) {
    writeText(output, texts::banner);
    if (!askCardCount(input, output, m) || !askNumber(input, output, texts::trialCountPrompt, n) ||
        !writeDecksOfRun(deck, m, n, output, interrupt)) {
      break;
    }
    writeText(output, texts::lineEnd);
  }
  return finish(input, output, interrupt);
}

bool writeExperiment(HeldOutput& output, std::int32_t m, std::int32_t n,
                     const InterruptFlag& interrupt, const ProgressWatch& watch) {
  Deck deck;
  ProgressLine progress = startProgress(watch, texts::trialsDone, static_cast<std::uint64_t>(n),
                                        static_cast<std::uint64_t>(n));
  const bool whole = writeStartingDeck(deck, m, output, DeckForm::lines, interrupt) &&
                     writeTrials(deck, m, n, output, DeckForm::lines, interrupt, &progress) &&
                     !output.failed;
  endProgress(progress);
  return whole;
}
