// Everything the tool prints goes through here, on C stdio: no iostreams,
// whose locale machinery would be most of a statically linked runtime.
#pragma once

#include <string>
#include <string_view>

namespace inffile_tool {

// The tool's name in every message, whatever path it was started by.
inline constexpr const char* tool_name = "inffile";

// Writes text to standard output.  A failed write is remembered and
// reported by finish_output().
void print(std::string_view text);

// Writes "inffile: message" and a newline to standard error.
void print_error(std::string_view message);

// Writes text to standard error as it is.
void print_to_error(std::string_view text);

// "inffile: cannot WHAT 'NAME': the system's reason for error".
void print_file_error(std::string_view what, std::string_view name, int error);

// Flushes and closes standard output.  Returns status when everything
// printed got out, else says why on standard error and returns exit_trouble:
// a script reading a truncated answer must not be told it is whole.
int finish_output(int status);

}  // namespace inffile_tool
