# shellcheck shell=bash disable=SC2154 # launcher and fixture are the caller's
# Sourced by the scripts that build and run the consumer projects: their
# steps and the two clients' expected answers.  run_clients needs
# `launcher` (an array: the command that runs the clients, empty on the
# host) and `fixture` (the sample platform file).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# quietly LOG COMMAND...: runs COMMAND, shows its output only if it fails.
quietly() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        fail "$*"
    fi
}

# expect WHAT EXPECTED COMMAND...: COMMAND must succeed and print EXPECTED.
expect() {
    local what=$1 expected=$2 actual
    shift 2
    actual=$("$@") || fail "$what: exit status $?"
    [ "$actual" = "$expected" ] || fail "$what: printed '$actual', not '$expected'"
    echo "ok: $what"
}

# run_clients LABEL DIR [LIBRARY_DIR]: runs the two clients built in DIR.
run_clients() {
    local label=$1 dir=$2
    expect "$label: C client" "MC-2400 line card" \
        env ${3:+LD_LIBRARY_PATH="$3"} "${launcher[@]}" "$dir/read_string" "$fixture" board name
    expect "$label: C++ client" "24" \
        env ${3:+LD_LIBRARY_PATH="$3"} "${launcher[@]}" "$dir/read_number" "$fixture" ports count
}
