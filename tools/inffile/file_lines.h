// Every line of a file, read by the library's own line reader, so the tool
// sees each line exactly as the lookups do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace inffile_tool {

struct file_line {
    std::size_t number = 0;  // counted from 1
    std::string raw;         // the bytes the reader gave for it (see inffile::raw_line)
    std::string text;        // the line as the lookups see it
    bool cut = false;        // longer than a line may be: its tail was skipped
};

// The lines of path in order; nullopt when it cannot be opened.  Each
// physical line gives one entry, a long one too, since the reader skips
// the tail of a long line.
std::optional<std::vector<file_line>> read_file_lines(const std::string& path);

// read_file_lines() for a command: when the file cannot be read, says why
// on standard error and gives nullopt.
std::optional<std::vector<file_line>> read_file_lines_or_report(const std::string& path);

}  // namespace inffile_tool
