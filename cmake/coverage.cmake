# The coverage report of the library's own code, src/: every line and every
# branch.  Run the tests first (`cmake --workflow --preset coverage` clears
# the counts of earlier runs, then runs them), then:
#
#   cmake --build --preset coverage --target coverage-report
#
# It writes build/coverage/coverage/index.html, prints the text report, and
# fails when lines or branches fall below the floors.  gcovr leaves out the
# branches the compiler adds for exception cleanup and those it proves can
# never be taken; a branch that the tests cannot reach for another reason is
# marked in the source, with the reason beside the mark.
# The floors are INFFILE_COVERAGE_MIN_LINES and _BRANCHES.
find_program(INFFILE_GCOVR gcovr REQUIRED)

# The counts of earlier runs add up in the build folder, so a test that no
# longer reaches a branch would still seem to: the coverage workflow clears
# them before its tests run.
add_custom_target(coverage-reset
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${CMAKE_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/remove_coverage_counts.cmake
  COMMENT "Clearing the coverage counts of earlier runs"
  VERBATIM)

set(_inffile_report ${CMAKE_BINARY_DIR}/coverage)
add_custom_target(coverage-report
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_inffile_report}
  COMMAND ${INFFILE_GCOVR}
    --root ${PROJECT_SOURCE_DIR}
    --object-directory ${CMAKE_BINARY_DIR}
    --filter ${PROJECT_SOURCE_DIR}/src/
    --exclude-unreachable-branches
    --exclude-throw-branches
    --html-details ${_inffile_report}/index.html
    --txt
    --print-summary
    --fail-under-line ${INFFILE_COVERAGE_MIN_LINES}
    --fail-under-branch ${INFFILE_COVERAGE_MIN_BRANCHES}
    # This build's counts alone: gcovr would also search the source tree,
    # and with it the counts of any other coverage build inside it.
    ${CMAKE_BINARY_DIR}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Coverage of src/ (report: ${_inffile_report}/index.html)"
  VERBATIM)
