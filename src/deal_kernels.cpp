#include "deal_kernels.h"

#include <algorithm>
#include <cstring>
#include <utility>

// GCC and clang (MinGW-w64's too) build each kernel for its instructions by a target attribute
// and ask the processor with __builtin_cpu_supports. MSVC takes the intrinsics in any function
// and asks with __cpuidex and _xgetbv; clang-cl asks as MSVC does but still wants the attribute.
#if defined(__x86_64__) || defined(__i386__) || (defined(_M_X64) && !defined(_M_ARM64EC))
#if defined(__GNUC__) || defined(_MSC_VER)
#define DEAL_X86_KERNELS 1
#include <immintrin.h>
#endif
#endif

#ifdef DEAL_X86_KERNELS
// A pass's stores of one block are made inside the loop over the blocks: called, they would cost
// a call a block, and the compiler does not always inline them of itself.
#if defined(__GNUC__) || defined(__clang__)
#define DEAL_TARGET(features) __attribute__((target(features)))
#define DEAL_INLINE __attribute__((always_inline)) inline
#else
#define DEAL_TARGET(features)
#define DEAL_INLINE __forceinline
#endif
#if !defined(__GNUC__)
#include <intrin.h>  // __cpuidex
#endif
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

// The block's cards from its second on, then the first card of `next`. (Here and below, an
// all-lanes mask spells out every lane, which spares GCC's sanitized builds a false warning about
// the unmasked form's undefined pass-through value.)
constexpr std::int32_t Lanes = 16;

DEAL_TARGET("avx512f") __m512i shiftedIn(__m512i next, __m512i block) {
  return _mm512_maskz_alignr_epi32(0xFFFF, next, block, 1);
}

