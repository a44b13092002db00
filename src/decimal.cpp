#include "decimal.h"

namespace inffile {

namespace {

constexpr bool is_white_space(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t decimal_to_int32(const char* text) noexcept
{
    const char* at = text;
    while (is_white_space(*at)) {
        ++at;
    }
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
    }
    // The magnitude stops growing once it is past what any 32-bit result
    // can hold, so a value of any number of digits cannot overflow it.
    constexpr std::int64_t beyond = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; is_digit(*at); ++at) {
        if (magnitude < beyond) {
            magnitude = magnitude * 10 + (*at - '0');
        }
    }
    if (negative) {
        return magnitude >= beyond ? INT32_MIN : static_cast<std::int32_t>(-magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

}  // namespace inffile
