// What the tool benchmark measures, shared by its measuring and its report.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace inffile_tool_bench {

struct command_kind {
    const char* name;
    bool edits;  // set and unset: each run on a fresh copy of the file
};

inline constexpr std::array<command_kind, 7> commands = {{
    {"get", false},
    {"sections", false},
    {"keys", false},
    {"dump", false},
    {"lint", false},
    {"set", true},
    {"unset", true},
}};

struct file_size {
    const char* name;
    std::size_t bytes;  // at least this many
};

inline constexpr std::array<file_size, 3> file_sizes = {{
    {"100 KB", 100'000},
    {"1 MB", 1'000'000},
    {"10 MB", 10'000'000},
}};

// One command on one file.
struct measurement {
    bool measured = false;
    std::string not_run;  // why, when it was not measured
    std::size_t file_bytes = 0;
    double seconds = 0;  // the median of the timed runs
    std::size_t peak_bytes = 0;
};

// measurements[command][size]
using measurements = std::array<std::array<measurement, file_sizes.size()>, commands.size()>;

// Prints the tables and the targets, each PASS or MISS, to standard output.
void print_report(const measurements& results, const std::string& where, const std::string& memory_measure,
                  bool judge_targets);

}  // namespace inffile_tool_bench
