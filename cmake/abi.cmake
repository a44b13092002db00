# The ABI check (INFFILE_ABI_CHECK): the shared object's interface, as
# libabigail reads it from the debug information, must match the baseline
# committed for this processor.  It needs abidw and abidiff from
# abigail-tools.
#
#   cmake --workflow --preset abi                            check
#   cmake --build --preset abi --target abi-baseline         accept a change
find_program(INFFILE_ABIDW abidw REQUIRED)
find_program(INFFILE_ABIDIFF abidiff REQUIRED)

# The types come from the debug information, whatever the build type; it
# changes no instruction of the library.
foreach(part inffile_core inffile_file_calls)
  target_compile_options(${part} PRIVATE -g)
endforeach()

set(INFFILE_ABI_BASELINE ${PROJECT_SOURCE_DIR}/abi/${CMAKE_SYSTEM_PROCESSOR}/libinffile.abi)
set(_inffile_check_abi ${PROJECT_SOURCE_DIR}/cmake/check_abi.sh)
set(_inffile_abi_arguments
  $<TARGET_FILE:inffile> ${PROJECT_SOURCE_DIR}/include ${INFFILE_ABI_BASELINE})

add_custom_target(abi-baseline
  COMMAND ${_inffile_check_abi} --update ${_inffile_abi_arguments}
  DEPENDS inffile
  VERBATIM)

if(NOT EXISTS ${INFFILE_ABI_BASELINE})
  message(STATUS "ABI check off: no baseline for ${CMAKE_SYSTEM_PROCESSOR} yet (the abi-baseline target writes it)")
else()
  add_test(NAME abi COMMAND ${_inffile_check_abi} ${_inffile_abi_arguments})
  set_tests_properties(abi PROPERTIES LABELS "shell;abi")
endif()
