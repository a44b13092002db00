// A file's lines as the lookups see them.
#pragma once

#include <cstddef>
#include <string>

namespace inffile_tool {

struct file_line {
    std::size_t number = 0;  // counted from 1
    std::string raw;         // the bytes the reader gave for it (see inffile::raw_line)
    std::string text;        // the line as the lookups see it
    bool cut = false;        // longer than a line may be: its tail was skipped
};

}  // namespace inffile_tool
