# The coverage report of the library's own code, src/: every line and every
# branch.  Run the tests first, then:
#
#   cmake --build --preset coverage --target coverage-report
#
# It writes build/coverage/coverage/index.html, prints the text report, and
# fails when lines or branches fall below the floors.  gcovr leaves out the
# branches the compiler adds for exception cleanup and those it proves can
# never be taken; a branch that the tests cannot reach for another reason is
# marked in the source, with the reason beside the mark.
find_program(INFFILE_GCOVR gcovr REQUIRED)
set(INFFILE_COVERAGE_MIN_LINES 100 CACHE STRING "Least percentage of the lines of src/ the tests must run")
set(INFFILE_COVERAGE_MIN_BRANCHES 100 CACHE STRING "Least percentage of the branches of src/ the tests must take")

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
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Coverage of src/ (report: ${_inffile_report}/index.html)"
  VERBATIM)
