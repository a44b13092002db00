// What the library itself returns for a lookup, in the test's own process:
// what the tool's answers and edits are held against.
#pragma once

#include <inffile.h>

#include <optional>
#include <string>

namespace inffile_test {

// get_string_from_inf_file's answer for section (none: the whole file) and
// key, as bytes; nullopt when it finds nothing.
inline std::optional<std::string> library_value(const std::string& path, const std::optional<std::string>& section,
                                                const std::string& key)
{
    char value[INF_LINE_SIZE];
    if (get_string_from_inf_file(path.c_str(), section ? section->c_str() : nullptr, key.c_str(), value,
                                 sizeof value) == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace inffile_test
