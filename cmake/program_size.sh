# Sourced by the checks and reports of what is built.
#
# stripped_text_data FILE [TOOL_PREFIX]: prints the bytes of text and data
# together of a stripped copy of FILE, as the size of the binutils named by
# TOOL_PREFIX counts them (powerpc-linux-gnu- for the board's; the host's
# without).  A board's root file system holds its programs stripped; the
# build's own file keeps its symbols.
stripped_text_data() {
  stripped_copy=$(mktemp) || return 1
  if "${2:-}strip" -o "$stripped_copy" "$1" && stripped_sizes=$("${2:-}size" "$stripped_copy"); then
    rm -f "$stripped_copy"
    printf '%s\n' "$stripped_sizes" | awk 'NR == 2 { print $1 + $2 }'
  else
    rm -f "$stripped_copy"
    return 1
  fi
}
