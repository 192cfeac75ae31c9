// The deal against the bare tail shifts it is made of and against the bytes it stores, each
// kernel forced, the card writer against snprintf, the number reader against strtol, and the
// period of the trial against a plain walk of its cycles; the cycles read out beside the
// period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "card_writer.h"
#include "cycles.h"
#include "deal_kernels.h"
#include "deck.h"
#include "deck_after.h"
#include "held_output.h"
#include "helpers.h"
#include "number_reader.h"
#include "period.h"
#include "shell_forms.h"
#include "texts.h"

namespace {

std::unique_ptr<Deck> startingDeck(std::int32_t m) {
  auto deck = std::make_unique<Deck>();
  layOutCards(deck->cards, DeckCapacity, m);
  return deck;
}

void BM_RunTrial(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  auto deck = startingDeck(m);
  for (auto _ : state) {
    runTrial(*deck, m, noInterrupt);
    benchmark::DoNotOptimize(deck->cards[0]);
  }
  state.SetBytesProcessed(state.iterations() * (std::int64_t{m} * m / 2) * 4);
}

// The memory traffic the deal cannot avoid: every tail moved up one slot, and nothing else.
void BM_TailShiftKernel(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  auto deck = startingDeck(m);
  std::int32_t* cards = deck->cards;
  for (auto _ : state) {
    for (std::int32_t i = 1; i + 1 < m; ++i) {
      std::memmove(cards + i, cards + i + 1, static_cast<std::size_t>(m - 1 - i) * sizeof *cards);
    }
    benchmark::DoNotOptimize(cards[0]);
  }
  state.SetBytesProcessed(state.iterations() * (std::int64_t{m} * m / 2) * 4);
}

// The deal alone with each kernel, forced; one the machine does not run is left out.
void BM_DealKernel(benchmark::State& state, DealKernel kernel) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  if (!machineRuns(kernel)) {
    state.SkipWithError("not run by this machine");
    return;
  }
  auto deck = startingDeck(m);
  for (auto _ : state) {
    dealStepsWith(kernel, deck->cards, m, 1, m);
    benchmark::DoNotOptimize(deck->cards[0]);
  }
  state.SetBytesProcessed(state.iterations() * (std::int64_t{m} * m / 2) * 4);
}

// The bytes one trial stores: step i of the deal rewrites cards i to m-1, which makes
// m(m-1)/2 - 1 cards over steps 1 to m-2, and picking up the pile rewrites all m.
std::int64_t bytesStoredByTrial(std::int32_t m) {
  return (std::int64_t{m} * (m - 1) / 2 - 1 + m) * 4;
}

// `count` aligned 64-byte lines stored over the deck's first `deckLines` again and again, so that
// they go to the cache the deal's stores go to, with the widest stores the machine has; four
// stores a turn, so that the loop does not hold them back.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx512f"))) void storeLinesAvx512(std::int32_t* cards,
                                                         std::int64_t deckLines,
                                                         std::int64_t count) {
  auto* lines = reinterpret_cast<__m512i*>(cards);
  const __m512i line = _mm512_set1_epi32(7);
  for (; count > 0; count -= deckLines) {
    const std::int64_t sweep = std::min(count, deckLines);
    std::int64_t k = 0;
    for (; k + 4 <= sweep; k += 4) {
      _mm512_store_si512(lines + k, line);
      _mm512_store_si512(lines + k + 1, line);
      _mm512_store_si512(lines + k + 2, line);
      _mm512_store_si512(lines + k + 3, line);
    }
    for (; k < sweep; ++k) {
      _mm512_store_si512(lines + k, line);
    }
  }
}

__attribute__((target("avx2"))) void storeLinesAvx2(std::int32_t* cards, std::int64_t deckLines,
                                                    std::int64_t count) {
  auto* halves = reinterpret_cast<__m256i*>(cards);
  const __m256i half = _mm256_set1_epi32(7);
  for (; count > 0; count -= deckLines) {
    const std::int64_t sweep = std::min(count, deckLines);
    std::int64_t k = 0;
    for (; k + 2 <= sweep; k += 2) {
      _mm256_store_si256(halves + 2 * k, half);
      _mm256_store_si256(halves + 2 * k + 1, half);
      _mm256_store_si256(halves + 2 * k + 2, half);
      _mm256_store_si256(halves + 2 * k + 3, half);
    }
    for (; k < sweep; ++k) {
      _mm256_store_si256(halves + 2 * k, half);
      _mm256_store_si256(halves + 2 * k + 1, half);
    }
  }
}
#endif

void storeLines(std::int32_t* cards, std::int64_t deckLines, std::int64_t count) {
#if defined(__x86_64__) || defined(__i386__)
  if (machineRuns(DealKernel::avx512)) {
    return storeLinesAvx512(cards, deckLines, count);
  }
  if (machineRuns(DealKernel::avx2)) {
    return storeLinesAvx2(cards, deckLines, count);
  }
#endif
  for (; count > 0; count -= deckLines) {
    std::fill_n(cards, std::min(count, deckLines) * 16, 7);
  }
}

