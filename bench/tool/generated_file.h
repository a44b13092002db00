// The files the tool is timed on: one section of 20 keys every 400 bytes
// or so, as many as the size asks for, the same bytes on every run.
#pragma once

#include <cstddef>
#include <string>

namespace inffile_tool_bench {

inline constexpr std::size_t keys_per_section = 20;

std::string section_name(std::size_t section);
std::string key_name(std::size_t key);
// What the key holds in the section, unique in the file.
std::string value_of(std::size_t section, std::size_t key);

struct generated_file {
    std::size_t bytes = 0;
    std::size_t sections = 0;
};

// Writes sections until the file has at least `bytes`; no sections when it
// cannot be written.
generated_file write_generated_file(const std::string& path, std::size_t bytes);

}  // namespace inffile_tool_bench
