#include "dialogue.h"

#include "deck.h"

namespace {

// A bad answer is refused along with the rest of its line: whatever else was typed there
// was meant with it, and the next question should wait for a fresh line.
void refuse(ConsoleInput& input, ConsoleOutput& output, const Text& notice) {
  writeText(output, notice);
  dropLine(input);
}

// Asks until a number arrives. False when the dialogue must end instead: the input ended,
// or the prompt could not be written.
bool askNumber(ConsoleInput& input, ConsoleOutput& output, const Text& prompt,
               std::int32_t& answer) {
  for (;;) {
    writeText(output, prompt);
    if (output.failed) {
      return false;
    }
    switch (readNumber(input, answer)) {
      case ReadResult::number:
        return true;
      case ReadResult::endOfInput:
        return false;
      case ReadResult::notANumber:
        refuse(input, output, texts::notANumberNotice);
        break;
    }
  }
}

// The deck has room for DeckCapacity cards; a larger count is refused rather than run past it.
bool askCardCount(ConsoleInput& input, ConsoleOutput& output, std::int32_t& m) {
  for (;;) {
    if (!askNumber(input, output, texts::cardCountPrompt, m)) {
      return false;
    }
    if (m <= DeckCapacity) {
      return true;
    }
    refuse(input, output, texts::tooManyCardsNotice);
  }
}

// Closes the last line and sends what is still held, so no output is lost at the end.
int finish(const ConsoleInput& input, ConsoleOutput& output) {
  writeText(output, texts::lineEnd);
  writeOutHeld(output);
  return input.failed || output.failed ? 1 : 0;
}

}  // namespace

int runDialogue(ConsoleInput& input, ConsoleOutput& output) {
  Deck deck;
  std::int32_t m = 0;
  std::int32_t n = 0;
  for (;;) {
    writeText(output, texts::banner);
    if (!askCardCount(input, output, m) || !askNumber(input, output, texts::trialCountPrompt, n)) {
      return finish(input, output);
    }
    writeText(output, texts::startingDeckHeader);
    for (std::int32_t i = 0; i < m; ++i) {
      deck.cards[i] = i + 1;
      writeCard(output, deck.cards[i]);
    }
    for (std::int32_t k = 0; k < n; ++k) {
      // Once output cannot be written, the remaining trials would be work for nothing.
      if (output.failed) {
        return finish(input, output);
      }
      writeText(output, texts::trialHeader, k + 1);
      runTrial(deck, m);
      writeCards(output, deck.cards, m);
    }
    writeText(output, texts::lineEnd);
  }
}
