# Cross build for the board: 32-bit big-endian PowerPC Linux.
#
# By default it uses Debian's cross compiler (g++-powerpc-linux-gnu), whose
# packages put the target's C library under /usr/powerpc-linux-gnu.  A board
# vendor's toolchain is used by giving its tool prefix and its sysroot:
#
#   -DINFFILE_CROSS_PREFIX=/opt/vendor/bin/powerpc-vendor-linux-gnu-
#   -DINFFILE_TARGET_SYSROOT=/opt/vendor/sysroot
#   -DCMAKE_SYSROOT=/opt/vendor/sysroot   (only if its compiler must be told)
#
# Test programs run under qemu-ppc, which loads the target's dynamic linker
# and libraries from INFFILE_TARGET_SYSROOT.
#
# A project of the board's that uses this file finds a libinffile staged
# with DESTDIR=rootfs cmake --install ... --prefix /usr through
# -DCMAKE_STAGING_PREFIX=rootfs/usr.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)

set(INFFILE_CROSS_PREFIX "powerpc-linux-gnu-" CACHE STRING
  "Prefix of the cross tools' names, path included where they are not on PATH")
if(CMAKE_SYSROOT)
  set(_inffile_default_sysroot "${CMAKE_SYSROOT}")
else()
  set(_inffile_default_sysroot "/usr/powerpc-linux-gnu")
endif()
set(INFFILE_TARGET_SYSROOT "${_inffile_default_sysroot}" CACHE PATH
  "The target's library root: where its libc and dynamic linker are")

# try_compile projects read this file again; hand them the same choices.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES INFFILE_CROSS_PREFIX INFFILE_TARGET_SYSROOT)

set(CMAKE_C_COMPILER "${INFFILE_CROSS_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${INFFILE_CROSS_PREFIX}g++")

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc -L "${INFFILE_TARGET_SYSROOT}")
endif()

# Libraries, headers and packages come from the target's roots only: its C
# library's, and any a board build gives (-DCMAKE_FIND_ROOT_PATH=rootfs), or
# below CMAKE_STAGING_PREFIX, where a board build stages what it installs.
# Programs that run during the build (sh, readelf) are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH "${INFFILE_TARGET_SYSROOT}")
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
