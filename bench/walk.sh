#!/usr/bin/env bash
# The period of large decks: deal-under --period M, which walks the cycles without laying the deck
# out, held by taskset to 1, 2, 4 and 8 processors, against the plain O(M) layout walk on one
# (bench/layout_walk.cpp, 4 bytes a position), with peak memory by GNU time. The commands take
# turns going first, round by round; medians of ROUNDS rounds (3).
# Usage: bench/walk.sh BUILD_DIR [SIZES...]   (SIZES: 1000000 ... 2147483647 unless given)
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000 100000000 1000000000 2147483647)
rounds=${ROUNDS:-3}
cores=(1 2 4 8)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The layout walk takes 4 bytes a position, and is left out where that is more than half the
# memory free now.
free_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
commands=()
for m in "${sizes[@]}"; do
  for k in "${cores[@]}"; do
    commands+=("taskset -c 0-$((k - 1)) $build/deal-under --period $m")
  done
  if ((m * 4 / 1024 < free_kib / 2)); then
    commands+=("taskset -c 0 $build/bench/layout_walk $m")
  fi
done
for ((round = 0; round < rounds; round++)); do
  count=${#commands[@]}
  for ((i = 0; i < count; i++)); do
    command=${commands[(i + round) % count]}
    /usr/bin/time -f "%e %M" -o "$work/time" $command >/dev/null
    echo "$command|$(cat "$work/time")" >>"$work/times"
  done
done
median() {
  sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
printf '%-11s %9s %9s %9s %9s %9s %8s %8s %11s\n' M 1-core 2-core 4-core 8-core layout 1/8 layout/8 peak-8-KiB
for m in "${sizes[@]}"; do
  row=()
  for k in "${cores[@]}"; do
    row+=("$(awk -F'|' -v c="taskset -c 0-$((k - 1)) $build/deal-under --period $m" '$1 == c { split($2, f, " "); print f[1] }' "$work/times" | median)")
  done
  layout=$(awk -F'|' -v c="taskset -c 0 $build/bench/layout_walk $m" '$1 == c { split($2, f, " "); print f[1] }' "$work/times" | median)
  peak=$(awk -F'|' -v c="taskset -c 0-7 $build/deal-under --period $m" '$1 == c { split($2, f, " "); print f[2] }' "$work/times" | median)
  printf '%-11s %9s %9s %9s %9s %9s %8s %8s %11s\n' "$m" "${row[@]}" "${layout:--}" \
    "$(awk -v a="${row[0]}" -v b="${row[3]}" 'BEGIN { printf "%.2f", b > 0 ? a / b : 0 }')" \
    "$(awk -v a="${layout:-0}" -v b="${row[3]}" 'BEGIN { printf "%.2f", b > 0 ? a / b : 0 }')" "$peak"
done
