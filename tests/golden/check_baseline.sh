#!/bin/sh
# Runs a program and compares what it prints with a committed baseline,
# byte for byte, showing the difference when there is one.  With --update,
# what it prints becomes the baseline instead.
#
#   check_baseline.sh [--update] BASELINE OUTPUT PROGRAM [ARGS...]
#
# OUTPUT keeps the last printout for a look.  A PROGRAM that exits with
# status 77 could not run here, and so is this check: skipped.
set -u
update=false
if [ "${1:-}" = --update ]; then
    update=true
    shift
fi
baseline=$1
output=$2
shift 2

"$@" >"$output"
status=$?
if [ "$status" -eq 77 ]; then
    exit 77
fi
if [ "$status" -ne 0 ]; then
    echo "check_baseline: $* failed with status $status" >&2
    exit 1
fi
if [ "$update" = true ]; then
    cp "$output" "$baseline" && echo "wrote $baseline"
    exit
fi
if cmp -s "$baseline" "$output"; then
    echo "$output is $baseline, byte for byte"
    exit 0
fi
echo "check_baseline: the output differs from $baseline:" >&2
diff -u "$baseline" "$output" >&2
exit 1