// Blocks b to lastBlock-1 each take the first card of the block after them: `block` already
// holds block b, `tail` the bottom block.
DEAL_TARGET("avx512f")
void moveBlocksUp(__m512i* blocks, std::int32_t b, std::int32_t lastBlock, __m512i block,
                  __m512i tail) {
  for (; b + 8 < lastBlock; b += 8) {
    const __m512i next1 = _mm512_load_si512(blocks + b + 1);
    const __m512i next2 = _mm512_load_si512(blocks + b + 2);
    const __m512i next3 = _mm512_load_si512(blocks + b + 3);
    const __m512i next4 = _mm512_load_si512(blocks + b + 4);
    const __m512i next5 = _mm512_load_si512(blocks + b + 5);
    const __m512i next6 = _mm512_load_si512(blocks + b + 6);
    const __m512i next7 = _mm512_load_si512(blocks + b + 7);
    const __m512i next8 = _mm512_load_si512(blocks + b + 8);
    _mm512_store_si512(blocks + b, shiftedIn(next1, block));
    _mm512_store_si512(blocks + b + 1, shiftedIn(next2, next1));
    _mm512_store_si512(blocks + b + 2, shiftedIn(next3, next2));
    _mm512_store_si512(blocks + b + 3, shiftedIn(next4, next3));
    _mm512_store_si512(blocks + b + 4, shiftedIn(next5, next4));
    _mm512_store_si512(blocks + b + 5, shiftedIn(next6, next5));
    _mm512_store_si512(blocks + b + 6, shiftedIn(next7, next6));
    _mm512_store_si512(blocks + b + 7, shiftedIn(next8, next7));
    block = next8;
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
DEAL_TARGET("avx512f")
void dealStepsAvx512(std::int32_t* cards, std::int32_t m, std::int32_t first, std::int32_t end) {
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

// Passes. A step stores the whole rest of the deck, so step by step a deck larger than the
// first-level cache streams through the second-level one at every step, and each step pays its
// own edges besides. The same stores can be made block by block instead: sixteen steps a pass,
// each block of the deck taking the stores of all sixteen steps, in step order, before the next
// block takes any. For steps i0 to i0+15 the cards dealt are the 32 from position i0 on: the held
// ones H[j] = D[i0+2j] and those put on the table, T[j] = D[i0+2j+1]. After t of the steps,
// position p holds D[p] below i0, T[p-i0] from i0 to i0+t-1, and E[p+t] from there on, E being
// the deck followed by H. So block b after step t is blocks b and b+1 of E shifted by t cards,
// with the table's cards laid over it at the top: each block is loaded once and stored sixteen
// times, each time with that step's own cards. Between passes the deck is as whole steps leave
// it, so the deal still stops only between steps.
constexpr std::int32_t StepsAPass = Lanes;

// Every store of a step is made, as the deal moves every card one slot a step: without this the
// compiler would keep only the last of a block's sixteen stores, which no load reads in between.
inline void makeTheStore() {
#ifdef __GNUC__
  __asm__ __volatile__("" ::: "memory");
#else
  _ReadWriteBarrier();
#endif
}

// The cards of `block` from card `Step` on, then those of `next`.
template <int Step>
DEAL_TARGET("avx512f")
__m512i shiftedBy(__m512i next, __m512i block) {
  if constexpr (Step == Lanes) {
    return next;
  } else {
    return _mm512_maskz_alignr_epi32(0xFFFF, next, block, Step);
  }
}

// The lanes below `count`, which may lie outside 0 to 16.
DEAL_TARGET("avx512f") __mmask16 lanesBelow(std::int32_t count) {
  return static_cast<__mmask16>(count <= 0 ? 0 : count >= Lanes ? 0xFFFF : (1u << count) - 1);
}

// A block past the head of the pass and above the bottom: one store per step.
template <int... Steps>
DEAL_INLINE DEAL_TARGET("avx512f") void storeAfterEachStep(__m512i* at, __m512i block, __m512i next,
                                                           std::integer_sequence<int, Steps...>) {
  ((_mm512_store_si512(at, shiftedBy<Steps + 1>(next, block)), makeTheStore()), ...);
}

// A block at the head of the pass or the bottom: the lanes below position i0+t-1 keep `dealt` (the
// cards above i0, then T). Position i0+t-1 itself takes the same card either way, T[t-1] being
// E[i0+2t-1], so a pass that starts at most one card into a block, as the deal's ranges from
// step 1 make every pass, has only that block at its head. Over the 32 lanes of the pass's first
// two blocks the lanes kept are the bits below i0 % 16 + t-1, of which this block takes those
// from `fromHead` (0, 16, or 63 for none): a shift and a subtraction a step, no branch. Only the
// bottom's lanes in the deck are stored. Returns the last store.
template <bool Bottom, int... Steps>
DEAL_INLINE DEAL_TARGET("avx512f") __m512i
    storeEdgeAfterEachStep(__m512i* at, __m512i block, __m512i next, __m512i dealt,
                           std::uint64_t headBit, unsigned fromHead, __mmask16 inDeck,
                           std::integer_sequence<int, Steps...>) {
  __m512i stored = block;
  ((stored =
        _mm512_mask_mov_epi32(shiftedBy<Steps + 1>(next, block),
                              static_cast<__mmask16>(((headBit << Steps) - 1) >> fromHead), dealt),
    Bottom ? _mm512_mask_store_epi32(at, inDeck, stored) : _mm512_store_si512(at, stored),
    makeTheStore()),
   ...);
  return stored;
}

constexpr auto EachStepOfAPass = std::make_integer_sequence<int, StepsAPass>();

// The pass needs the 32 cards from i0 in the deck, so the deal's last steps, and any steps short
// of a pass at a range's end, are made one at a time. The bottom block stays in a register from
// one pass to the next: loaded back from memory it would wait for its masked store.
DEAL_TARGET("avx512f")
void dealStepsAvx512InPasses(std::int32_t* cards, std::int32_t m, std::int32_t first,
                             std::int32_t end) {
  __m512i* blocks = reinterpret_cast<__m512i*>(cards);
  const std::int32_t lastBlock = (m - 1) / Lanes;
  const std::int32_t lastLane = (m - 1) % Lanes;
  const __mmask16 inDeck = lanesBelow(lastLane + 1);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i everyOther = _mm512_add_epi32(lanes, lanes);
  // E's last block in the deck takes H's first cards after the deck's last; the block after it
  // takes the rest of H.
  const __m512i lastWithHeld = _mm512_mask_add_epi32(lanes, static_cast<__mmask16>(~inDeck), lanes,
                                                     _mm512_set1_epi32(Lanes - 1 - lastLane));
  const __m512i restOfHeld = _mm512_and_si512(
      _mm512_add_epi32(lanes, _mm512_set1_epi32(Lanes - 1 - lastLane)), _mm512_set1_epi32(15));
  __m512i bottom = _mm512_maskz_load_epi32(inDeck, blocks + lastBlock);
  std::int32_t i0 = first;
  for (; i0 + StepsAPass <= end && i0 + 2 * StepsAPass <= m; i0 += StepsAPass) {
    const __m512i from = _mm512_loadu_si512(cards + i0);
    const __m512i fromSecond = _mm512_loadu_si512(cards + i0 + Lanes);
    const __m512i held = _mm512_permutex2var_epi32(from, everyOther, fromSecond);
    const __m512i table = _mm512_permutex2var_epi32(
        from, _mm512_add_epi32(everyOther, _mm512_set1_epi32(1)), fromSecond);
    const __m512i lastOfE = _mm512_permutex2var_epi32(bottom, lastWithHeld, held);
    const __m512i afterE = _mm512_maskz_permutexvar_epi32(0xFFFF, restOfHeld, held);
    const std::int32_t b0 = i0 / Lanes;
    // T laid out at its positions: lanes from i0 % 16 in block b0, the lanes below it in b0+1.
    const __m512i tableInPlace = _mm512_maskz_permutexvar_epi32(
        0xFFFF,
        _mm512_and_si512(_mm512_sub_epi32(lanes, _mm512_set1_epi32(i0 % Lanes)),
                         _mm512_set1_epi32(15)),
        table);
    __m512i block = b0 < lastBlock ? _mm512_load_si512(blocks + b0) : lastOfE;
    const __m512i firstDealt = _mm512_mask_mov_epi32(tableInPlace, lanesBelow(i0 % Lanes), block);
    const std::uint64_t headBit = std::uint64_t{1} << (i0 % Lanes);
    const std::int32_t headBlocks = i0 % Lanes < 2 ? 1 : 2;
    std::int32_t b = b0;
    for (; b < b0 + headBlocks && b < lastBlock; ++b) {
      const __m512i next = b + 1 < lastBlock ? _mm512_load_si512(blocks + b + 1) : lastOfE;
      storeEdgeAfterEachStep<false>(blocks + b, block, next, b == b0 ? firstDealt : tableInPlace,
                                    headBit, b == b0 ? 0 : Lanes, inDeck, EachStepOfAPass);
      block = next;
    }
    for (; b + 1 < lastBlock; ++b) {
      const __m512i next = _mm512_load_si512(blocks + b + 1);
      storeAfterEachStep(blocks + b, block, next, EachStepOfAPass);
      block = next;
    }
    if (b < lastBlock) {
      storeAfterEachStep(blocks + b, block, lastOfE, EachStepOfAPass);
      block = lastOfE;
      ++b;
    }
    const unsigned bottomFromHead = b == b0 ? 0 : b == b0 + 1 ? Lanes : 63;
    bottom =
        storeEdgeAfterEachStep<true>(blocks + b, block, afterE, b == b0 ? firstDealt : tableInPlace,
                                     headBit, bottomFromHead, inDeck, EachStepOfAPass);
  }
  if (i0 < end) {
    dealStepsAvx512(cards, m, i0, end);
  }
}

// Without AVX-512 the deck is worked in aligned 32-byte blocks of eight cards. AVX2 has no
// shift across two registers, so each block is rotated by one card once (vpermd, the one
// shuffle that crosses its halves) and a blend takes the next block's first card from that
// block's rotation, which serves again when the next block's turn comes.
constexpr std::int32_t EightCards = 8;

DEAL_TARGET("avx2") __m256i rotatedByOne(__m256i block) {
  return _mm256_permutevar8x32_epi32(block, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0));
}

// A block's cards from its second on, then lane 7 of `rotatedNext`: the next block's first card.
DEAL_TARGET("avx2") __m256i shiftedIn(__m256i rotatedNext, __m256i rotatedBlock) {
  return _mm256_blend_epi32(rotatedBlock, rotatedNext, 0x80);
}

// The lanes below `count` from `kept`, the others from `moved`.
DEAL_TARGET("avx2") __m256i keepLanesBelow(std::int32_t count, __m256i kept, __m256i moved) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes);
  return _mm256_blendv_epi8(moved, kept, below);
}

