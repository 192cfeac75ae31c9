#!/usr/bin/env bash
# Whole runs of deal against the plain printf/scanf version, output to a file.
# Usage: bench/run.sh BUILD_DIR   (needs hyperfine and GNU time: apt-get install hyperfine time)
set -euo pipefail
build=${1:-build}
deal=$build/deal
plain=$build/bench/plain_deal
rounds=${ROUNDS:-5}
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (apt-get install hyperfine time)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median seconds of each program on one input, the two run in alternate order for $rounds
# rounds so that neither always runs on a warmer or cooler machine.
compare() {
  local name=$1 input=$2 runs=$3
  printf '%s\n' "$input" >"$work/input"
  : >"$work/times"
  for ((round = 0; round < rounds; round++)); do
    local first=$deal second=$plain
    if ((round % 2)); then first=$plain second=$deal; fi
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/round.csv" \
      "$first < $work/input > $work/out" "$second < $work/input > $work/out" >/dev/null 2>&1
    tail -n +2 "$work/round.csv" >>"$work/times"
  done
  awk -F, -v name="$name" -v deal="$deal" '
    { median[$1 ~ deal" " ? "deal" : "plain"] += $4; n[$1 ~ deal" " ? "deal" : "plain"]++ }
    END {
      d = median["deal"] / n["deal"]; p = median["plain"] / n["plain"]
      printf "%-28s deal %8.4f s   plain %8.4f s   ratio %.3f\n", name, d, p, d / p
    }' "$work/times"
}

peak_kib() {
  /usr/bin/time -f %M "$1" <"$work/input" >"$work/out" 2>"$work/rss" || true
  tail -n 1 "$work/rss"
}

compare "output-heavy m=100 n=100000" "100 100000" 3
compare "deal-heavy m=100000 n=3" "100000 3" 2
printf '%s\n' "100000 3" >"$work/input"
printf '%-28s deal %6s KiB   plain %6s KiB\n' "peak memory m=100000 n=3" "$(peak_kib "$deal")" \
  "$(peak_kib "$plain")"
