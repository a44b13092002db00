# How the shared object is named and versioned, and how it installs: the
# header, the library with its links, a CMake package and a pkg-config file.
#
# The names.  The project's version is the interface's version: the major
# number changes only when a client built against an older library could no
# longer run against this one, the minor number when functions are added
# (in a new node of src/libinffile.map named for the version that adds
# them, INFFILE_1.1 and so on), the patch number for everything else.
#
#   libinffile.so.1.0.0   the file, named for the whole version
#   libinffile.so.1       its SONAME, from the major number: what a program
#                         linked now with -linffile records as its needed name
#   libinffile.so         the name -linffile finds, and the needed name that
#                         binaries already on the board carry
#
# The SONAME carries the major number so that new programs say which
# interface they need, and a future incompatible library can sit beside
# this one without them loading it by mistake.  The plain name libinffile.so
# would be only a build-time link elsewhere; here it is installed with the
# runtime too, since binaries on the board already load the library by that
# name and must keep running when it is replaced.  While such binaries exist,
# that name stays with major version 1 and the interface only grows.
set_target_properties(inffile PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(INFFILE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/inffile)
set(INFFILE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The pkg-config file finds its tree from where it lies (${pcfiledir}), so an
# installed or staged tree works wherever it is put, with or without a
# sysroot (pkgconf does not add a sysroot to a path that already has it).  A
# board build that uses the older freedesktop pkg-config with a sysroot can
# set INFFILE_PKGCONFIG_PREFIX to the plain prefix, /usr, instead.
if(INFFILE_PKGCONFIG_PREFIX)
  set(INFFILE_PC_PREFIX ${INFFILE_PKGCONFIG_PREFIX})
elseif(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(INFFILE_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH _inffile_pc_to_prefix /prefix/${INFFILE_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" _inffile_pc_to_prefix "${_inffile_pc_to_prefix}")
  set(INFFILE_PC_PREFIX "\${pcfiledir}/${_inffile_pc_to_prefix}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(INFFILE_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(INFFILE_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/inffile.pc.in ${PROJECT_BINARY_DIR}/inffile.pc @ONLY)

write_basic_package_version_file(${PROJECT_BINARY_DIR}/inffileConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)

# The build tree is a package too: find_package(inffile) with inffile_DIR set
# to the build folder uses the library where it was built.
export(TARGETS inffile NAMESPACE inffile:: FILE ${PROJECT_BINARY_DIR}/inffileTargets.cmake)
configure_file(cmake/inffileConfig.cmake ${PROJECT_BINARY_DIR}/inffileConfig.cmake COPYONLY)

if(INFFILE_INSTALL)
  # Two components.  Runtime is what the board needs to run programs: the
  # library under all three of its names.  Development is what a build needs
  # on top of it.  The command-line tool belongs to Runtime, its manual
  # pages with it; the library's manual page to Development.
  install(TARGETS inffile EXPORT inffileTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT Runtime
      NAMELINK_COMPONENT Runtime
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES include/inffile.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT Development)
  install(EXPORT inffileTargets NAMESPACE inffile::
    DESTINATION ${INFFILE_PACKAGE_DIR}
    COMPONENT Development)
  install(FILES cmake/inffileConfig.cmake ${PROJECT_BINARY_DIR}/inffileConfigVersion.cmake
    DESTINATION ${INFFILE_PACKAGE_DIR}
    COMPONENT Development)
  install(FILES ${PROJECT_BINARY_DIR}/inffile.pc
    DESTINATION ${INFFILE_PKGCONFIG_DIR}
    COMPONENT Development)
endif()
