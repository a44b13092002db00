#!/bin/sh
# Compares the interface of a built libinffile.so with its committed
# baseline: the functions, their symbol versions, the types they take and
# return, the SONAME and the libraries it needs.  Any difference fails,
# additions too; an intended one is accepted by writing the baseline anew
# (--update) and committing it with the change that makes it.
#
#   check_abi.sh [--update] LIBRARY HEADERS_DIR BASELINE
#
# The library must carry debug information: the types come from it, limited
# to those the public header in HEADERS_DIR declares.
set -eu
update=false
if [ "${1:-}" = --update ]; then
  update=true
  shift
fi
library=$1
headers=$2
baseline=$3

if ! readelf -S "$library" | grep -q '\.debug_info'; then
  echo "$library has no debug information: build it with -g (the abi preset does)" >&2
  exit 2
fi

current=$(mktemp)
trap 'rm -f "$current"' EXIT
# Only what the library exports, and no paths of this machine: the source
# file of each part is kept by its name alone, so the baseline reads the
# same from any build folder.
abidw --exported-interfaces-only --drop-private-types --drop-undefined-syms \
  --headers-dir "$headers" --no-corpus-path --no-comp-dir-path --no-show-locs \
  --type-id-style hash "$library" |
  sed "s|\(<abi-instr [^>]*path='\)[^']*/|\1|" >"$current"

if $update; then
  mkdir -p "$(dirname "$baseline")"
  cp "$current" "$baseline"
  echo "wrote $baseline"
  exit 0
fi

if [ ! -f "$baseline" ]; then
  echo "no baseline $baseline: write it with the abi-baseline target" >&2
  exit 1
fi
if abidiff "$baseline" "$current"; then
  echo "$library: the interface matches $baseline"
  exit 0
fi
cat >&2 <<MESSAGE
$library: the interface differs from $baseline (above).
An intended addition is accepted by writing the baseline anew with the
abi-baseline target of this build (cmake --build --preset abi, or ppc-abi
for the board, --target abi-baseline) and committing it with the change;
anything else is a break for the programs on the board.
MESSAGE
exit 1
