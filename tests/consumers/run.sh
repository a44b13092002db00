#!/usr/bin/env bash
# Installs a built tree the ways a board's build does, and builds and runs
# clients against each install, out of the source tree:
#
#   prefix        cmake --install --prefix, then moved elsewhere: the
#                 package must not name the folder it was installed into
#   staged        DESTDIR=... cmake --install --prefix /usr, as into a root
#                 file system, found through CMAKE_STAGING_PREFIX (and, with
#                 a toolchain file, through CMAKE_FIND_ROOT_PATH too)
#   build         the build tree itself (find_package only)
#   subdirectory  the sources added with add_subdirectory
#   runtime       the Runtime component alone, what the board carries: a
#                 program loads the library from it by the name libinffile.so
#
# The C and the C++ client are built with find_package(inffile) and with
# pkg-config, and each reads a value from the sample platform file.
#
#   tests/consumers/run.sh BUILD_DIR [CMAKE_ARG...]
#
# CMAKE_ARGs configure every client project: the build's compilers, and for
# a cross build its toolchain file and that file's settings.  The clients
# then are the board's, and run through INFFILE_CLIENT_LAUNCHER (qemu-ppc
# -L ROOT); CC and CXX name the compilers of the pkg-config builds.  A cross
# build finds packages only in its roots and its stage, so it has no prefix
# install to try.
set -euo pipefail

build=$(cd "$1" && pwd)
shift
client_configuration=("$@")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
fixture=$source_dir/examples/platform.inf
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
includedir=$(sed -n 's/^CMAKE_INSTALL_INCLUDEDIR:PATH=//p' "$build/CMakeCache.txt")
read -r -a launcher <<<"${INFFILE_CLIENT_LAUNCHER:-}"
cross=false
case " ${client_configuration[*]} " in
    *" -DCMAKE_TOOLCHAIN_FILE="*) cross=true ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fail, quietly, expect and run_clients.
. "$here/clients.sh"

# configure_clients LABEL CMAKE_ARGS...: configures and builds the client
# project in its own folder.
configure_clients() {
    local dir=$work/$1-cmake
    shift
    quietly "$dir.log" cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
        "${client_configuration[@]}" "$@"
    quietly "$dir.log" cmake --build "$dir"
}

# with_cmake LABEL ROOT CMAKE_ARGS...: the client project, configured with
# CMAKE_ARGS, must find the package under ROOT.  Its clients run with
# LIBRARY_DIR, when set, as their library folder.
with_cmake() {
    local label=$1 root=$2 found
    shift 2
    configure_clients "$label" "$@"
    found=$(sed -n 's/^inffile_DIR:[A-Z]*=//p' "$work/$label-cmake/CMakeCache.txt")
    case $found in
        "$root" | "$root"/*) ;;
        *) fail "$label: find_package(inffile) found '$found', not a package under $root" ;;
    esac
    run_clients "$label, find_package" "$work/$label-cmake" "${LIBRARY_DIR:-}"
}

# with_pkg_config LABEL ROOT: builds with the flags pkg-config gives, in
# the environment the caller set, which must point under ROOT.
with_pkg_config() {
    local label=$1 root=$2 dir=$work/$1-pkg-config flags
    mkdir -p "$dir"
    flags=$(pkg-config --cflags --libs inffile) || fail "$label: pkg-config does not find inffile"
    case $flags in
        *"-I$root/"*"-L$root/"*) ;;
        *) fail "$label: pkg-config gave '$flags', not paths under $root" ;;
    esac
    # shellcheck disable=SC2086 # the flags are words
    quietly "$dir.log" "${CC:-cc}" -std=c99 -Wall -Wextra -Wpedantic -Werror \
        "$here/read_string.c" $flags -o "$dir/read_string"
    # shellcheck disable=SC2086
    quietly "$dir.log" "${CXX:-c++}" -std=c++17 -Wall -Wextra -Wpedantic -Werror \
        "$here/read_number.cpp" $flags -o "$dir/read_number"
    run_clients "$label, pkg-config" "$dir" "$root/$libdir"
}

# A prefix install, moved after installing.
quietly "$work/install.log" cmake --install "$build" --prefix "$work/installed"
mv "$work/installed" "$work/prefix"
if ! $cross; then
    with_cmake prefix "$work/prefix" -DCMAKE_PREFIX_PATH="$work/prefix"
    PKG_CONFIG_PATH=$work/prefix/$libdir/pkgconfig with_pkg_config prefix "$work/prefix"
fi

# A staged install: the package is found in the stage, the compiler is given
# the stage's paths through pkg-config's sysroot.
DESTDIR=$work/stage quietly "$work/install.log" cmake --install "$build" --prefix /usr
# Its programs are linked for where the stage will be, /usr, so here they
# are shown the stage's library folder.
LIBRARY_DIR=$work/stage/usr/$libdir with_cmake staged "$work/stage/usr" -DCMAKE_STAGING_PREFIX="$work/stage/usr"
if $cross; then
    LIBRARY_DIR=$work/stage/usr/$libdir with_cmake staged-root "$work/stage/usr" -DCMAKE_FIND_ROOT_PATH="$work/stage"
fi
PKG_CONFIG_LIBDIR=$work/stage/usr/$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$work/stage \
    with_pkg_config staged "$work/stage/usr"

# The build tree.
with_cmake build "$build" -Dinffile_DIR="$build"

# The sources, added with add_subdirectory: inffile::inffile is the library
# built there, and nothing of libinffile's is installed with the client.
configure_clients subdirectory -DINFFILE_SOURCE_DIR="$source_dir"
run_clients "subdirectory, add_subdirectory" "$work/subdirectory-cmake"
quietly "$work/install.log" cmake --install "$work/subdirectory-cmake" --prefix "$work/subdirectory-installed"
if [ -e "$work/subdirectory-installed" ]; then
    fail "subdirectory: installing the client installed $(cd "$work/subdirectory-installed" && find . -type f)"
fi
echo "ok: subdirectory: installing the client installs nothing of libinffile's"

# The Runtime component alone, loaded by name.  The names to resolve are the
# version script's: every function the library exports.
quietly "$work/install.log" cmake --install "$build" --component Runtime --prefix "$work/runtime"
names=$(sed -n 's/^ *\([a-z_0-9]*\);$/\1/p' "$source_dir/src/libinffile.map")
[ -n "$names" ] || fail "no function names in src/libinffile.map"
quietly "$work/load_by_name.log" "${CC:-cc}" -std=c99 -Wall -Wextra -Wpedantic -Werror \
    -I"$work/prefix/$includedir" "$here/load_by_name.c" -ldl -o "$work/load_by_name"
# shellcheck disable=SC2086 # one name a word
expect "runtime: loaded by the name libinffile.so, every function resolved" \
    "$work/runtime/$libdir/libinffile.so
MC-2400 line card" \
    env LD_LIBRARY_PATH="$work/runtime/$libdir" "${launcher[@]}" "$work/load_by_name" "$fixture" board name $names

echo "consumers: every client built and ran against every install"
