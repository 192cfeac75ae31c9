#include "deal_kernels.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define DEAL_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace {

// Step i of the deal as described: the card at position i is held, the rest of the deck moves
// up one slot, and the held card goes to the bottom. The last step moves nothing, so it is
// left out.
void dealStepsPlainly(std::int32_t* cards, std::int32_t m, std::int32_t first, std::int32_t end) {
  for (std::int32_t i = first; i < end; ++i) {
    const std::int32_t card = cards[i];
    std::memmove(cards + i, cards + i + 1, static_cast<std::size_t>(m - 1 - i) * sizeof *cards);
    cards[m - 1] = card;
  }
}

#ifdef DEAL_X86_KERNELS

// Why blocks: memmove loads each piece one card past where it stores it, so most of its loads
// straddle two cache lines. Loading the deck's aligned 64-byte blocks whole and shifting each by
// one card in a register (valignd) takes one line per load and one per store.

// The block's cards from its second on, then the first card of `next`. (The all-lanes mask
// spells out every lane, which spares GCC's sanitized builds a false warning about the
// unmasked form's undefined pass-through value.)
__attribute__((target("avx512f"))) __m512i shiftedIn(__m512i next, __m512i block) {
  return _mm512_maskz_alignr_epi32(0xFFFF, next, block, 1);
}

// Blocks b to lastBlock-1 each take the first card of the block after them: `block` already
// holds block b, `tail` the bottom block.
__attribute__((target("avx512f"))) void moveBlocksUp(__m512i* blocks, std::int32_t b,
                                                     std::int32_t lastBlock, __m512i block,
                                                     __m512i tail) {
  for (; b + 4 < lastBlock; b += 4) {
    const __m512i next1 = _mm512_load_si512(blocks + b + 1);
    const __m512i next2 = _mm512_load_si512(blocks + b + 2);
    const __m512i next3 = _mm512_load_si512(blocks + b + 3);
    const __m512i next4 = _mm512_load_si512(blocks + b + 4);
    _mm512_store_si512(blocks + b, shiftedIn(next1, block));
    _mm512_store_si512(blocks + b + 1, shiftedIn(next2, next1));
    _mm512_store_si512(blocks + b + 2, shiftedIn(next3, next2));
    _mm512_store_si512(blocks + b + 3, shiftedIn(next4, next3));
    block = next4;
  }
  for (; b + 1 < lastBlock; ++b) {
    const __m512i next = _mm512_load_si512(blocks + b + 1);
    _mm512_store_si512(blocks + b, shiftedIn(next, block));
    block = next;
  }
  if (b < lastBlock) {
    _mm512_store_si512(blocks + b, shiftedIn(tail, block));
  }
}

// Masks take the edges as blocks too: the first block keeps the cards already on the table, and
// the bottom block, which every step rewrites, stays in a register from one step to the next.
// Its lanes past the deck are never loaded or stored.
__attribute__((target("avx512f"))) void dealStepsAvx512(std::int32_t* cards, std::int32_t m,
                                                        std::int32_t first, std::int32_t end) {
  constexpr std::int32_t Lanes = 16;
  const std::int32_t last = m - 1;
  __m512i* blocks = reinterpret_cast<__m512i*>(cards);
  const std::int32_t lastBlock = last / Lanes;
  const unsigned lastLane = static_cast<unsigned>(last % Lanes);
  const __mmask16 inDeck = static_cast<__mmask16>((2u << lastLane) - 1);
  const __mmask16 bottom = static_cast<__mmask16>(1u << lastLane);
  __m512i tail = _mm512_maskz_load_epi32(inDeck, blocks + lastBlock);
  for (std::int32_t i = first; i < end; ++i) {
    const std::int32_t b = i / Lanes;
    const __m512i heldLane = _mm512_set1_epi32(i % Lanes);
    __mmask16 onTable = static_cast<__mmask16>((1u << (i % Lanes)) - 1);
    // The held card is taken from the register that holds its block: read back from memory
    // it would wait for the bottom block's masked store, which is not forwarded to a load.
    __m512i holding = tail;
    if (b < lastBlock) {
      const __m512i current = _mm512_load_si512(blocks + b);
      const __m512i second = b + 1 < lastBlock ? _mm512_load_si512(blocks + b + 1) : tail;
      const __m512i moved = shiftedIn(second, current);
      _mm512_store_si512(blocks + b, _mm512_mask_mov_epi32(moved, onTable, current));
      moveBlocksUp(blocks, b + 1, lastBlock, second, tail);
      holding = current;
      onTable = 0;
    }
    const __m512i moved =
        _mm512_mask_permutexvar_epi32(shiftedIn(tail, tail), bottom, heldLane, holding);
    tail = _mm512_mask_mov_epi32(moved, onTable, tail);
    _mm512_mask_store_epi32(blocks + lastBlock, inDeck, tail);
  }
}

#endif

}  // namespace

// Every kernel has its case, so the compiler points out one that is added without it; where
// the compiler cannot build the AVX-512 kernel (MSVC, other processors) its case falls back.
bool machineRuns(DealKernel kernel) {
  switch (kernel) {
    case DealKernel::plain:
      return true;
    case DealKernel::avx512:
#ifdef DEAL_X86_KERNELS
      return __builtin_cpu_supports("avx512f");
#else
      return false;
#endif
  }
  return false;
}

DealKernel fastestDealKernel() {
  return machineRuns(DealKernel::avx512) ? DealKernel::avx512 : DealKernel::plain;
}

void dealStepsWith([[maybe_unused]] DealKernel kernel, std::int32_t* cards, std::int32_t m,
                   std::int32_t first, std::int32_t end) {
  // Only steps 1 to m-2 move a card (m - 1 is formed only where it cannot overflow).
  first = std::max(first, 1);
  end = std::min(end, m < 2 ? 0 : m - 1);
  if (first >= end) {
    return;
  }
#ifdef DEAL_X86_KERNELS
  if (kernel == DealKernel::avx512) {
    return dealStepsAvx512(cards, m, first, end);
  }
#endif
  dealStepsPlainly(cards, m, first, end);
}
