#!/usr/bin/env bash
# Builds the project for the board the way Buildroot (packaging/buildroot)
# and Yocto (packaging/yocto) build it, and checks what an integrator relies
# on.  Neither system is installed or run: their toolchain files, arguments,
# flags and install commands are written out here, and the package's own
# settings are read from its .mk and its recipe.
#
#   packaging/check_integrator_build.sh [WORK_DIR]   (default build/integrator)
#
# Three builds: Buildroot's with the tool and without it (the package's
# option), and Yocto's.  For each:
#   - the configure looks up nothing of the tests' (GoogleTest, bubblewrap,
#     qemu), and the build links only what ships;
#   - every compile and link line carries the integrator's flags, and the
#     last optimisation level each compile unit names is the integrator's;
#   - Buildroot's staging tree and target tree hold exactly the files listed
#     below; Yocto's install goes file by file into the recipe's packages;
#   - the shipped library and tool are not stripped, have a GNU hash
#     section, and need libc alone;
#   - the consumer projects in tests/consumers, with find_package and with
#     pkg-config, build against the stage and run under qemu-ppc on the
#     installed library.
#
# The ${...} in single quotes are bitbake's, not the shell's.
# shellcheck disable=SC2016
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$source_dir/build/integrator}
package_mk=$source_dir/packaging/buildroot/package/inffile/inffile.mk
recipe=$source_dir/packaging/yocto/recipes-support/inffile/inffile_1.0.0.bb
# Debian's cross compiler and the target's C library it links against.
cross=powerpc-linux-gnu-
sysroot=/usr/powerpc-linux-gnu

# Flags of the kind each system hands a package: Buildroot's large-file
# flags, -Os and (with BR2_ENABLE_DEBUG) -g; Yocto's -O2, debug information
# and hardening.  The LDFLAGS are Yocto's defaults; Buildroot passes those
# an integrator sets in BR2_TARGET_LDFLAGS.
buildroot_cflags="-D_LARGEFILE_SOURCE -D_LARGEFILE64_SOURCE -D_FILE_OFFSET_BITS=64 -Os -g2 -D_FORTIFY_SOURCE=1"
yocto_cflags="-O2 -pipe -g -feliminate-unused-debug-types -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Wformat-security -Werror=format-security"
ldflags="-Wl,-O1 -Wl,--hash-style=gnu -Wl,--as-needed -Wl,-z,relro,-z,now"

# fail, quietly, expect and run_clients, the consumer projects' steps;
# the clients run under qemu-ppc.
launcher=(qemu-ppc -L "$sysroot")
fixture=$source_dir/examples/platform.inf
. "$source_dir/tests/consumers/clients.sh"

# same_list WHAT EXPECTED ACTUAL: the two lists, sorted, must be equal.
same_list() {
  local expected actual
  expected=$(LC_ALL=C sort <<<"$2")
  actual=$(LC_ALL=C sort <<<"$3")
  if [ "$expected" != "$actual" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "$1 (< expected, > found)"
  fi
  echo "ok: $1"
}

# write_toolchain_file FILE CFLAGS: the toolchain file both systems write, in
# the shape of Buildroot's toolchainfile.cmake and Yocto's toolchain.cmake:
# compilers and flags in the cache, Release adding nothing but -DNDEBUG, and
# packages, headers and libraries found in the target's roots alone, the
# stage among them.  Buildroot searches the host for programs; Yocto
# searches its roots, host tools included.
write_toolchain_file() {
  local program_mode=NEVER roots="\"$stage\" \"$sysroot\""
  if [ "$system" = yocto ]; then
    program_mode=ONLY
    roots="$roots \"$native\""
  fi
  cat >"$1" <<EOF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(CMAKE_C_COMPILER ${cross}gcc)
set(CMAKE_CXX_COMPILER ${cross}g++)
set(CMAKE_C_FLAGS "$2 \${CMAKE_C_FLAGS}" CACHE STRING "CFLAGS")
set(CMAKE_CXX_FLAGS "$2 \${CMAKE_CXX_FLAGS}" CACHE STRING "CXXFLAGS")
set(CMAKE_C_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "Additional CFLAGS for release")
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG" CACHE STRING "Additional CXXFLAGS for release")
set(CMAKE_INSTALL_SO_NO_EXE 0)
set(CMAKE_FIND_ROOT_PATH $roots)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM $program_mode)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
  # Buildroot writes its LDFLAGS into the file; Yocto exports LDFLAGS to
  # the configure, which CMake takes as its linker flags.
  if [ "$system" = buildroot ]; then
    cat >>"$1" <<EOF
set(CMAKE_EXE_LINKER_FLAGS "$ldflags \${CMAKE_EXE_LINKER_FLAGS}" CACHE STRING "LDFLAGS for executables")
set(CMAKE_SHARED_LINKER_FLAGS "$ldflags \${CMAKE_SHARED_LINKER_FLAGS}" CACHE STRING "LDFLAGS for shared libraries")
set(CMAKE_MODULE_LINKER_FLAGS "$ldflags \${CMAKE_MODULE_LINKER_FLAGS}" CACHE STRING "LDFLAGS for modules")
EOF
  fi
}

