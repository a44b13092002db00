// The two searches of a file: a key's value, and whether a section exists.
#include <cstring>
#include <string_view>

#include "inffile.h"
#include "line_reader.h"
#include "line_rules.h"
#include "text_view.h"

namespace {

using inffile::inf_stream;

// Copies value into dst cut to len - 1 bytes and zero-fills the rest of the
// len bytes, so the string is always terminated and nothing of an earlier,
// longer value is left behind it.
void copy_value(std::string_view value, char* dst, std::size_t len) noexcept
{
    const std::size_t copied = value.size() < len - 1 ? value.size() : len - 1;
    std::memcpy(dst, value.data(), copied);
    std::memset(dst + copied, 0, len - copied);
}

// Reads up to and including the first header of section.  False when there
// is none; a later header of the same section is never reached.
bool find_section(inf_stream& stream, std::string_view section) noexcept
{
    if (!inffile::section_can_match(section)) {
        return false;
    }
    std::string_view raw;
    bool cut = false;
    while (stream.next_raw_header_of(section, raw, cut)) {
        if (inffile::is_header_of(inffile::normalise_line(raw), section)) {
            return true;
        }
    }
    return false;
}

// Reads on to the end of the scope, copying the value of every key line for
// key into dst, so the last one wins.  Within a section the scope ends at
// the next header; without one it is the rest of the file, headers skipped.
bool find_key(inf_stream& stream, bool within_section, std::string_view key, char* dst,
              std::size_t len) noexcept
{
    // An empty key matches a line that begins with "=".
    const char first = key.empty() ? '=' : key.front();
    bool found = false;
    std::string_view raw;
    bool cut = false;
    std::string_view value;
    while (stream.next_raw_beginning_with(first, within_section ? '[' : first, raw, cut)) {
        // The normalised text is a beginning of the raw line after its
        // leading spaces (cut where a zero byte or a "#" is, its end
        // trimmed), so a line that is no header or key line here is none
        // once normalised either, and is passed over without normalising it.
        const std::string_view start = inffile::after_spaces(raw);
        // A line that begins with "[" is a header, whatever follows.
        if (inffile::is_header(start)) {
            if (within_section) {
                break;
            }
        } else if (inffile::key_value(start, key, value) &&
                   inffile::key_value(inffile::normalise_line(raw), key, value)) {
            copy_value(value, dst, len);
            found = true;
        }
    }
    return found;
}

}  // namespace

extern "C" char* get_string_from_inf_file(const char* path, const char* section, const char* key, char* dst,
                                          size_t len)
{
    if (path == nullptr || key == nullptr || dst == nullptr || len == 0) {
        return nullptr;
    }
    inf_stream stream;
    if (!stream.open(path)) {
        return nullptr;
    }
    dst[0] = '\0';
    if (section != nullptr && !find_section(stream, section)) {
        return nullptr;
    }
    return find_key(stream, section != nullptr, key, dst, len) ? dst : nullptr;
}

extern "C" int32_t check_section_in_inf_file(const char* section, int32_t* found)
{
    if (found == nullptr) {
        return -1;
    }
    *found = 0;
    if (section == nullptr) {
        return -1;
    }
    inf_stream stream;
    if (!stream.open(INF_PLATFORM_FILE)) {
        return -1;
    }
    if (find_section(stream, section)) {
        *found = 1;
    }
    return 0;
}
