#!/bin/sh
# Runs a test program in a private mount namespace whose /bootflash is an
# empty, writable tmpfs, so tests can put a platform file at the path the
# library reads without touching the host's root.
#
#   run_with_bootflash.sh PROGRAM [ARGS...]
#
# INFFILE_SANDBOX_WRITABLE names one folder that stays writable inside, for
# a coverage build whose counters are written beside its objects.
#
# The sandbox's root is a fresh tmpfs that holds read-only binds of the
# host's folders (the build tree and the fixtures among them).  Where no
# namespace can be made, PROGRAM does not run at all: the script says why and
# exits 77, which ctest reports as a skip.  In CI that is an error instead.
set -u

reason=
if ! command -v bwrap >/dev/null 2>&1; then
    reason="bubblewrap (bwrap) is not installed"
fi

if [ -z "$reason" ]; then
    # Mirror the top of the host's tree: links as links, folders as
    # read-only binds; /proc, /dev and /bootflash are the sandbox's own.
    binds=
    for entry in /*; do
        name=${entry#/}
        case $name in
            proc | dev | bootflash | lost+found) continue ;;
        esac
        if [ -L "$entry" ]; then
            binds="$binds --symlink $(readlink "$entry") $entry"
        elif [ -d "$entry" ]; then
            binds="$binds --ro-bind $entry $entry"
        fi
    done
    if [ -n "${INFFILE_SANDBOX_WRITABLE:-}" ]; then
        binds="$binds --bind $INFFILE_SANDBOX_WRITABLE $INFFILE_SANDBOX_WRITABLE"
    fi
    # shellcheck disable=SC2086 # the binds are words on purpose
    if bwrap --tmpfs / $binds --proc /proc --dev /dev --tmpfs /bootflash true 2>/dev/null; then
        # shellcheck disable=SC2086
        exec bwrap --die-with-parent --tmpfs / $binds --proc /proc --dev /dev --tmpfs /bootflash \
            --setenv INFFILE_SANDBOX 1 --chdir "$(pwd)" "$@"
    fi
    reason="bwrap cannot create a mount namespace here"
fi

case ${CI:-} in
    '' | 0 | false | no | off)
        echo "run_with_bootflash: skipped: $reason"
        exit 77
        ;;
esac
echo "run_with_bootflash: $reason; the platform-file tests must run in CI" >&2
exit 1
