#include "shell_quoting.h"

namespace inffile_tool {

namespace {

constexpr bool name_byte(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_';
}

}  // namespace

std::string shell_name(std::string_view key)
{
    std::string name;
    if (key.empty() || (key.front() >= '0' && key.front() <= '9')) {
        name += '_';
    }
    for (const char byte : key) {
        name += name_byte(byte) ? byte : '_';
    }
    return name;
}

std::string shell_quoted(std::string_view bytes)
{
    std::string quoted = "'";
    for (const char byte : bytes) {
        if (byte == '\'') {
            quoted += "'\\''";
        } else {
            quoted += byte;
        }
    }
    return quoted + "'";
}

}  // namespace inffile_tool
