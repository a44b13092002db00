#!/bin/sh
# Writes an input for fuzz_lookup to standard output: a lookup of KEY in
# SECTION ("-" for none) with a buffer of LEN bytes (1 to 512) on FILE.
#
#   make_lookup_seed.sh SECTION KEY LEN FILE > corpus/fuzz_lookup/NAME
set -eu
section=$1 key=$2 len=$3 file=$4
options=0
if [ "$section" != - ]; then options=1; else section=; fi
if [ "$len" -gt 256 ]; then options=$((options | 2)); fi
byte() { printf "\\$(printf '%03o' "$1")"; }
byte "$options"
byte $(((len - 1) % 256))
byte "${#section}"
byte "${#key}"
printf '%s%s' "$section" "$key"
cat "$file"
