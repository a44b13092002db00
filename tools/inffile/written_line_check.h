// set writes no line that lint would warn of for the line's own bytes:
// each line an edit adds or rewrites is judged by lint's own checks
// (line_warnings.h) before the file is written.
#pragma once

#include <optional>
#include <string>

#include "edit_plan.h"

namespace inffile_tool {

// The first warning lint would give of a line that plan adds or rewrites
// and that the edit causes, in lint's words with the line's number; nullopt
// when there is none.  A warning the old line had already (a comment glued
// to the old value, which the rewritten line keeps) is not the edit's, nor
// is one that a plain line written with the same terminator has too (the
// carriage return of every line in a file with DOS line ends).
std::optional<std::string> refuse_written_lines(const edit_plan& plan, const edit_request& request);

}  // namespace inffile_tool
