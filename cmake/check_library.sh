#!/bin/sh
# Checks a built libinffile.so against its version script: it exports
# exactly the functions listed there, and it needs libc alone at run time.
#
#   check_library.sh LIBRARY VERSION_SCRIPT
set -eu
library=$1
script=$2

expected=$(sed -n 's/^ *\([a-z_0-9]*\);$/\1/p' "$script" | sort)
exported=$(readelf --dyn-syms --wide "$library" |
  awk '$4 == "FUNC" && $5 != "LOCAL" && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' | sort)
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
[ "$status" -eq 0 ] && echo "$library: exports the $(echo "$expected" | wc -l) functions of its version script and needs libc alone"
exit "$status"