// The card in lane `lane` of `block`, in every lane.
DEAL_TARGET("avx2") __m256i cardInLane(__m256i block, std::int32_t lane) {
  return _mm256_permutevar8x32_epi32(block, _mm256_set1_epi32(lane));
}

// Blocks b to count-1 each take the first card of the block after them: `rotated` already holds
// block b rotated, and lane 7 of `afterLast` the card after block count-1.
DEAL_TARGET("avx2")
void moveBlocksUp(__m256i* blocks, std::int32_t b, std::int32_t count, __m256i rotated,
                  __m256i afterLast) {
  for (; b + 4 < count; b += 4) {
    const __m256i next1 = rotatedByOne(_mm256_load_si256(blocks + b + 1));
    const __m256i next2 = rotatedByOne(_mm256_load_si256(blocks + b + 2));
    const __m256i next3 = rotatedByOne(_mm256_load_si256(blocks + b + 3));
    const __m256i next4 = rotatedByOne(_mm256_load_si256(blocks + b + 4));
    _mm256_store_si256(blocks + b, shiftedIn(next1, rotated));
    _mm256_store_si256(blocks + b + 1, shiftedIn(next2, next1));
    _mm256_store_si256(blocks + b + 2, shiftedIn(next3, next2));
    _mm256_store_si256(blocks + b + 3, shiftedIn(next4, next3));
    rotated = next4;
  }
  for (; b + 1 < count; ++b) {
    const __m256i next = rotatedByOne(_mm256_load_si256(blocks + b + 1));
    _mm256_store_si256(blocks + b, shiftedIn(next, rotated));
    rotated = next;
  }
  if (b < count) {
    _mm256_store_si256(blocks + b, shiftedIn(afterLast, rotated));
  }
}