# What the trees hold, relative to them.
runtime_library="usr/lib/libinffile.so
usr/lib/libinffile.so.1
usr/lib/libinffile.so.1.0.0"
runtime_tool="usr/bin/inffile
usr/share/bash-completion/completions/inffile
usr/share/man/man1/inffile.1"
development="usr/include/inffile.h
usr/lib/cmake/inffile/inffileConfig.cmake
usr/lib/cmake/inffile/inffileConfigVersion.cmake
usr/lib/cmake/inffile/inffileTargets-release.cmake
usr/lib/cmake/inffile/inffileTargets.cmake
usr/lib/pkgconfig/inffile.pc
usr/share/man/man3/libinffile.3"

# files_in TREE: every file and link under TREE.
files_in() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||')
}

# linked_outputs: the programs and shared objects the build linked, outside
# CMake's own folders (where its compiler checks link theirs).
linked_outputs() {
  local file type
  find "$build" -name CMakeFiles -prune -o -type f -print | while read -r file; do
    type=$(readelf -h "$file" 2>/dev/null | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p' | head -n 1)
    case $type in
      EXEC | DYN) echo "${file#"$build"/}" ;;
    esac
  done
}

# buildroot_package SETTINGS TARGET: makes TARGET of the package's .mk, read
# as Buildroot reads it, with the lines SETTINGS before it: conf-opts and
# site print those variables, target-install runs the package's target
# install.
buildroot_package() {
  make -s -f - "$2" <<EOF
BR2_EXTERNAL_INFFILE_PATH := $source_dir/packaging/buildroot
BR2_CMAKE := cmake
TARGET_DIR := $target
INFFILE_BUILDDIR := $build
$1
include $package_mk
conf-opts: ; @echo '\$(INFFILE_CONF_OPTS)'
site: ; @echo '\$(realpath \$(INFFILE_SITE))'
target-install: ; \$(INFFILE_INSTALL_TARGET_CMDS)
EOF
}

# yocto_paths: puts in the recipe's name and Yocto's folders, as a build
# for prefix /usr has them.
yocto_paths() {
  sed -e 's/\${PN}/inffile/g' -e 's|\${prefix}|/usr|g' -e 's|\${bindir}|/usr/bin|g' \
    -e 's|\${libdir}|/usr/lib|g' -e 's|\${includedir}|/usr/include|g' \
    -e 's|\${mandir}|/usr/share/man|g' -e 's|\${datadir}|/usr/share|g' -e 's|\${sysconfdir}|/etc|g'
}

# recipe_value VARIABLE: a one-line value of the recipe's.
recipe_value() {
  sed -n "s/^$1 *?\{0,2\}= *\"\(.*\)\"$/\1/p" "$recipe" | yocto_paths
}

# recipe_patterns: a line per package of the recipe, "PACKAGE PATTERN...".
# bash-completion.bbclass gives the completion's package its FILES.
recipe_patterns() {
  {
    sed -n 's/^FILES:\(\${PN}[a-z-]*\) *= *"\(.*\)"$/\1 \2/p' "$recipe"
    echo '${PN}-bash-completion ${datadir}/bash-completion ${sysconfdir}/bash_completion.d'
  } | yocto_paths
}

