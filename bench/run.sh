#!/usr/bin/env bash
# The figures table: the deal against its bare memmove kernel (Google Benchmark), then whole runs
# of deal-under against the plain printf/scanf version and against the write floor, output to a
# file and at a terminal, and the period of the trial and its cycles.
# Usage: bench/run.sh BUILD_DIR   (needs hyperfine and GNU time: apt-get install hyperfine time)
set -euo pipefail
build=${1:-build}
deal=$build/deal-under
plain=$build/bench/plain_deal
floor=$build/bench/write_floor
rounds=${ROUNDS:-5}
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (apt-get install hyperfine time)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-42s %12s %12s %12s %7s %7s\n' figure deal reference floor ratio floor/ref

# The deal from Google Benchmark: medians of interleaved runs, the store limit (the bytes a trial
# stores, stored and nothing else) as the floor. runTrial against the tail shifts alone (one
# memmove per step) and against the store limit, beside the AVX-512 kernel that works step by
# step; each block kernel forced against the plain memmove deal, the AVX2 ones once more with
# glibc held to its AVX2 memmove, as a processor without AVX-512 runs them.
sizes='300 1000 3000 10000 30000 100000'
size_pattern="(${sizes// /|})"
deal_medians() {
  "$build/bench/deal_bench" --benchmark_filter="$1" --benchmark_repetitions="$rounds" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, -v prefix="$2" '$1 ~ /_median"$/ { name = $1; gsub(/"|_median/, "", name); print prefix name, $4 }'
}
{
  deal_medians "^BM_(RunTrial|TailShiftKernel|StoreLimit|DealKernel/[a-z0-9_]+)/$size_pattern\$" ""
  GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512VL \
    deal_medians "^BM_DealKernel/(plain|avx2|avx2_steps)/$size_pattern\$" held-
} >"$work/deal"
awk -v sizes="$sizes" '
  { time[$1] = $2 }
  function row(figure, deal, reference, m,   d, r, f) {
    d = deal "/" m; r = reference "/" m; f = "BM_StoreLimit/" m
    if (!(d in time) || !(r in time)) { printf "%-42s %12s\n", figure ", m=" m, "not run"; return }
    printf "%-42s %9.1f us %9.1f us %9.1f us %7.3f %7.3f\n", figure ", m=" m, time[d], time[r],
      time[f], time[d] / time[r], time[f] / time[r]
  }
  END {
    count = split(sizes, size, " ")
    for (i = 1; i <= count; i++) {
      m = size[i]
      row("runTrial / store limit", "BM_RunTrial", "BM_StoreLimit", m)
      row("avx512 steps / store limit", "BM_DealKernel/avx512_steps", "BM_StoreLimit", m)
      row("runTrial / memmove kernel", "BM_RunTrial", "BM_TailShiftKernel", m)
      row("avx512 deal / memmove deal", "BM_DealKernel/avx512", "BM_DealKernel/plain", m)
      row("avx2 deal / memmove deal", "BM_DealKernel/avx2", "BM_DealKernel/plain", m)
      row("avx2 deal / AVX2 memmove deal", "held-BM_DealKernel/avx2", "held-BM_DealKernel/plain", m)
      row("avx2 steps / AVX2 memmove deal", "held-BM_DealKernel/avx2_steps",
          "held-BM_DealKernel/plain", m)
    }
  }' "$work/deal"

# Medians in seconds of whole runs of the given commands, one a line in the order given. They take
# turns going first, round by round, so that none always runs on a warmer or cooler machine: each
# round runs every command RUNS times after WARMUP runs.
# Usage: medians RUNS WARMUP COMMAND...
medians() {
  local runs=$1 warmup=$2
  shift 2
  local commands=("$@") count=$#
  : >"$work/times"
  for ((round = 0; round < rounds; round++)); do
    local order=("${commands[@]:round % count}" "${commands[@]:0:round % count}")
    hyperfine --style none --warmup "$warmup" --runs "$runs" --export-csv "$work/round.csv" \
      "${order[@]}" >/dev/null 2>&1
    tail -n +2 "$work/round.csv" >>"$work/times"
  done
  local command
  for command in "${commands[@]}"; do
    awk -F, -v command="$command" '$1 == command { print $4 }' "$work/times" | sort -g |
      awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
  done
}

# The quotient a / b, for the ratio columns.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'
}

# A run's peak memory differs from the next by up to 400 KiB where the system lays out the process
# at random (its stack, its libraries); without that (setarch -R) it is the same every time.
# Usage: peak_kib COMMAND... (standard input as the caller gives it)
peak_kib() {
  setarch -R /usr/bin/time -f %M "$@" >"$work/out" 2>"$work/rss" || true
  tail -n 1 "$work/rss"
}

