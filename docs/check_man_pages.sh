#!/bin/sh
# Formats each manual page with every groff warning on and fails on any:
# a broken macro or escape shows as garbage in man(1), not as an error.
#
#   check_man_pages.sh PAGE...
set -u
status=0
for page in "$@"; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    printf '%s:\n%s\n' "$page" "$warnings" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# manual pages format without a warning"
exit "$status"
