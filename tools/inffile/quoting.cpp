#include "quoting.h"

#include <cstdint>

namespace inffile_tool {

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at bytes[at], or 0 when there is none.  Overlong forms and
// surrogates are not well-formed.
std::size_t utf8_sequence_at(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // the range of the second byte
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() - at < length || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Writes bytes escaped: the short escapes C and JSON share, well-formed
// UTF-8 as it is, printable ASCII as it is, and any other byte as prefix
// and its number in hex, in digits digits, with high_base added to the
// number of a byte from 0x80 up.
std::string escape(std::string_view bytes, const char* prefix, int digits, unsigned high_base)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        if (const std::size_t length = byte >= 0x80 ? utf8_sequence_at(bytes, at) : 0) {
            out += bytes.substr(at, length);
            at += length;
            continue;
        }
        ++at;
        switch (byte) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                out += static_cast<char>(byte);
                break;
            }
            const unsigned number = byte >= 0x80 ? high_base + byte : byte;
            out += prefix;
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
                out += hex[(number >> shift) & 0xF];
            }
        }
    }
    return out;
}

}  // namespace

std::string escaped(std::string_view bytes)
{
    return escape(bytes, "\\x", 2, 0);
}

std::string quoted(std::string_view bytes)
{
    return '"' + escaped(bytes) + '"';
}

std::string bracketed(std::string_view section)
{
    return '[' + escaped(section) + ']';
}

std::string json_string(std::string_view bytes)
{
    return '"' + escape(bytes, "\\u", 4, 0xDC00) + '"';
}

}  // namespace inffile_tool
