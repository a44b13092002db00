# Sourced by the checks of what is built for the board.
#
# board_elf FILE: succeeds when FILE is a 32-bit big-endian PowerPC ELF, the
# board's; else says what it is on standard error.  readelf reads the ELF
# of any machine.
board_elf() {
  board_elf_kind=$(readelf -h "$1" | sed -n 's/^ *\(Class\|Data\|Machine\): *//p' | paste -sd '/' -)
  if [ "$board_elf_kind" != "ELF32/2's complement, big endian/PowerPC" ]; then
    printf '%s: not a 32-bit big-endian PowerPC ELF: %s\n' "$1" "$board_elf_kind" >&2
    return 1
  fi
}
