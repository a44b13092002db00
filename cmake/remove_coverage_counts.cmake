# Removes the coverage counts (*.gcda) under FOLDER, so the next report
# shows the next test run alone.
#
#   cmake -DFOLDER=build/coverage -P cmake/remove_coverage_counts.cmake
if(NOT IS_DIRECTORY "${FOLDER}" OR NOT EXISTS "${FOLDER}/CMakeCache.txt")
  message(FATAL_ERROR "FOLDER must name a build folder, not '${FOLDER}'")
endif()
file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
