# Compiler warnings for the project's own code.  They become errors with
# CMAKE_COMPILE_WARNING_AS_ERROR, which the presets set where CI=true.

# The full set, for the library and the tools built on it.
function(inffile_strict_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wcast-qual -Wcast-align -Wformat=2 -Wundef -Wnull-dereference
    -Wdouble-promotion -Wmissing-declarations -Wvla
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor>
    $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wuseless-cast>  # GCC alone knows it
    $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes>)
endfunction()

# Tests: the common warnings.  GCC 12 warns falsely of overlapping copies
# in libstdc++'s own string concatenation at -O2 (GCC bug 105651).
function(inffile_test_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
