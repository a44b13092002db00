#!/usr/bin/env bash
# Runs the benchmark and prints its table: for every implementation, file and
# lookup, the median time of one lookup, its ratio to the floor and the
# spread over the repetitions, from one run; the user-space instructions of
# one lookup (callgrind: the same count on every run), its heap allocations
# and the stack it used.
#
#   bench/report.sh [BUILD_DIR]      BUILD_DIR defaults to build/bench
#
# REPETITIONS (default 9) and MIN_TIME (seconds per repetition, default
# 0.1) set how long the timed run takes; valgrind is needed for the
# instruction counts, which are "-" without it.
set -euo pipefail
build=${1:-build/bench}
bench=$build/bench/inffile_bench
probe=$build/bench/inffile_probe
repetitions=${REPETITIONS:-9}
min_time=${MIN_TIME:-0.1}

work=$(mktemp -d "${TMPDIR:-/tmp}/inffile-report-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$probe" write "$work"

# How many lookups each probe makes: enough to average out the small files,
# one on the large file, where a peer under callgrind takes a minute.
lookups_on() {
  case $1 in
    2KB) echo 20 ;;
    100KB) echo 2 ;;
    *) echo 1 ;;
  esac
}

probes=$work/probes.txt
: >"$probes"
"$probe" list >"$work/list.txt"
while read -r implementation file lookup; do
  echo "probing $implementation $file $lookup" >&2
  path=$work/$file.inf
  count=$(lookups_on "$file")
  read -r allocations stack < <("$probe" measure "$implementation" "$lookup" "$path" "$count" </dev/null)
  instructions=-
  # The peers on the large file would take minutes under callgrind.
  if command -v valgrind >/dev/null 2>&1 &&
    { [ "$file" != 10MB ] || [ "$implementation" = inffile ] || [ "$implementation" = floor ]; }; then
    valgrind --tool=callgrind --toggle-collect=inffile_probe_measured \
      --callgrind-out-file="$work/callgrind.out" \
      "$probe" measure "$implementation" "$lookup" "$path" "$count" </dev/null >/dev/null 2>&1
    total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$work/callgrind.out")
    instructions=$((total / count))
  fi
  echo "$implementation $file $lookup $instructions $allocations $stack" >>"$probes"
done <"$work/list.txt"

echo "timing: $repetitions repetitions of ${min_time}s each" >&2
if ! "$bench" --benchmark_repetitions="$repetitions" --benchmark_min_time="$min_time" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --inffile_probes="$probes" 2>"$work/timing.txt"; then
  cat "$work/timing.txt" >&2
  exit 1
fi
