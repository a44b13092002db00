// The lines of a file that the library reads differently from what their
// writer probably meant.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_lines.h"

namespace inffile_tool {

struct warning {
    std::size_t line = 0;
    std::string message;
};

// The warnings for a file's lines, in line order.
std::vector<warning> lint_lines(const std::vector<file_line>& lines);

}  // namespace inffile_tool
