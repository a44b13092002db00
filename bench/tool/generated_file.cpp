#include "generated_file.h"

#include <cstdio>

namespace inffile_tool_bench {

std::string section_name(std::size_t section)
{
    char name[32];
    std::snprintf(name, sizeof name, "section%06zu", section);
    return name;
}

std::string key_name(std::size_t key)
{
    char name[32];
    std::snprintf(name, sizeof name, "key%02zu", key);
    return name;
}

std::string value_of(std::size_t section, std::size_t key)
{
    char value[32];
    std::snprintf(value, sizeof value, "%010zu", section * keys_per_section + key);
    return value;
}

generated_file write_generated_file(const std::string& path, std::size_t bytes)
{
    std::string content;
    content.reserve(bytes + 512);
    generated_file file;
    while (content.size() < bytes) {
        content.append("[").append(section_name(file.sections)).append("]\n");
        for (std::size_t key = 0; key < keys_per_section; ++key) {
            content.append(key_name(key)).append(" = ").append(value_of(file.sections, key)).append("\n");
        }
        ++file.sections;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return {};
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size();
    if (std::fclose(out) != 0 || !written) {
        return {};
    }
    file.bytes = content.size();
    return file;
}

}  // namespace inffile_tool_bench