// The floor of a trial: the bytes it stores and nothing else, in aligned stores.
void BM_StoreLimit(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  auto deck = startingDeck(m);
  const std::int64_t bytes = bytesStoredByTrial(m);
  const auto restCards = static_cast<std::int32_t>(bytes % 64 / 4);
  for (auto _ : state) {
    storeLines(deck->cards, m / 16, bytes / 64);
    std::fill_n(deck->cards, restCards, m);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

// The deck sizes every period benchmark runs on, in microseconds.
void deckSizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

// The deal's: each size from the first-level cache to the second, a half decade apart.
void dealSizes(benchmark::internal::Benchmark* benchmark) {
  for (const int m : {300, 1000, 3000, 10000, 30000, 100000}) {
    benchmark->Arg(m);
  }
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_RunTrial)->Apply(dealSizes);
BENCHMARK(BM_StoreLimit)->Apply(dealSizes);
BENCHMARK(BM_TailShiftKernel)->Apply(dealSizes);
BENCHMARK_CAPTURE(BM_DealKernel, plain, DealKernel::plain)->Apply(dealSizes);
BENCHMARK_CAPTURE(BM_DealKernel, avx2_steps, DealKernel::avx2Steps)->Apply(dealSizes);
BENCHMARK_CAPTURE(BM_DealKernel, avx512_steps, DealKernel::avx512Steps)->Apply(dealSizes);
BENCHMARK_CAPTURE(BM_DealKernel, avx2, DealKernel::avx2)->Apply(dealSizes);
BENCHMARK_CAPTURE(BM_DealKernel, avx512, DealKernel::avx512)->Apply(dealSizes);

bool discard(void*, const char*, std::size_t) {
  return true;
}

// A file of the dialogue's own bytes that keeps nothing.
constexpr OutputDevice discardingFile{.write = discard,
                                      .context = nullptr,
                                      .isTerminal = false,
                                      .readsUtf8 = false,
                                      .crLfLineEnds = true};

constexpr std::int32_t FullDeck = DeckCapacity;

void BM_WriteCards(benchmark::State& state) {
  HeldOutput output = openHeldOutput(discardingFile);
  for (auto _ : state) {
    for (std::int32_t card = 1; card <= FullDeck; ++card) {
      writeCard(output, card);
    }
  }
  state.SetItemsProcessed(state.iterations() * FullDeck);
}

// The same cards formatted by snprintf and held in the same buffer.
void BM_SnprintfCards(benchmark::State& state) {
  HeldOutput output = openHeldOutput(discardingFile);
  for (auto _ : state) {
    for (std::int32_t card = 1; card <= FullDeck; ++card) {
      char field[16];
      const int length = std::snprintf(field, sizeof field, "%5d", card);
      const std::string_view formatted(field, static_cast<std::size_t>(length));
      writeText(output, {formatted, formatted});
    }
  }
  state.SetItemsProcessed(state.iterations() * FullDeck);
}

BENCHMARK(BM_WriteCards)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnprintfCards)->Unit(benchmark::kMicrosecond);

// A deck of m cards written as the dialogue writes it (five characters a card) and as a line of
// plain numbers, as `deal-under M N` writes its decks.
void writeFields(HeldOutput& output, const std::int32_t* cards, std::int32_t m) {
  writeCards(output, cards, m);
}

void writeLine(HeldOutput& output, const std::int32_t* cards, std::int32_t m) {
  writePlainCards(output, cards, m, true);
}

void BM_WriteDeck(benchmark::State& state,
                  void (*write)(HeldOutput&, const std::int32_t*, std::int32_t)) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  const auto deck = startingDeck(m);
  HeldOutput output = openHeldOutput(discardingFile);
  for (auto _ : state) {
    write(output, deck->cards, m);
  }
  state.SetItemsProcessed(state.iterations() * m);
}

BENCHMARK_CAPTURE(BM_WriteDeck, fields, writeFields)
    ->Arg(100)
    ->Arg(FullDeck)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WriteDeck, plain, writeLine)
    ->Arg(100)
    ->Arg(FullDeck)
    ->Unit(benchmark::kMicrosecond);

// A million numbers of one to ten digits, some signed, between spaces and line ends.
const std::string& numbers() {
  static const std::string text = [] {
    std::string made;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 1000000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::int32_t value = static_cast<std::int32_t>(seed >> (seed % 31));
      made += std::to_string(i % 7 == 0 ? -value : value);
      made += i % 10 == 9 ? '\n' : ' ';
    }
    return made;
  }();
  return text;
}

struct MemoryText {
  const std::string* text;
  std::size_t offset;
};

