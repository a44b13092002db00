#!/bin/sh
# Checks a built libinffile.so against its version script: it exports
# exactly the functions listed there and nothing else (no data, no other
# symbol), and it needs libc alone at run time.
# With --powerpc32-big-endian, it must also be built for the board: a 32-bit
# big-endian PowerPC ELF.  readelf reads the ELF of any machine.
#
#   check_library.sh [--powerpc32-big-endian] LIBRARY VERSION_SCRIPT
set -eu
. "$(dirname "$0")/board_elf.sh"
for_board=false
if [ "${1:-}" = --powerpc32-big-endian ]; then
  for_board=true
  shift
fi
library=$1
script=$2

expected=$(sed -n 's/^ *\([a-z_0-9]*\);$/FUNC \1/p' "$script" | sort)
# Every symbol the library defines for others, with its type.  The only
# absolute ones are the version script's own version names.
exported=$(readelf --dyn-syms --wide "$library" |
  awk '$1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $7 != "UND" && $7 != "ABS" && NF >= 8 { sub(/@.*/, "", $8); print $4 " " $8 }' | sort)
needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

status=0
if [ "$exported" != "$expected" ]; then
  echo "exports differ from $script:" >&2
  printf 'exported:\n%s\nexpected:\n%s\n' "$exported" "$expected" >&2
  status=1
fi
if [ "$needed" != "libc.so.6" ]; then
  printf 'needs more than libc:\n%s\n' "$needed" >&2
  status=1
fi
if [ "$for_board" = true ]; then
  if board_elf "$library"; then
    echo "$library: a 32-bit big-endian PowerPC ELF"
  else
    status=1
  fi
  # The file calls reach the kernel through syscall(), opening with
  # O_LARGEFILE: not through the C library's open, open64, read or close,
  # which are cancellation points, and the first of which opens without
  # 64-bit offsets on the board, so fails on a file of 2 GiB or more.
  calls=$(readelf --dyn-syms --wide "$library" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' |
    grep -x -E 'open|open64|openat|read|close|syscall' | sort | tr '\n' ' ' || true)
  if [ "$calls" != "syscall " ]; then
    printf 'reaches files through other calls than syscall (calls: %s)\n' "$calls" >&2
    status=1
  else
    echo "$library: reaches files through syscall() alone"
  fi
fi
[ "$status" -eq 0 ] && echo "$library: exports the $(echo "$expected" | wc -l) functions of its version script and needs libc alone"
exit "$status"