# Median seconds of deal, plain and the write floor on one input.
compare() {
  local name=$1 input=$2 runs=$3
  printf '%s\n' "$input" >"$work/input"
  "$deal" <"$work/input" >"$work/out"
  local bytes
  bytes=$(stat -c %s "$work/out")
  local times
  mapfile -t times < <(medians "$runs" 1 "$deal < $work/input > $work/out" \
    "$plain < $work/input > $work/out" "$floor $bytes > $work/out")
  printf '%-42s %10.4f s %10.4f s %10.4f s %7.3f %7.3f\n' "$name" "${times[@]}" \
    "$(ratio "${times[0]}" "${times[1]}")" "$(ratio "${times[2]}" "${times[1]}")"
}

compare "deal-heavy m=20000 n=50 / plain" "20000 50" 2
compare "deal-heavy m=100000 n=3 / plain" "100000 3" 2
compare "output-heavy m=100 n=100000 / plain" "100 100000" 3
compare "mid m=10 n=1000000 / plain" "10 1000000" 3
compare "mid m=1000 n=10000 / plain" "1000 10000" 3

printf '%s\n' "100000 3" >"$work/input"
deal_kib=$(peak_kib "$deal" <"$work/input")
plain_kib=$(peak_kib "$plain" <"$work/input")
printf '%-42s %8s KiB %8s KiB %12s %7.3f %7s\n' "peak memory m=100000 n=3 / plain" \
  "$deal_kib" "$plain_kib" "-" "$(ratio "$deal_kib" "$plain_kib")" "-"


# The experiment from the command line against the same run answered in the dialogue, into a
# file; the floor is the experiment's own bytes written in 512-byte writes and nothing else.
printf '\n%-42s %12s %12s %12s %7s %7s\n' "deal-under M N / dialogue" "M N" dialogue floor ratio \
  floor/dia
experiment() {
  local m=$1 n=$2 runs=$3
  printf '%s %s\n' "$m" "$n" >"$work/input"
  "$deal" "$m" "$n" >"$work/out"
  local times
  mapfile -t times < <(medians "$runs" 1 "$deal $m $n > $work/out" \
    "$deal < $work/input > $work/out" "$floor $(stat -c %s "$work/out") > $work/out")
  printf '%-42s %10.4f s %10.4f s %10.4f s %7.3f %7.3f\n' "m=$m n=$n" "${times[@]}" \
    "$(ratio "${times[0]}" "${times[1]}")" "$(ratio "${times[2]}" "${times[1]}")"
}
experiment 20000 20 2
experiment 100 100000 3
experiment 10 1000000 3
for answers in "20000 20" "100000 1"; do
  printf '%s\n' "$answers" >"$work/input"
  read -r m n <<<"$answers"
  experiment_kib=$(peak_kib "$deal" "$m" "$n" </dev/null)
  dialogue_kib=$(peak_kib "$deal" <"$work/input")
  printf '%-42s %8s KiB %8s KiB %12s %7.3f\n' "peak memory m=$m n=$n" "$experiment_kib" \
    "$dialogue_kib" "-" "$(ratio "$experiment_kib" "$dialogue_kib")"
done

# The period of the trial: one deck size alone and the whole table, medians of hyperfine runs and
# the peak memory by GNU time. The input is empty, so a program without the option ends at once.
printf '\n%-34s %12s %12s %24s\n' period seconds "peak memory" goal
period() {
  local range=$1 runs=$2 goal=$3
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/period.csv" \
    "$deal --period $range < /dev/null > $work/out" >/dev/null 2>&1
  /usr/bin/time -f %M "$deal" --period "$range" </dev/null >"$work/out" 2>"$work/rss" || true
  printf '%-34s %10.4f s %8s KiB %24s\n' "deal-under --period $range" \
    "$(tail -n 1 "$work/period.csv" | cut -d, -f4)" "$(tail -n 1 "$work/rss")" "$goal"
}
period 100000 "$((rounds * 2))" "<= 0.050 s"
period 1-100000 "$rounds" "<= 15 s"

# The whole table held to 1, 2, 4, ... of the machine's processors by taskset, side by side, each
# against one; on one it is worked out size by size, as --period M is. The lines are the same
# whichever. Then the peak memory on one and on all.
printf '\n%-34s %12s %12s %24s\n' "period table" seconds "/ one" goal
table_commands=()
for ((count = 1; count <= $(nproc); count *= 2)); do
  table_commands+=("taskset -c 0-$((count - 1)) $deal --period 1-100000 > $work/out")
