#!/bin/sh
# Checks that libinffile(3), written from the header, describes every
# function the shared object exports: a header comment in a shape the page
# writer does not know would leave its function out of the page silently.
#
#   check_library_page.sh PAGE VERSION_SCRIPT
set -eu
page=$1
script=$2
names=$(sed -n 's/^ *\([a-z_0-9]*\);$/\1/p' "$script")
[ -n "$names" ] || { echo "no function names in $script" >&2; exit 1; }
status=0
for name in $names; do
    if ! grep -qx "\.SS $name()" "$page"; then
        echo "$page: no description of $name" >&2
        status=1
    fi
    if ! grep -q "^[a-z_0-9 ]*[ *]$name(" "$page"; then
        echo "$page: no synopsis of $name" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "$page describes the $(echo "$names" | wc -l) functions of $script"
exit "$status"
