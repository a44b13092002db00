#include "strict_integer.h"

namespace inffile_tool {

std::optional<std::int32_t> strict_int32(std::string_view text)
{
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // One past INT32_MAX, which only a negative number reaches.
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    std::int64_t number = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        number = number * 10 + (digit - '0');
        if (number > limit) {
            return std::nullopt;
        }
    }
    if (number == limit && !negative) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -number : number);
}

}  // namespace inffile_tool
