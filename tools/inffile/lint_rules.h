// The lines of a file that the library reads differently from what their
// writer probably meant.
#pragma once

#include <cstddef>
#include <string_view>

#include "input.h"

namespace inffile_tool {

// Prints the warnings for a file's lines, in line order, each as
// "PATH:LINE: warning: MESSAGE".  Their count; nullopt after a read error,
// said on standard error.
std::optional<std::size_t> lint_lines(const input& file, std::string_view path);

}  // namespace inffile_tool
