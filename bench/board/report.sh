#!/usr/bin/env bash
# Counts the instructions one lookup executes on the board's instruction set
# and prints them as a table, beside the floor's, with the board's targets
# met or missed:
#
#   bench/board/report.sh BUILD_DIR     BUILD_DIR: a ppc build (cmake --preset ppc)
#
# qemu-ppc runs the board's program one instruction per translation block
# and logs each block it executes, so the log has one line beginning
# "Trace" per guest instruction of user space (the emulated kernel's work is
# not in it).  The log is streamed into a counter, never stored.  A
# lookup's cost is (count for 1 + M lookups - count for 1) / M: loading the
# program and the library, and the first call's own work, cancel out.
#
# BOARD_SYSROOT (default /usr/powerpc-linux-gnu) is where qemu-ppc finds the
# board's dynamic linker and C library.  The figures are counts, the same
# on every run, so a wrong answer or a failing program is the only failure;
# a missed target is reported, not failed.
set -euo pipefail
shopt -s inherit_errexit
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
sysroot=${BOARD_SYSROOT:-/usr/powerpc-linux-gnu}
lookups=$build/bench/board/board_lookups
files_writer=$build/bench/board/board_bench_files
for needed in "$lookups" "$files_writer" "$build/libinffile.so"; do
  if [ ! -e "$needed" ]; then
    echo "$0: no $needed: build the board-instructions target of a ppc build first" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/inffile-board-XXXXXX")
trap 'rm -rf "$work"' EXIT
qemu=$(command -v qemu-ppc) || {
  echo "$0: qemu-ppc is not installed" >&2
  exit 2
}
# qemu 8.1 renamed -singlestep -one-insn-per-tb.
one_instruction_per_block=-singlestep
case $("$qemu" -h) in
  *-one-insn-per-tb*) one_instruction_per_block=-one-insn-per-tb ;;
esac

# Where a buffer lands on the stack moves with the bytes of the program's
# arguments and environment, which sit above it, and the C library's
# string functions take other paths for other alignments: a few
# instructions more or less per lookup.  So the board's programs run from
# inside the work folder with relative names, the same on every machine,
# an empty environment and a count of lookups always four digits wide.
cd "$work"
ln -s "$build" build
board_program() {
  env -i "$qemu" -L "$sysroot" -E LD_LIBRARY_PATH=build "$@"
}

board_program build/bench/board/board_bench_files . >plan.txt

# The instructions board_lookups executes with these arguments: qemu's log
# goes to descriptor 3 and on into the counter, the program's own output
# to standard error.
count_instructions() {
  rm -f failed
  local count
  count=$(
    {
      board_program "$one_instruction_per_block" -d nochain,exec -D /dev/fd/3 build/bench/board/board_lookups "$@" 3>&1 1>&2 ||
        echo failed >failed
    } | grep -c '^Trace' || true
  )
  if [ -e failed ] || [ "$count" -eq 0 ]; then
    echo "$0: board_lookups $* failed" >&2
    exit 1
  fi
  echo "$count"
}

# The extra lookups M per file: the counts do not vary, so a few suffice;
# more on the small file, where a lookup is a few thousand instructions.
extra_lookups_on() {
  case $1 in
    2KB) echo 20 ;;
    *) echo 4 ;;
  esac
}

cost_of() {
  local path=$1 extra=$2
  shift 2
  local one many
  one=$(count_instructions "$path" "$(printf '%04d' 1)" "$@")
  many=$(count_instructions "$path" "$(printf '%04d' $((1 + extra)))" "$@")
  echo $(((many - one + extra / 2) / extra))
}

results=results.txt
: >"$results"
while read -r _ file path bytes; do
  extra=$(extra_lookups_on "$file")
  echo "counting $file floor" >&2
  cost=$(cost_of "$path" "$extra" floor)
  echo "$file $bytes read $cost" >>"$results"
  while read -r _ kind section key expected; do
    echo "counting $file $kind" >&2
    cost=$(cost_of "$path" "$extra" "$section" "$key" "$expected")
    echo "$file $bytes $kind $cost" >>"$results"
  done < <(grep '^lookup ' plan.txt)
done < <(grep '^file ' plan.txt)

awk '
  BEGIN {
    print "One lookup, open to close, on the board'"'"'s instruction set (32-bit big-endian PowerPC):"
    print "user-space guest instructions counted by qemu-ppc, per lookup, per byte of the file, and as a multiple of the floor'"'"'s."
    print ""
    print "| file | bytes | lookup | instructions | per byte | × floor |"
    print "|---|--:|---|--:|--:|--:|"
  }
  $3 == "read" { floor[$1] = $4 }
  {
    name = $3 == "read" ? "read (the floor)" : $3
    printf "| %s | %d | %s | %d | %.3f | %.1f |\n", $1, $2, name, $4, $4 / $2, $4 / floor[$1]
    cost[$1 " " $3] = $4
    bytes[$1] = $2
  }
  function per_lookup(file, kind, most) {
    printf "- %s %s: at most %d instructions, %d: %s\n", file, kind, most, cost[file " " kind],
      cost[file " " kind] <= most ? "met" : "missed"
  }
  function per_byte(file, kind, most) {
    printf "- %s %s: at most %.2f instructions per byte, %.2f: %s\n", file, kind, most,
      cost[file " " kind] / bytes[file], cost[file " " kind] <= most * bytes[file] ? "met" : "missed"
  }
  END {
    print ""
    print "The board'"'"'s targets:"
    print ""
    per_lookup("2KB", "first_section", 2000)
    per_lookup("2KB", "last_section", 5000)
    per_lookup("2KB", "absent_section", 5000)
    per_lookup("2KB", "no_section", 5000)
    per_byte("100KB", "last_section", 1.75)
    per_byte("100KB", "absent_section", 1.75)
    per_byte("100KB", "no_section", 2.0)
  }
' "$results"
