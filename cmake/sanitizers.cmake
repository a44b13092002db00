# Instrumented builds.  Each option changes how every target of the build
# is compiled and linked, the library's objects included, so the tests run
# the very code they test with the checks in it.
#
#   INFFILE_SANITIZE  a list of sanitizers, e.g. "address;undefined" or
#                     "thread".  Every finding is fatal: nothing recovers.
#   INFFILE_COVERAGE  gcov instrumentation for the coverage report.
#   INFFILE_FUZZ      the fuzz targets as libFuzzer programs (clang only),
#                     every other object instrumented for their guidance.
#
# An instrumented libinffile.so needs the tools' run-time libraries, so it is
# not the object that ships; library_interface checks only plain builds.
set(INFFILE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined or thread")
option(INFFILE_COVERAGE "Build with gcov coverage instrumentation" OFF)
option(INFFILE_FUZZ "Build the fuzz targets for libFuzzer (clang only)" OFF)

set(_inffile_sanitizers ${INFFILE_SANITIZE})
if(INFFILE_FUZZ)
  list(APPEND _inffile_sanitizers fuzzer-no-link)
endif()

if(_inffile_sanitizers)
  list(JOIN _inffile_sanitizers "," _inffile_sanitizers)
  add_compile_options(-fsanitize=${_inffile_sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${_inffile_sanitizers} -fno-sanitize-recover=all)
endif()

if(INFFILE_COVERAGE)
  # Atomic counters: the concurrency tests run lookups on many threads.
  add_compile_options(--coverage -fprofile-update=atomic -O0 -g)
  add_link_options(--coverage)
endif()

if(INFFILE_SANITIZE OR INFFILE_COVERAGE OR INFFILE_FUZZ)
  set(INFFILE_INSTRUMENTED ON)
else()
  set(INFFILE_INSTRUMENTED OFF)
endif()