// AVX2 has no masked store that is cheap on every processor, so the bottom is the deck's last
// eight cards, unaligned, written with one store. Neither it nor the last aligned block above it,
// which it may overlap, is ever loaded back: a load that overlaps a store it does not match waits
// until the store is written to the cache, and at a small deck that would be every step. Both
// stay in registers from one step to the next. No slot past the deck is read or written; a deck
// of fewer than eight cards has no such bottom and takes the plain step.
DEAL_TARGET("avx2")
void dealStepsAvx2(std::int32_t* cards, std::int32_t m, std::int32_t first, std::int32_t end) {
  if (m < EightCards) {
    return dealStepsPlainly(cards, m, first, end);
  }
  const std::int32_t bottomStart = m - EightCards;
  __m256i* blocks = reinterpret_cast<__m256i*>(cards);
  __m256i* bottomSlots = reinterpret_cast<__m256i*>(cards + bottomStart);
  const std::int32_t lastBlock = (m - 1) / EightCards - 1;  // -1 when the bottom is block 0
  const std::int32_t afterLastLane = (lastBlock + 1) * EightCards - bottomStart;
  __m256i bottom = _mm256_loadu_si256(bottomSlots);
  __m256i last = lastBlock < 0 ? bottom : _mm256_load_si256(blocks + lastBlock);
  for (std::int32_t i = first; i < end; ++i) {
    const std::int32_t b = i / EightCards;
    const __m256i rotatedLast = rotatedByOne(last);
    __m256i held = cardInLane(bottom, i - bottomStart);
    if (b < lastBlock) {
      const __m256i current = _mm256_load_si256(blocks + b);
      const __m256i next =
          b + 1 < lastBlock ? rotatedByOne(_mm256_load_si256(blocks + b + 1)) : rotatedLast;
      const __m256i moved = shiftedIn(next, rotatedByOne(current));
      _mm256_store_si256(blocks + b, keepLanesBelow(i % EightCards, current, moved));
      moveBlocksUp(blocks, b + 1, lastBlock, next, rotatedLast);
      held = cardInLane(current, i % EightCards);
    } else if (b == lastBlock) {
      held = cardInLane(last, i % EightCards);
    }
    if (b <= lastBlock) {
      const __m256i moved = shiftedIn(cardInLane(bottom, afterLastLane), rotatedLast);
      last = keepLanesBelow(i - lastBlock * EightCards, last, moved);
      _mm256_store_si256(blocks + lastBlock, last);
    }
    bottom = keepLanesBelow(i - bottomStart, bottom, shiftedIn(held, rotatedByOne(bottom)));
    _mm256_storeu_si256(bottomSlots, bottom);
  }
}

