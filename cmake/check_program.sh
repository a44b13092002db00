#!/bin/sh
# Checks that a built program needs libc alone at run time: its NEEDED
# entries are libc.so.6 and at most the dynamic loader that its
# interpreter names, which comes with libc.  A board's root file system
# often holds nothing more.  With --powerpc32-big-endian, it must also be
# built for the board.
#
#   check_program.sh [--powerpc32-big-endian] PROGRAM
set -eu
. "$(dirname "$0")/board_elf.sh"
for_board=false
if [ "${1:-}" = --powerpc32-big-endian ]; then
  for_board=true
  shift
fi
program=$1

loader=$(readelf -l "$program" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]/\1/p')
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
status=0
for library in $needed; do
  if [ "$library" != libc.so.6 ] && [ "$library" != "$(basename "${loader:-none}")" ]; then
    printf '%s needs more than libc: %s\n' "$program" "$library" >&2
    status=1
  fi
done
if [ "$for_board" = true ] && ! board_elf "$program"; then
  status=1
fi
[ "$status" -eq 0 ] && echo "$program needs libc alone:" $needed
exit "$status"
