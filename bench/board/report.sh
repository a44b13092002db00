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
# The tool's start-up is counted whole: `inffile get` of one key on the
# small file, beside a minimal C program that opens and reads that file
# and writes a line (board_read_line).
#
# Last, the sizes of the board's shared object and tool: text and data of
# stripped copies, as the board's binutils count them.
#
# BOARD_SYSROOT (default /usr/powerpc-linux-gnu) is where qemu-ppc finds the
# board's dynamic linker and C library; BOARD_TOOLS_PREFIX (default
# powerpc-linux-gnu-) names the board's binutils.  The figures are counts, the same
# on every run, so a wrong answer or a failing program is the only failure;
# a missed target is reported, not failed.
set -euo pipefail
shopt -s inherit_errexit
if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
. "$(dirname "$0")/../../cmake/program_size.sh"
sysroot=${BOARD_SYSROOT:-/usr/powerpc-linux-gnu}
tools_prefix=${BOARD_TOOLS_PREFIX:-powerpc-linux-gnu-}
lookups=$build/bench/board/board_lookups
files_writer=$build/bench/board/board_bench_files
for needed in "$lookups" "$files_writer" "$build/bench/board/board_read_line" "$build/tools/inffile/inffile" \
  "$build/libinffile.so"; do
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

# The instructions the board's PROGRAM executes with these arguments:
# qemu's log goes to descriptor 3 and on into the counter, the program's
# own output to output.txt.
count_program() {
  rm -f failed
  local count
  count=$(
    {
      board_program "$one_instruction_per_block" -d nochain,exec -D /dev/fd/3 "$@" 3>&1 1>output.txt ||
        echo failed >failed
    } | grep -c '^Trace' || true
  )
  if [ -e failed ] || [ "$count" -eq 0 ]; then
    echo "$0: $* failed" >&2
    exit 1
  fi
  echo "$count"
}

count_instructions() {
  count_program build/bench/board/board_lookups "$@"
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

# The tool's start-up: one get on the small file, whole, against the least
# C program that reads the file and writes a line.  The key is the first
# section's lookup of the plan, and its answer is checked.
read -r _ small_name small_path _ < <(grep '^file ' plan.txt)
read -r _ _ section key expected < <(grep '^lookup first_section ' plan.txt)
echo "counting the tool's start-up" >&2
tool_count=$(count_program build/tools/inffile/inffile get -f "$small_path" -s "$section" "$key")
if [ "$(cat output.txt)" != "$expected" ]; then
  echo "$0: inffile get -s $section $key printed '$(cat output.txt)', not '$expected'" >&2
  exit 1
fi
reader_count=$(count_program build/bench/board/board_read_line "$small_path")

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

awk -v tool="$tool_count" -v reader="$reader_count" -v file="$small_name" 'BEGIN {
  print ""
  print "The tool'"'"'s start-up on the board: the whole run of each program on the " file " file, every instruction of user space counted."
  print ""
  print "| program | instructions | × the C program |"
  print "|---|--:|--:|"
  printf "| inffile get -s SECTION KEY | %d | %.2f |\n", tool, tool / reader
  printf "| a C program that opens and reads the file and writes a line | %d | 1.00 |\n", reader
  print ""
  printf "- inffile get: at most 1.5 × the C program'"'"'s instructions, %.2f ×: %s\n", tool / reader,
    tool <= 1.5 * reader ? "met" : "missed"
}'

library_size=$(stripped_text_data build/libinffile.so "$tools_prefix")
tool_size=$(stripped_text_data build/tools/inffile/inffile "$tools_prefix")
awk -v library="$library_size" -v tool="$tool_size" 'BEGIN {
  print ""
  print "Sizes on the board: text and data of the stripped file, as powerpc-linux-gnu-size counts them."
  print ""
  print "| file | text + data bytes |"
  print "|---|--:|"
  printf "| libinffile.so | %d |\n", library
  printf "| inffile, the tool | %d |\n", tool
  print ""
  printf "- inffile: at most 150000 bytes, %d: %s\n", tool, tool <= 150000 ? "met" : "missed"
}'
