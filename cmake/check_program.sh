#!/bin/sh
# Checks that a built program needs libc alone at run time: its NEEDED
# entries are libc.so.6 and at most the dynamic loader that its
# interpreter names, which comes with libc.  A board's root file system
# often holds nothing more.  With --powerpc32-big-endian, it must also be
# built for the board; with --max-text-data, its text and data together,
# stripped, must be at most BYTES (as the board's powerpc-linux-gnu-size
# counts them, or the host's size without --powerpc32-big-endian).
#
#   check_program.sh [--powerpc32-big-endian] [--max-text-data BYTES] PROGRAM
set -eu
. "$(dirname "$0")/board_elf.sh"
. "$(dirname "$0")/program_size.sh"
for_board=false
max_text_data=
while [ $# -gt 1 ]; do
  case $1 in
    --powerpc32-big-endian) for_board=true ;;
    --max-text-data) max_text_data=$2 && shift ;;
    *) break ;;
  esac
  shift
done
if [ $# -ne 1 ]; then
  echo "usage: check_program.sh [--powerpc32-big-endian] [--max-text-data BYTES] PROGRAM" >&2
  exit 2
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

if [ -n "$max_text_data" ]; then
  tools=
  [ "$for_board" = true ] && tools=powerpc-linux-gnu-
  text_data=$(stripped_text_data "$program" "$tools")
  if [ "$text_data" -le "$max_text_data" ]; then
    echo "$program, stripped: $text_data bytes of text and data, at most $max_text_data"
  else
    printf '%s, stripped: %s bytes of text and data, over the ceiling of %s\n' \
      "$program" "$text_data" "$max_text_data" >&2
    status=1
  fi
fi
exit "$status"
