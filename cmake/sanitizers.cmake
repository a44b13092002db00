# Instrumented builds: INFFILE_SANITIZE, INFFILE_COVERAGE and INFFILE_FUZZ
# (described with the other options in the top-level CMakeLists.txt) change
# how every target of the build is compiled and linked.
set(_inffile_sanitizers ${INFFILE_SANITIZE})
if(INFFILE_FUZZ)
  # Every other object is instrumented for libFuzzer's guidance.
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

# An instrumented libinffile.so needs the tools' run-time libraries, so it is
# not the object that ships.
if(INFFILE_SANITIZE OR INFFILE_COVERAGE OR INFFILE_FUZZ)
  set(INFFILE_INSTRUMENTED ON)
else()
  set(INFFILE_INSTRUMENTED OFF)
endif()
