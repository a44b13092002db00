# The ABI check: the shared object's interface, as libabigail reads it from
# the debug information, must match the baseline committed for this
# processor.  It needs a build with debug information (the abi preset), and
# abidw and abidiff from abigail-tools.
#
#   cmake --workflow --preset abi                            check
#   cmake --build --preset abi --target abi-baseline         accept a change
find_program(INFFILE_ABIDW abidw)
find_program(INFFILE_ABIDIFF abidiff)
if(NOT INFFILE_ABIDW OR NOT INFFILE_ABIDIFF)
  message(STATUS "ABI check off: abidw and abidiff (abigail-tools) not found")
  return()
endif()

set(INFFILE_ABI_BASELINE ${PROJECT_SOURCE_DIR}/abi/${CMAKE_SYSTEM_PROCESSOR}/libinffile.abi)
set(_inffile_check_abi ${PROJECT_SOURCE_DIR}/cmake/check_abi.sh)
set(_inffile_abi_arguments
  $<TARGET_FILE:inffile> ${PROJECT_SOURCE_DIR}/include ${INFFILE_ABI_BASELINE})

add_custom_target(abi-baseline
  COMMAND ${_inffile_check_abi} --update ${_inffile_abi_arguments}
  DEPENDS inffile
  VERBATIM)

string(TOUPPER "${CMAKE_BUILD_TYPE}" _inffile_config)
if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_inffile_config}}" MATCHES "(^| )-g")
  message(STATUS "ABI check off: this build has no debug information (the abi preset has)")
elseif(NOT EXISTS ${INFFILE_ABI_BASELINE})
  message(STATUS "ABI check off: no baseline for ${CMAKE_SYSTEM_PROCESSOR} yet (the abi-baseline target writes it)")
else()
  add_test(NAME abi COMMAND ${_inffile_check_abi} ${_inffile_abi_arguments})
endif()