# check_recipe: each installed file goes to exactly one of the recipe's
# packages (Yocto fails on a file that no package ships), and none of them
# is left empty.
check_recipe() {
  local file package patterns pattern owners claimed=" "
  while read -r file; do
    owners=
    while read -r package patterns; do
      for pattern in $patterns; do
        # shellcheck disable=SC2254 # the recipe's patterns are globs
        case /$file in
          $pattern | $pattern/*) owners="$owners $package" && break ;;
        esac
      done
    done < <(recipe_patterns)
    [ "$(wc -w <<<"$owners")" -eq 1 ] || fail "recipe: /$file is in the packages '${owners# }', not in one"
    claimed="$claimed${owners# } "
  done < <(files_in "$stage")
  while read -r package patterns; do
    case $claimed in
      *" $package "*) ;;
      *) fail "recipe: package $package gets no file" ;;
    esac
  done < <(recipe_patterns)
  echo "ok: every installed file is in one of the recipe's packages, and each package has one"
}

# check_commands OPTIMISATION: every compile line of the build carries the
# integrator's flags and every link line its LDFLAGS; and each of the
# project's compile units in the shipped binaries names the integrator's
# optimisation level last, so the build added no level of its own after it.
check_commands() {
  local optimisation=$1 compiles links binary producers producer
  shift
  compiles=$(grep -E "(^|\] |&& )[^ ]*${cross}g(cc|\+\+) .* -c " "$variant_work/build.log" || true)
  links=$(grep -E "(^|\] |&& )[^ ]*${cross}g(cc|\+\+) " "$variant_work/build.log" | grep -v -E ' -c ' || true)
  if [ -z "$compiles" ] || [ -z "$links" ]; then
    fail "no compile or link line in the build's log"
  fi
  if grep -v -F -e "$cflags" <<<"$compiles"; then
    fail "compile lines without the integrator's flags"
  fi
  if grep -v -F -e "$ldflags" <<<"$links"; then
    fail "link lines without the integrator's LDFLAGS"
  fi
  for binary in "$@"; do
    producers=$(readelf --debug-dump=info "$binary" | sed -n 's/.*DW_AT_producer *: *\(([^)]*): *\)\{0,1\}//p' |
      grep -E '^GNU C' | sort -u || true)
    [ -n "$producers" ] || fail "$binary: no compile unit names its options (built without -g, or stripped)"
    while read -r producer; do
      [ "$(grep -o -E '(^| )-O[a-z0-9]*' <<<"$producer" | tail -n 1)" = " $optimisation" ] ||
        fail "$binary: a compile unit not built at the integrator's $optimisation: $producer"
    done <<<"$producers"
  done
  echo "ok: every compile and link line has the integrator's flags; every compile unit is at $optimisation"
}

# check_shipped LIBRARY [TOOL]: what the board gets is the board's, needs
# libc alone, is not stripped and has a GNU hash section, as Yocto's QA
# checks for LDFLAGS.
check_shipped() {
  local binary
  bash "$source_dir/cmake/check_library.sh" --powerpc32-big-endian "$1" "$source_dir/src/libinffile.map"
  if [ -n "${2:-}" ]; then
    bash "$source_dir/cmake/check_program.sh" --powerpc32-big-endian "$2"
  fi
  for binary in "$@"; do
    readelf -S --wide "$binary" | grep -q ' \.symtab ' || fail "$binary: stripped"
    readelf -d "$binary" | grep -q '(GNU_HASH)' || fail "$binary: no GNU hash section"
    # The cross linker makes a GNU hash section by default; -z now is the
    # LDFLAGS' own, so this is what shows they reached the link.
    readelf -d "$binary" | grep -q 'BIND_NOW' || fail "$binary: not linked with the integrator's -z now"
  done
  echo "ok: $*: not stripped, with a GNU hash section, bound now as the LDFLAGS ask"
}

# check_consumers INSTALLED: the consumer projects built against the stage,
# as a board project of the same system builds them (find_package through
# the toolchain's roots, pkg-config with the stage as its sysroot), and run
# on the library installed in INSTALLED.
check_consumers() {
  local dir=$variant_work/consumers flags
  PATH=$native:$PATH quietly "$dir.log" cmake -S "$source_dir/tests/consumers" -B "$dir/cmake" \
    -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  PATH=$native:$PATH quietly "$dir.log" cmake --build "$dir/cmake"
  case $(sed -n 's/^inffile_DIR:[A-Z]*=//p' "$dir/cmake/CMakeCache.txt") in
    "$stage"/*) ;;
    *) fail "consumers: find_package(inffile) did not find the staged package" ;;
  esac
  run_clients "consumers, find_package" "$dir/cmake" "$1/usr/lib"
  flags=$(PKG_CONFIG_LIBDIR=$stage/usr/lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage \
    pkg-config --cflags --libs inffile) || fail "consumers: pkg-config does not find inffile in the stage"
  mkdir -p "$dir/pkg-config"
  # shellcheck disable=SC2086 # the flags are words
  quietly "$dir.log" "${cross}gcc" -std=c99 $cflags $ldflags -Wall -Wextra -Werror \
    "$source_dir/tests/consumers/read_string.c" $flags -o "$dir/pkg-config/read_string"
  # shellcheck disable=SC2086
  quietly "$dir.log" "${cross}g++" -std=c++17 $cflags $ldflags -Wall -Wextra -Werror \
    "$source_dir/tests/consumers/read_number.cpp" $flags -o "$dir/pkg-config/read_number"
  run_clients "consumers, pkg-config" "$dir/pkg-config" "$1/usr/lib"
}

# start_variant SYSTEM NAME CFLAGS: a fresh folder for one build, and its
# toolchain file.
start_variant() {
  system=$1
  cflags=$3
  variant_work=$work/$2
  build=$variant_work/build
  stage=$variant_work/stage
  target=$variant_work/target
  native=$variant_work/native
  toolchain=$variant_work/toolchainfile.cmake
  rm -rf "$variant_work"
  mkdir -p "$variant_work"
  write_toolchain_file "$toolchain" "$cflags"
  echo "== $2"
}

# configure ARG...: configures the build with ARGs, tracing the files that
# the whole configure touches, and checks that none is the tests'.
configure() {
  local accessed
  quietly "$variant_work/configure.log" strace -f -qq -e trace=%file -o "$variant_work/configure.strace" \
    cmake -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="${CI:-false}" "$@"
  accessed=$(grep -o -i -E '"[^"]*(gtest|googletest|bwrap|bubblewrap|qemu)[^"]*"' "$variant_work/configure.strace" |
    sort -u || true)
  [ -z "$accessed" ] || fail "the configure looked for what only the tests need: $accessed"
  echo "ok: the configure looks for no GoogleTest, bubblewrap or qemu"
}

# as_buildroot TOOL: BR2_PACKAGE_INFFILE_TOOL set (y) or not (empty).
as_buildroot() {
  local tool=$1 expected_target=$runtime_library
  start_variant buildroot "buildroot-tool-${tool:-n}" "$buildroot_cflags"
  generator="Unix Makefiles"
  [ "$(buildroot_package "" site)" = "$source_dir" ] || fail "inffile.mk: INFFILE_SITE is not the source tree"
  # pkg-cmake's arguments, then the package's.
  # shellcheck disable=SC2046 # the package's options are words
  configure -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_COLOR_MAKEFILE=OFF \
    -DBUILD_DOC=OFF -DBUILD_DOCS=OFF -DBUILD_EXAMPLE=OFF -DBUILD_EXAMPLES=OFF \
    -DBUILD_TEST=OFF -DBUILD_TESTS=OFF -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_BUILD_TYPE=Release \
    $(buildroot_package "BR2_PACKAGE_INFFILE_TOOL := $tool" conf-opts)
  quietly "$variant_work/build.log" make -C "$build" VERBOSE=1
  if [ -n "$tool" ]; then
    same_list "the build links only what ships" "libinffile.so.1.0.0
tools/inffile/inffile" "$(linked_outputs)"
    expected_target="$runtime_library
$runtime_tool"
  else
    same_list "the build links only what ships" "libinffile.so.1.0.0" "$(linked_outputs)"
  fi
  # The staging install is pkg-cmake's; the target install the package's.
  quietly "$variant_work/install.log" make -C "$build" DESTDIR="$stage" install/fast
  quietly "$variant_work/install.log" buildroot_package "BR2_PACKAGE_INFFILE_TOOL := $tool" target-install
  same_list "the staging tree holds Runtime and Development" "$expected_target
$development" "$(files_in "$stage")"
  same_list "the target tree holds the Runtime component" "$expected_target" "$(files_in "$target")"
  if [ -n "$tool" ]; then
    check_shipped "$target/usr/lib/libinffile.so.1.0.0" "$target/usr/bin/inffile"
    check_commands -Os "$target/usr/lib/libinffile.so.1.0.0" "$target/usr/bin/inffile"
  else
    check_shipped "$target/usr/lib/libinffile.so.1.0.0"
    check_commands -Os "$target/usr/lib/libinffile.so.1.0.0"
  fi
  check_consumers "$target"
}

# as_yocto: the cmake class's arguments, the recipe's, and its tool
# option on, as by default.  The programs come from a folder in the roots,
# as from Yocto's native sysroot and host tools: the cross tools, Ninja
# (the class's generator) and awk.
as_yocto() {
  local tool tool_options
  start_variant yocto yocto "$yocto_cflags"
  generator=Ninja
  mkdir -p "$native"
  ln -s "$(command -v awk)" "$(command -v ninja)" "$native/"
  for tool in "$(dirname "$(command -v "${cross}gcc")")/${cross}"*; do
    ln -sf "$tool" "$native/"
  done
  tool_options=$(sed -n 's/^PACKAGECONFIG\[tool\] *= *"\([^,]*\),.*"$/\1/p' "$recipe")
  [ -n "$tool_options" ] || fail "the recipe has no PACKAGECONFIG[tool]"
  # shellcheck disable=SC2046,SC2086 # the recipe's options are words
  PATH=$native:$PATH LDFLAGS=$ldflags configure \
    -DCMAKE_INSTALL_PREFIX:PATH=/usr -DCMAKE_INSTALL_BINDIR:PATH=bin -DCMAKE_INSTALL_SBINDIR:PATH=sbin \
    -DCMAKE_INSTALL_LIBEXECDIR:PATH=libexec -DCMAKE_INSTALL_SYSCONFDIR:PATH=/etc \
    -DCMAKE_INSTALL_SHAREDSTATEDIR:PATH=../com -DCMAKE_INSTALL_LOCALSTATEDIR:PATH=/var \
    -DCMAKE_INSTALL_LIBDIR:PATH=lib -DCMAKE_INSTALL_INCLUDEDIR:PATH=include \
    -DCMAKE_INSTALL_DATAROOTDIR:PATH=share -DLIB_SUFFIX= -DCMAKE_INSTALL_SO_NO_EXE=0 \
    -DCMAKE_NO_SYSTEM_FROM_IMPORTED=1 -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON \
    -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_BUILD_TYPE=Release \
    $(recipe_value EXTRA_OECMAKE) $tool_options
  PATH=$native:$PATH quietly "$variant_work/build.log" cmake --build "$build" --verbose
  same_list "the build links only what ships" "libinffile.so.1.0.0
tools/inffile/inffile" "$(linked_outputs)"
  # do_install: the install target with DESTDIR, the whole of it.
  PATH=$native:$PATH DESTDIR=$stage quietly "$variant_work/install.log" \
    cmake --build "$build" --target install
  check_recipe
  check_shipped "$stage/usr/lib/libinffile.so.1.0.0" "$stage/usr/bin/inffile"
  check_commands -O2 "$stage/usr/lib/libinffile.so.1.0.0" "$stage/usr/bin/inffile"
  check_consumers "$stage"
}

as_buildroot y
as_buildroot ""
as_yocto
echo "integrator builds: built, installed and checked as Buildroot and Yocto build the package"
