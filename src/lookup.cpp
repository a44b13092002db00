// The two searches of a file: a key's value, and whether a section exists.
#include "lookup.h"

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "file.h"
#include "inffile.h"
#include "line_reader.h"
#include "line_rules.h"
#include "short_runs.h"

namespace inffile {

namespace {

// Reads up to and including the first header of section.  False when there
// is none; a later header of the same section is never reached.
bool find_section(line_reader& reader, const char* name) noexcept
{
    // The name, measured as it is copied into the header text's buffer.  A
    // name one byte too long for it is enough for section_can_match to
    // refuse.
    char header[INF_HEADER_SIZE];
    static_assert(sizeof header + sizeof(line_reader) <= buffers_stack, "the header text beside the reader");
    char* to = header + 1;
    for (const char* from = name; *from != '\0' && to != header + INF_HEADER_SIZE - 1; ++from, ++to) {
        *to = *from;
    }
    const auto size = static_cast<std::size_t>(to - (header + 1));
    if (!section_can_match({header + 1, size})) {
        return false;
    }
    // Each line the reader hands out begins with the header text after its
    // blanks, so the first is the header.  "[" is rare in a file but for its
    // headers: the scan looks for it.
    const line_start start(header_text_around(header, size), 0);
    return reader.visit_lines_beginning_with(start, [](std::string_view) noexcept { return std::true_type(); });
}

// Where find_key keeps the value of the last key line found, cut to room
// bytes: in dst itself when dst lies apart from the key, which the scan
// reads to its end, else in the reader's spare bytes until the scan has
// ended.
struct found_value {
    char* bytes;
    std::size_t room;
    std::size_t size = 0;
    bool any = false;  // a key line was found
};

// Keeps the value of line when it is a key line for key.  Out of line: on
// the board, inlined into both searches it costs each more registers than
// it saves calls.
[[gnu::noinline]] void keep_value(std::string_view line, std::string_view key, found_value& found) noexcept
{
    std::string_view value;
    if (key_line_value_after_key(line, key.size(), value)) {
        found.size = value.size() < found.room ? value.size() : found.room;
        short_runs::copy(found.bytes, value.data(), found.size);
        found.any = true;
    }
}

// Reads on to the end of the scope and keeps the value of every key line
// for key, so the last one wins.  Within a section the scope ends at the
// next header; without one it is the rest of the file, headers skipped.
bool find_key(line_reader& reader, bool within_section, const line_start& key_start, found_value& found) noexcept
{
    const std::string_view key = key_start.bytes;
    if (!key_can_match(key)) {
        return false;
    }
    // The key, ranked as it was measured, or the "=" of the empty key, one
    // byte to look for.
    const std::string_view begins = key_line_start(key);
    const line_start start = begins.size() == key.size() ? key_start : line_start(begins, 0);
    if (within_section) {
        // Up to the header that ends the section.
        reader.visit_lines_beginning_with(start, '[', [&](std::string_view line) noexcept {
            if (is_header_line(line)) {
                return true;
            }
            keep_value(line, key, found);
            return false;
        });
    } else {
        // Every line to the end of the file, headers passed over.
        reader.visit_lines_beginning_with(start, [&](std::string_view line) noexcept {
            if (!is_header_line(line)) {
                keep_value(line, key, found);
            }
        });
    }
    return found.any;
}

// Whether the bytes [a, a + a_size) and [b, b + b_size) share any.
bool overlap(const char* a, std::size_t a_size, const char* b, std::size_t b_size) noexcept
{
    const auto a_begin = reinterpret_cast<std::uintptr_t>(a);
    const auto b_begin = reinterpret_cast<std::uintptr_t>(b);
    return a_begin < b_begin + b_size && b_begin < a_begin + a_size;
}

// A file open for one lookup.  None of its calls is a cancellation point
// (file.cpp), so a thread cancelled during a lookup leaves it with its
// file closed.  The lookup leaves errno as the caller had it, unless the
// open fails, when errno tells why.
class lookup_file {
public:
    explicit lookup_file(const char* path) noexcept : saved_errno_(errno), fd_(file::open_for_reading(path)) {}
    ~lookup_file()
    {
        if (fd_ >= 0) {
            file::close(fd_);
            errno = saved_errno_;
        }
    }
    lookup_file(const lookup_file&) = delete;
    lookup_file& operator=(const lookup_file&) = delete;

    int fd() const noexcept { return fd_; }

private:
    int saved_errno_;
    int fd_;
};

}  // namespace

bool find_value(int fd, const char* section, const char* key, char* dst, std::size_t len) noexcept
{
    const line_start key_start = line_start::of_c_string(key);
    const bool dst_apart = !overlap(dst, len, key, key_start.bytes.size() + 1);
    line_reader reader(fd, !dst_apart);
    if (section != nullptr && !find_section(reader, section)) {
        dst[0] = '\0';
        return false;
    }
    found_value found = dst_apart ? found_value{dst, len - 1} : found_value{reader.spare(), spare_size};
    if (!find_key(reader, section != nullptr, key_start, found)) {
        dst[0] = '\0';
        return false;
    }
    // The value cut to len - 1 bytes and the rest of the len bytes zero-filled,
    // so the string is always terminated and nothing of what dst held before
    // is left behind it.
    const std::size_t copied = found.size < len - 1 ? found.size : len - 1;
    if (found.bytes != dst) {
        short_runs::copy(dst, found.bytes, copied);
    }
    short_runs::clear(dst + copied, len - copied);
    return true;
}

bool find_header(int fd, const char* section) noexcept
{
    line_reader reader(fd);
    return find_section(reader, section);
}

}  // namespace inffile

extern "C" char* get_string_from_inf_file(const char* path, const char* section, const char* key, char* dst,
                                          size_t len)
{
    if (path == nullptr || key == nullptr || dst == nullptr || len == 0) {
        return nullptr;
    }
    const inffile::lookup_file file(path);
    if (file.fd() < 0) {
        return nullptr;
    }
    return inffile::find_value(file.fd(), section, key, dst, len) ? dst : nullptr;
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
    const inffile::lookup_file file(INF_PLATFORM_FILE);
    if (file.fd() < 0) {
        return -1;
    }
    if (inffile::find_header(file.fd(), section)) {
        *found = 1;
    }
    return 0;
}
