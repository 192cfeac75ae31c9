#pragma once

#include <cstdint>

// The ways this program can carry out the deal's steps. All leave the deck's slots exactly as
// the described steps do, after every step they are asked for. The plain one moves the rest of
// the deck with memmove, a step at a time. The others do the same moves on the deck's aligned
// blocks, 64 bytes with AVX-512 and 32 bytes with AVX2: `avx512Steps` and `avx2Steps` step by
// step over the whole deck, `avx512` and `avx2` in passes of as many steps as a block has cards,
// each block taking every step's store in turn before the next block takes any (the same stores,
// in an order that keeps the block in the first-level cache). (16-byte blocks with SSE2 or SSSE3
// took 1.6 to 2.4 times memmove's time, so there is no kernel for them: see bench/README.md.)
enum class DealKernel { plain, avx2Steps, avx512Steps, avx2, avx512 };

// Whether this machine (processor and compiler) can run the kernel.
bool machineRuns(DealKernel kernel);

// The fastest kernel that this machine runs.
DealKernel fastestDealKernel();

// Steps first to end-1 of the deal of cards[0..m-1] with the given kernel, which the machine
// must run. Step i holds the card at position i, moves the rest of the deck up one slot and
// puts the held card at the bottom; steps run in order from 1, and a deal may stop between
// ranges and go on later. Steps outside 1 to m-2 move nothing and are skipped. The kernels
// work on the deck's aligned blocks of up to 64 bytes, so `cards` must be 64-byte aligned.
void dealStepsWith(DealKernel kernel, std::int32_t* cards, std::int32_t m, std::int32_t first,
                   std::int32_t end);