done
mapfile -t table_times < <(medians 1 0 "${table_commands[@]}")
for ((i = 0, count = 1; i < ${#table_times[@]}; i++, count *= 2)); do
  goal=$([[ $count -ge 8 ]] && echo "<= 0.3" || echo "")
  printf '%-34s %10.4f s %12.3f %24s\n' "on $count processor(s)" "${table_times[i]}" \
    "$(ratio "${table_times[i]}" "${table_times[0]}")" "$goal"
done
taskset -c 0 "$deal" --period 1-100000 >"$work/one"
"$deal" --period 1-100000 >"$work/all"
cmp -s "$work/one" "$work/all" && same="the same lines" || same="DIFFERENT LINES"
for cores in 0 "0-$(($(nproc) - 1))"; do
  printf '%-34s %8s KiB\n' "peak memory on processors $cores" \
    "$(peak_kib taskset -c "$cores" "$deal" --period 1-100000 </dev/null)"
done
echo "on one processor and on all: $same"

# The cycles of the largest deck against its period, side by side: the three take turns going
# first, round by round, as the whole runs above do; the floor writes the cycles' bytes in
# 512-byte writes and does nothing else. Medians of every run, and the peak memory of each.
printf '\n%-34s %10s %10s %10s %7s %9s\n' "cycles / period" cycles period floor ratio floor/per
"$deal" --cycles 100000 </dev/null >"$work/out"
cycle_bytes=$(stat -c %s "$work/out")
mapfile -t cycle_times < <(medians 20 3 "$deal --cycles 100000 < /dev/null > $work/out" \
  "$deal --period 100000 < /dev/null > $work/out" "$floor $cycle_bytes > $work/out")
printf '%-34s %8.4f s %8.4f s %8.4f s %7.3f %9.3f\n' "m=100000, into a file" "${cycle_times[@]}" \
  "$(ratio "${cycle_times[0]}" "${cycle_times[1]}")" "$(ratio "${cycle_times[2]}" "${cycle_times[1]}")"
cycles_kib=$(peak_kib "$deal" --cycles 100000 </dev/null)
period_kib=$(peak_kib "$deal" --period 100000 </dev/null)
printf '%-34s %6s KiB %6s KiB %10s %7.3f\n' "peak memory, m=100000" "$cycles_kib" "$period_kib" "-" \
  "$(ratio "$cycles_kib" "$period_kib")"

# The period of large decks on 1, 2, 4 and 8 processors against the plain layout walk.
printf '\n'
ROUNDS=$rounds "$(dirname "$0")/walk.sh" "$build"
# The deck after K trials against dealing them, side by side: --after K 100000 against
# `deal-under 100000 K` (which writes K + 1 decks, the last the same line), taking turns going
# first; the floor writes the one line's bytes in 512-byte writes and does nothing else. A K of a
# thousand digits has no dealt run beside it. Medians of every run, and the peak memory.
printf '\n%-34s %10s %10s %10s %9s %9s\n' "--after K 100000 / dealt" after dealt floor \
  dealt/aft floor/aft
"$deal" --after 1 100000 >"$work/out"
after_bytes=$(stat -c %s "$work/out")
for k in 1 2 10; do
  mapfile -t after_times < <(medians 1 1 "$deal --after $k 100000 > $work/out" \
    "$deal 100000 $k > $work/out" "$floor $after_bytes > $work/out")
  printf '%-34s %8.4f s %8.4f s %8.4f s %9.1f %9.3f\n' "K=$k" "${after_times[@]}" \
    "$(ratio "${after_times[1]}" "${after_times[0]}")" "$(ratio "${after_times[2]}" "${after_times[0]}")"
done
long_k=$(printf '%01000d' 7 | tr 0 9)
mapfile -t after_times < <(medians 10 2 "$deal --after $long_k 100000 > $work/out" \
  "$deal --after 1 100000 > $work/out" "$floor $after_bytes > $work/out")
printf '%-34s %8.4f s %8.4f s %8.4f s %9s %9.3f\n' "K of 1000 digits / K=1" "${after_times[0]}" \
  "${after_times[1]}" "${after_times[2]}" "-" "$(ratio "${after_times[2]}" "${after_times[0]}")"
printf '%-34s %6s KiB\n' "peak memory, --after 1 100000" \
  "$(peak_kib "$deal" --after 1 100000 </dev/null)"

# At a terminal: from the answers to the next prompt, with a reader that drains the pseudo-
# terminal as fast as it fills; deal-under against the plain version (whose C library buffers a
# terminal by lines) and the floor (the same bytes written in pieces of the gathered size).
printf '\n%-12s %-26s %9s %7s %9s %10s\n' answers "at a terminal" seconds "/ plain" writes bytes
for answers in "10 100000" "100 10000" "1000 1000" "100000 4"; do
  printf '%s\n' "$answers" | "$deal" >"$work/sample"
  "$build/bench/terminal_bench" "$rounds" "$answers" "$floor" "$work/sample" "$deal" "$plain" |
    awk -F'\t' '{ n = split($2, path, "/"); printf "%-12s %-26s %9.4f %7.3f %9s %10s\n", $1, path[n], $3, $4, $5, $6 }'
done

# The Windows program at wine's console, where every write is dear, where the test build made it
# (only where it found wine) and its wine prefix.
exe=$build/windows-test/deal-under.exe
if [[ -x $exe && -d $build/wineprefix ]]; then
  "$build/bench/terminal_bench" "$rounds" "1000 10" - - \
    "$PWD/tests/under-wine $(realpath "$build/wineprefix") $(realpath "$exe")" |
    awk -F'\t' '{ printf "%-12s %-26s %9.4f\n", $1, "deal-under.exe at wine", $3 }'
fi
