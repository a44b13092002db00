// A value's line terminator, the one place the tool tells it apart from
// the text: a value keeps "\n", or "\r\n" in a file with DOS line ends.
#pragma once

#include <string_view>

namespace inffile_tool {

// The terminator text ends with: "\r\n", "\n", or empty.  A carriage return
// alone ends no line.
constexpr std::string_view line_end(std::string_view text) noexcept
{
    if (text.ends_with("\r\n")) {
        return "\r\n";
    }
    return text.ends_with('\n') ? "\n" : "";
}

// text without its terminator.
constexpr std::string_view without_line_end(std::string_view text) noexcept
{
    text.remove_suffix(line_end(text).size());
    return text;
}

}  // namespace inffile_tool