// The AVX2 deal in passes of eight steps, as the AVX-512 one works in sixteen. A block shifted
// by t cards across itself and the next is one in-lane byte shift (vpalignr) of the two or of
// the pair of halves between them (vperm2i128, once a block): a shuffle a store or less.
template <int Step>
DEAL_TARGET("avx2")
__m256i shiftedBy(__m256i next, __m256i block) {
  const __m256i between = _mm256_permute2x128_si256(block, next, 0x21);
  if constexpr (Step < EightCards / 2) {
    return _mm256_alignr_epi8(between, block, 4 * Step);
  } else if constexpr (Step == EightCards / 2) {
    return between;
  } else if constexpr (Step < EightCards) {
    return _mm256_alignr_epi8(next, between, 4 * (Step - EightCards / 2));
  } else {
    return next;
  }
}

template <int... Steps>
DEAL_INLINE DEAL_TARGET("avx2") void storeAfterEachStep(__m256i* at, __m256i block, __m256i next,
                                                        std::integer_sequence<int, Steps...>) {
  ((_mm256_store_si256(at, shiftedBy<Steps + 1>(next, block)), makeTheStore()), ...);
}

// A block at the head of the pass: the lanes below position i0+t-1 keep `dealt`.
template <int... Steps>
DEAL_INLINE DEAL_TARGET("avx2") void storeHeadAfterEachStep(__m256i* at, __m256i block,
                                                            __m256i next, __m256i dealt,
                                                            std::int32_t dealtBefore,
                                                            std::integer_sequence<int, Steps...>) {
  ((_mm256_store_si256(
        at, keepLanesBelow(dealtBefore + Steps, dealt, shiftedBy<Steps + 1>(next, block))),
    makeTheStore()),
   ...);
}

// The bottom: the deck's last eight cards, unaligned, as the step kernel keeps them.
template <int... Steps>
DEAL_INLINE DEAL_TARGET("avx2") void storeBottomAfterEachStep(
    __m256i* at, __m256i bottom, __m256i held, std::integer_sequence<int, Steps...>) {
  ((_mm256_storeu_si256(at, shiftedBy<Steps + 1>(held, bottom)), makeTheStore()), ...);
}

