# Compiler warnings for the project's own code.  INFFILE_WERROR makes them
# errors; it is on by default where the CI variable says we run in CI.
if(DEFINED ENV{CI} AND "$ENV{CI}")
  set(_inffile_werror_default ON)
else()
  set(_inffile_werror_default OFF)
endif()
option(INFFILE_WERROR "Make compiler warnings errors" ${_inffile_werror_default})
if(_inffile_werror_default AND NOT INFFILE_WERROR)
  # A build tree configured before, outside CI, must not let CI off.
  set(INFFILE_WERROR ON CACHE BOOL "Make compiler warnings errors" FORCE)
endif()

# The full set, for the library and the tools built on it.
function(inffile_strict_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wcast-qual -Wcast-align -Wformat=2 -Wundef -Wnull-dereference
    -Wdouble-promotion -Wmissing-declarations -Wvla
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor>
    $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wuseless-cast>  # GCC alone knows it
    $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes>
    $<$<BOOL:${INFFILE_WERROR}>:-Werror>)
endfunction()

# Tests: the common warnings.  GCC 12 warns falsely of overlapping copies
# in libstdc++'s own string concatenation at -O2 (GCC bug 105651).
function(inffile_test_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    $<$<BOOL:${INFFILE_WERROR}>:-Werror>)
endfunction()
