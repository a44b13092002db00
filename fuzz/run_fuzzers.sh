#!/bin/sh
# Runs every fuzz target of the fuzz build at once, each for SECONDS, and
# fails on any finding: a failed check, a sanitizer report, a leak, an input
# that takes over 10 seconds.  New inputs go to a working corpus in the
# build folder; the committed corpus is only read.
#
#   cmake --preset fuzz && cmake --build --preset fuzz
#   sh fuzz/run_fuzzers.sh [SECONDS]        (default 60)
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets="fuzz_lookup fuzz_integer fuzz_listing"
build=build/fuzz/fuzz
work=build/fuzz/fuzz-work
rm -rf "$work"
mkdir -p "$work/findings"

pids=
for target in $targets; do
    case $target in
        # Files longer than two of the reader's windows (4.5 KiB), so lines
        # cross their edges.
        fuzz_lookup) max_len=15000 ;;
        *) max_len=4096 ;;
    esac
    mkdir -p "$work/$target"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" \
        -dict="fuzz/$target.dict" -artifact_prefix="$work/findings/$target-" -print_final_stats=1 \
        "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
    pids="$pids $!"
done

status=0
for pid in $pids; do
    wait "$pid" || status=1
done
for target in $targets; do
    echo "$target: $(grep -E '^Done [0-9]+ runs' "$work/$target.log" || echo 'stopped early')"
done
if [ -n "$(ls "$work/findings")" ]; then
    status=1
fi
if [ "$status" -ne 0 ]; then
    echo "fuzzing found something: inputs in $work/findings, logs in $work/*.log" >&2
    for target in $targets; do
        tail -n 40 "$work/$target.log" >&2
    done
fi
exit "$status"