constexpr auto EachStepOfAnAvx2Pass = std::make_integer_sequence<int, EightCards>();

// The aligned blocks from the pass's head up to those that the bottom covers, then the bottom,
// which may overlap the last of them: both take the same cards at every step. The bottom stays
// in a register from one pass to the next, as in the step kernel; a deck of fewer than sixteen
// cards makes no pass.
DEAL_TARGET("avx2")
void dealStepsAvx2InPasses(std::int32_t* cards, std::int32_t m, std::int32_t first,
                           std::int32_t end) {
  if (m < 2 * EightCards) {
    return dealStepsAvx2(cards, m, first, end);
  }
  __m256i* blocks = reinterpret_cast<__m256i*>(cards);
  __m256i* bottomSlots = reinterpret_cast<__m256i*>(cards + m - EightCards);
  // Blocks below `aboveBottom` are worked as blocks; block aboveBottom of E starts `intoBottom`
  // cards into the bottom followed by H.
  const std::int32_t aboveBottom = (m - 1) / EightCards;
  const std::int32_t intoBottom = aboveBottom * EightCards - (m - EightCards);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i fromIntoBottom = _mm256_add_epi32(lanes, _mm256_set1_epi32(intoBottom));
  const __m256i pastBottom = _mm256_cmpgt_epi32(fromIntoBottom, _mm256_set1_epi32(7));
  __m256i bottom = _mm256_loadu_si256(bottomSlots);
  std::int32_t i0 = first;
  for (; i0 + EightCards <= end && i0 + 2 * EightCards <= m; i0 += EightCards) {
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cards + i0));
    const __m256i fromSecond =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cards + i0 + EightCards));
    // The even cards, then the odd ones, of each half of the sixteen; the middle quarters
    // swapped put them in order.
    const __m256i held = _mm256_permute4x64_epi64(
        _mm256_castps_si256(
            _mm256_shuffle_ps(_mm256_castsi256_ps(from), _mm256_castsi256_ps(fromSecond), 0x88)),
        0xD8);
    const __m256i table = _mm256_permute4x64_epi64(
        _mm256_castps_si256(
            _mm256_shuffle_ps(_mm256_castsi256_ps(from), _mm256_castsi256_ps(fromSecond), 0xDD)),
        0xD8);
    const __m256i lastOfE =
        _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(bottom, fromIntoBottom),
                           _mm256_permutevar8x32_epi32(held, fromIntoBottom), pastBottom);
    const std::int32_t b0 = i0 / EightCards;
    const std::int32_t headLane = i0 % EightCards;
    const __m256i tableInPlace =
        _mm256_permutevar8x32_epi32(table, _mm256_sub_epi32(lanes, _mm256_set1_epi32(headLane)));
    __m256i block = _mm256_load_si256(blocks + b0);
    const __m256i firstDealt = keepLanesBelow(headLane, block, tableInPlace);
    const std::int32_t headBlocks = headLane < 2 ? 1 : 2;
    std::int32_t b = b0;
    for (; b < b0 + headBlocks && b < aboveBottom; ++b) {
      const __m256i next = b + 1 < aboveBottom ? _mm256_load_si256(blocks + b + 1) : lastOfE;
      storeHeadAfterEachStep(blocks + b, block, next, b == b0 ? firstDealt : tableInPlace,
                             i0 - b * EightCards, EachStepOfAnAvx2Pass);
      block = next;
    }
    for (; b + 1 < aboveBottom; ++b) {
      const __m256i next = _mm256_load_si256(blocks + b + 1);
      storeAfterEachStep(blocks + b, block, next, EachStepOfAnAvx2Pass);
      block = next;
    }
    if (b < aboveBottom) {
      storeAfterEachStep(blocks + b, block, lastOfE, EachStepOfAnAvx2Pass);
    }
    storeBottomAfterEachStep(bottomSlots, bottom, held, EachStepOfAnAvx2Pass);
    bottom = held;
  }
  if (i0 < end) {
    dealStepsAvx2(cards, m, i0, end);
  }
}