std::ptrdiff_t readText(void* context, char* bytes, std::size_t capacity) {
  auto& source = *static_cast<MemoryText*>(context);
  const std::size_t count = std::min(capacity, source.text->size() - source.offset);
  std::memcpy(bytes, source.text->data() + source.offset, count);
  source.offset += count;
  return static_cast<std::ptrdiff_t>(count);
}

void BM_ReadNumbers(benchmark::State& state) {
  const std::string& text = numbers();
  for (auto _ : state) {
    MemoryText source{&text, 0};
    TypedInput input = openTypedInput({readText, &source}, nullptr);
    std::int32_t number = 0;
    std::int64_t sum = 0;
    while (readNumber(input, number) == ReadResult::number) {
      sum += number;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_StrtolNumbers(benchmark::State& state) {
  const std::string& text = numbers();
  for (auto _ : state) {
    const char* next = text.c_str();
    std::int64_t sum = 0;
    for (;;) {
      char* end = nullptr;
      const long number = std::strtol(next, &end, 10);
      if (end == next) {
        break;
      }
      sum += number;
      next = end;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_ReadNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrtolNumbers)->Unit(benchmark::kMillisecond);

void BM_Period(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    ExactInteger period = trialPeriod(m);
    benchmark::DoNotOptimize(period);
  }
}

// The floor of the period: the deck after one trial, laid out, which every walk starts from.
void BM_LayOutDeckAfterOneTrial(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  auto deck = std::make_unique<Deck>();
  for (auto _ : state) {
    layOutDeckAfterOneTrial(*deck, m);
    benchmark::DoNotOptimize(deck->cards[0]);
  }
}

// The reference: the same layout, then its cycles walked the plain way, one after another, each
// slot marked as it is visited; only the cycle lengths are gathered, not the period.
void BM_PlainCycleWalk(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  auto deck = std::make_unique<Deck>();
  for (auto _ : state) {
    layOutDeckAfterOneTrial(*deck, m);
    std::int64_t lengths = 0;
    for (std::int32_t start = 0; start < m; ++start) {
      std::int32_t length = 0;
      for (std::int32_t k = start; deck->cards[k] > 0; ++length) {
        const std::int32_t card = deck->cards[k];
        deck->cards[k] = -card;
        k = card - 1;
      }
      lengths += std::int64_t{length} * length;
    }
    benchmark::DoNotOptimize(lengths);
  }
}

// One processor: each period is worked out on the benchmark's thread as it is written. (The
// table on every processor is timed as a whole run by bench/run.sh.)
int oneProcessor() {
  return 1;
}

constexpr ThreadServices oneThread{oneProcessor, nullptr, nullptr, nullptr, nullptr};

// The whole table, sizes and periods, into a device that discards it.
void BM_PeriodTable(benchmark::State& state) {
  WalkMemory memory{};  // no size beyond the deck's, so none is walked
  for (auto _ : state) {
    HeldOutput output = openHeldOutput(discardingFile);
    writePeriods(output, 1, DeckCapacity, true, memory, noInterrupt, oneThread);
    writeOutHeld(output);
  }
}

BENCHMARK(BM_Period)->Apply(deckSizes);
BENCHMARK(BM_LayOutDeckAfterOneTrial)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCycleWalk)->Apply(deckSizes);
BENCHMARK(BM_PeriodTable)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cycles found and every position read out, with nothing written.
void BM_TrialCycles(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  TrialCycles cycles;
  std::int32_t positions[256];
  for (auto _ : state) {
    findTrialCycles(cycles, m);
    std::int64_t read = 0;
    while (nextTrialCycle(cycles)) {
      for (std::int32_t count; (count = readCyclePositions(cycles, positions, 256)) > 0;) {
        read += positions[count - 1];
      }
    }
    releaseTrialCycles(cycles);
    benchmark::DoNotOptimize(read);
  }
}

// The lines of the cycles, written into a device that discards them: 589 KB at 100,000 cards.
void BM_CycleLines(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    HeldOutput output = openHeldOutput(discardingFile);
    writeCycles(output, m, noInterrupt);
    writeOutHeld(output);
  }
}

// The deck after K trials laid out, with nothing written: K of one digit, or of a thousand.
void BM_DeckAfterTrials(benchmark::State& state) {
  const auto m = static_cast<std::int32_t>(state.range(0));
  const std::string trials(static_cast<std::size_t>(state.range(1)), '7');
  std::vector<std::int32_t> cards(static_cast<std::size_t>(m));
  for (auto _ : state) {
    std::fill(cards.begin(), cards.end(), 0);
    layOutDeckAfterTrials(cards.data(), m, trials, noInterrupt);
    benchmark::DoNotOptimize(cards[0]);
  }
}

BENCHMARK(BM_TrialCycles)->Apply(deckSizes);
BENCHMARK(BM_CycleLines)->Apply(deckSizes);
BENCHMARK(BM_DeckAfterTrials)
    ->ArgsProduct({{1000, 100000, 10000000}, {1, 1000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
