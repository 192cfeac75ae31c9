#pragma once

#include <cstdint>

// The ways this program can carry out the deal's steps. Both leave the deck's slots exactly as
// the described step does after every step: the plain one moves the rest of the deck with
// memmove, the other does the same move on the deck's aligned 64-byte blocks with AVX-512.
// (Shifting 16- or 32-byte blocks needs lane-crossing shuffles that leave them slower than
// memmove, so there is no SSE2 or AVX2 kernel: see bench/README.md.)
enum class DealKernel { plain, avx512 };

// Whether this machine (processor and compiler) can run the kernel.
bool machineRuns(DealKernel kernel);

// The fastest kernel that this machine runs.
DealKernel fastestDealKernel();

// The deal of cards[0] to cards[m-1] with the given kernel, which the machine must run. The
// cards start on a 64-byte boundary (as a Deck's do).
void dealUnderWith(DealKernel kernel, std::int32_t* cards, std::int32_t m);