#ifdef __GNUC__

bool processorRunsAvx2() {
  return __builtin_cpu_supports("avx2");
}

bool processorRunsAvx512() {
  return __builtin_cpu_supports("avx512f");
}

#else

struct WideInstructions {
  bool avx2;
  bool avx512;
};

// The processor names its instructions in CPUID leaf 7; the operating system says in XCR0
// whether it saves the registers they use (XMM and YMM; for AVX-512 also the opmask and ZMM
// registers), and without that they cannot be used.
WideInstructions askProcessor() {
  int registers[4];  // eax, ebx, ecx, edx
  __cpuidex(registers, 0, 0);
  if (registers[0] < 7) {
    return {false, false};
  }
  __cpuidex(registers, 1, 0);
  const bool xcr0Readable = (registers[2] & (1 << 27)) != 0;  // OSXSAVE
  if (!xcr0Readable) {
    return {false, false};
  }
  const unsigned long long saved = _xgetbv(0);
  const bool ymmSaved = (saved & 0x06) == 0x06;
  const bool zmmSaved = (saved & 0xE6) == 0xE6;
  __cpuidex(registers, 7, 0);
  return {ymmSaved && (registers[1] & (1 << 5)) != 0, zmmSaved && (registers[1] & (1 << 16)) != 0};
}

const WideInstructions& processorInstructions() {
  static const WideInstructions instructions = askProcessor();
  return instructions;
}

bool processorRunsAvx2() {
  return processorInstructions().avx2;
}

bool processorRunsAvx512() {
  return processorInstructions().avx512;
}

#endif
#endif

}  // namespace

// Every kernel has its case, so the compiler points out one that is added without it; where
// the compiler cannot build the wide kernels (other processors) their cases fall back.
bool machineRuns(DealKernel kernel) {
  switch (kernel) {
    case DealKernel::plain:
      return true;
#ifdef DEAL_X86_KERNELS
    case DealKernel::avx2Steps:
    case DealKernel::avx2:
      return processorRunsAvx2();
    case DealKernel::avx512Steps:
    case DealKernel::avx512:
      return processorRunsAvx512();
#else
    case DealKernel::avx2Steps:
    case DealKernel::avx512Steps:
    case DealKernel::avx2:
    case DealKernel::avx512:
      return false;
#endif
  }
  return false;
}

DealKernel fastestDealKernel() {
  if (machineRuns(DealKernel::avx512)) {
    return DealKernel::avx512;
  }
  return machineRuns(DealKernel::avx2) ? DealKernel::avx2 : DealKernel::plain;
}

void dealStepsWith(DealKernel kernel, std::int32_t* cards, std::int32_t m, std::int32_t first,
                   std::int32_t end) {
  // Only steps 1 to m-2 move a card (m - 1 is formed only where it cannot overflow).
  first = std::max(first, 1);
  end = std::min(end, m < 2 ? 0 : m - 1);
  if (first >= end) {
    return;
  }
  switch (kernel) {
    case DealKernel::plain:
      return dealStepsPlainly(cards, m, first, end);
#ifdef DEAL_X86_KERNELS
    case DealKernel::avx2Steps:
      return dealStepsAvx2(cards, m, first, end);
    case DealKernel::avx512Steps:
      return dealStepsAvx512(cards, m, first, end);
    case DealKernel::avx2:
      return dealStepsAvx2InPasses(cards, m, first, end);
    case DealKernel::avx512:
      return dealStepsAvx512InPasses(cards, m, first, end);
#else
    case DealKernel::avx2Steps:
    case DealKernel::avx512Steps:
    case DealKernel::avx2:
    case DealKernel::avx512:
      return dealStepsPlainly(cards, m, first, end);
#endif
  }
}
