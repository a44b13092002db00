// The files the benchmark reads, written by the benchmark itself, and the
// lookups it makes in each.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace inffile_bench {

// A platform file of a given size: the sections of a real board, with as
// many port sections between the first and the last as the size needs.
struct bench_file {
    const char* name;    // as the table shows it
    std::size_t bytes;   // about this many
};

inline constexpr std::array<bench_file, 3> bench_files = {{
    {"2KB", 2 * 1024},
    {"100KB", 100 * 1024},
    {"10MB", 10 * 1024 * 1024},
}};

// What a lookup asks for.  Every file begins and ends with the same
// sections, so each lookup has the same answer in every file.
struct lookup_kind {
    const char* name;
    const char* section;   // nullptr: the whole file
    const char* key;
    const char* expected;  // the value without its line end; nullptr: not found
};

inline constexpr std::array<lookup_kind, 4> lookup_kinds = {{
    {"first_section", "board", "serial_number", "MC24-0031-8812"},
    {"last_section", "boot", "image", "/bootflash/images/mc2400-4.2.1.bin"},
    {"absent_section", "fabric", "image", nullptr},
    {"no_section", nullptr, "image", "/bootflash/images/mc2400-4.2.1.bin"},
}};

// The file's content, the same bytes on every run.
std::string bench_file_content(const bench_file& file);

// Writes the file into dir and returns its path; empty when it cannot.
std::string write_bench_file(const std::string& dir, const bench_file& file);

}  // namespace inffile_bench
