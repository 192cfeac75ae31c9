#pragma once

#include "console.h"
#include "interrupt.h"

// The program's texts, in Shift_JIS as it holds them and in UTF-8 for screens that read it.
namespace texts {

inline constexpr Text banner{
    "Ctrl+C\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\n",
    "Ctrl+Cで終了します\n",
};
inline constexpr Text cardCountPrompt{
    "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x81\x46"
    "m = ",
    "カード枚数：m = ",
};
inline constexpr Text trialCountPrompt{
    "\x8E\x8E\x8D\x73\x89\xF1\x90\x94\x81\x46"
    "n = ",
    "試行回数：n = ",
};
inline constexpr Text startingDeckHeader{
    "\x8E\x8E\x8D\x73\x91\x4F\x81\x46\n",
    "試行前：\n",
};
// "%d" stands for the trial number, counted from 1.
inline constexpr Text trialHeader{
    "\n%d\x89\xF1\x96\xDA:\n",
    "\n%d回目:\n",
};
inline constexpr Text lineEnd{"\n", "\n"};
inline constexpr Text notANumberNotice{
    "\x90\x94\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
    "数値を入力してください\n",
};
inline constexpr Text tooManyCardsNotice{
    "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x82\xCD"
    "100000"
    "\x88\xC8\x89\xBA\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n",
    "カード枚数は100000以下にしてください\n",
};

inline constexpr const Text* all[] = {
    &banner,      &cardCountPrompt, &trialCountPrompt, &startingDeckHeader,
    &trialHeader, &lineEnd,         &notANumberNotice, &tooManyCardsNotice,
};

}  // namespace texts

// Runs the experiment over and over: asks for the number of cards and of trials, prints the
// starting deck and the deck after each trial. Returns the exit status once the input ends
// (0) or a read or write fails (1). Once `interrupt` is set it stops where it is, writes out
// what is held and returns 1; the caller then ends the process by the interrupt itself.
int runDialogue(ConsoleInput& input, ConsoleOutput& output, const InterruptFlag& interrupt);
