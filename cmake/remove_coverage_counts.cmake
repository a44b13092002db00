# Removes the coverage counts (*.gcda) under FOLDER, so the next report
# shows the next test run alone.
#
#   cmake -DFOLDER=build/coverage -P cmake/remove_coverage_counts.cmake
file(GLOB_RECURSE counts "${FOLDER}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
