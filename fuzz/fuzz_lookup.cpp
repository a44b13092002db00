// Fuzz target: the lookups on arbitrary file bytes, with an arbitrary
// section (or none), key and buffer size.  Every result is checked against
// a reading of the file made here from the format's rules alone, by code
// that shares nothing with the library's.
//
// Input: byte 0 holds options (bit 0: a section is given; bit 1: len gets
// 256 more), byte 1 is len - 1, bytes 2 and 3 the lengths of the section
// and key names; the names follow, then the file.  A zero byte in a name
// ends it, as it does for the caller's C string.
#include <inffile.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"

namespace {

constexpr std::size_t line_max = 255;     // bytes of a line that are read, newline counted
constexpr std::size_t section_max = 125;  // longest section name that is ever found
constexpr std::size_t number_max = 63;    // bytes of a value the integer readers convert
constexpr char guard = '\x5a';            // fills what the library must not write

std::string_view skip_spaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// A line as the lookups judge it: its text ends at a zero byte or at the
// first "#", and loses its leading and trailing spaces.  The newline is no
// space, so spaces before it stay.
std::string_view normalised(std::string_view line)
{
    line = line.substr(0, line.find('\0'));
    line = skip_spaces(line.substr(0, line.find('#')));
    while (!line.empty() && line.back() == ' ') {
        line.remove_suffix(1);
    }
    return line;
}

// The value text of the last key line for key in scope, or nullopt.
std::optional<std::string> expected_value(std::string_view file, const std::optional<std::string>& section,
                                          const std::string& key)
{
    if (section && section->size() > section_max) {
        return std::nullopt;
    }
    bool in_scope = !section;
    std::optional<std::string> value;
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t newline = file.find('\n', at);
        const std::size_t next = newline == std::string_view::npos ? file.size() : newline + 1;
        // Only the first line_max bytes of a physical line count.
        const std::string_view text = normalised(file.substr(at, std::min(next - at, line_max)));
        at = next;
        if (!text.empty() && text.front() == '[') {
            if (section) {
                if (in_scope) {
                    break;  // the next header ends the section
                }
                in_scope = text.substr(0, section->size() + 2) == "[" + *section + "]";
            }
            continue;
        }
        if (!in_scope || text.substr(0, key.size()) != key) {
            continue;
        }
        const std::string_view rest = skip_spaces(text.substr(key.size()));
        if (!rest.empty() && rest.front() == '=') {
            value = std::string(skip_spaces(rest.substr(1)));
        }
    }
    return value;
}

// strtoll, clamped to 32 bits: what the integer readers promise.
int32_t reference_integer(const std::string& text)
{
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    return number > INT32_MAX ? INT32_MAX : number < INT32_MIN ? INT32_MIN : static_cast<int32_t>(number);
}

std::string name_from(const uint8_t* bytes, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(bytes), size);
    return name.substr(0, name.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static inffile_fuzz::input_file input;

    if (size < 4 || size < 4u + data[2] + data[3]) {
        return 0;
    }
    const bool has_section = (data[0] & 1) != 0;
    const std::size_t len = 1 + data[1] + ((data[0] & 2) != 0 ? 256 : 0);
    std::optional<std::string> section;
    if (has_section) {
        section = name_from(data + 4, data[2]);
    }
    const std::string key = name_from(data + 4 + data[2], data[3]);
    const std::size_t offset = 4u + data[2] + data[3];
    const std::string_view file(reinterpret_cast<const char*>(data) + offset, size - offset);

    const char* path = input.hold(file);
    const int free_descriptor = input.lowest_free_descriptor();
    const char* section_arg = section ? section->c_str() : nullptr;
    const std::optional<std::string> expected = expected_value(file, section, key);

    // The string lookup, in a buffer with guard bytes behind its len.
    std::vector<char> dst(len + 16, guard);
    const char* result = get_string_from_inf_file(path, section_arg, key.c_str(), dst.data(), len);
    if (expected) {
        FUZZ_CHECK(result == dst.data());
        const std::size_t kept = std::min(expected->size(), len - 1);
        FUZZ_CHECK(std::memcmp(dst.data(), expected->data(), kept) == 0);
        for (std::size_t i = kept; i < len; ++i) {
            FUZZ_CHECK(dst[i] == '\0');
        }
    } else {
        FUZZ_CHECK(result == nullptr);
        FUZZ_CHECK(dst[0] == '\0');  // the file was open: only the first byte is written
        for (std::size_t i = 1; i < len; ++i) {
            FUZZ_CHECK(dst[i] == guard);
        }
    }
    for (std::size_t i = len; i < dst.size(); ++i) {
        FUZZ_CHECK(dst[i] == guard);
    }

    // The integer readers on the same key: at most number_max bytes of the
    // value are converted.
    int32_t value = 12345;
    const int32_t status = get_integer_from_inf_file_v2(path, section_arg, key.c_str(), &value);
    const int32_t plain = get_integer_from_inf_file(path, section_arg, key.c_str());
    if (expected) {
        const int32_t number = reference_integer(expected->substr(0, number_max));
        FUZZ_CHECK(status == 0 && value == number && plain == number);
    } else {
        FUZZ_CHECK(status == -1 && value == 12345 && plain == 0);
    }

    const int now_free = input.lowest_free_descriptor();
    if (now_free != free_descriptor) {
        std::fprintf(stderr, "lowest free descriptor was %d, is %d\n", free_descriptor, now_free);
        inffile_fuzz::print_descriptors();
        FUZZ_CHECK(now_free == free_descriptor);
    }
    return 0;
}
