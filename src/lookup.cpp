// The two searches of a file: a key's value, and whether a section exists.
#include "lookup.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "file.h"
#include "inffile.h"
#include "line_reader.h"
#include "line_rules.h"

namespace inffile {

namespace {

// Reads up to and including the first header of section.  False when there
// is none; a later header of the same section is never reached.
bool find_section(line_reader& reader, std::string_view section) noexcept
{
    if (!section_can_match(section)) {
        return false;
    }
    char header[INF_HEADER_SIZE];
    header[0] = '[';
    for (std::size_t at = 0; at < section.size(); ++at) {
        header[at + 1] = section[at];
    }
    header[section.size() + 1] = ']';
    // "[" is rare in a file but for its headers: the scan looks for it.
    const line_start start(std::string_view(header, section.size() + 2), 0);
    raw_line line;
    while (reader.next_beginning_with(start, line)) {
        if (is_header_of(normalise_line(line.bytes), section)) {
            return true;
        }
    }
    return false;
}

// The value text of the last key line found, kept apart from dst until the
// scan ends.
struct found_value {
    char bytes[raw_line_max];
    std::size_t size = 0;
};

// Reads on to the end of the scope and keeps the value of every key line
// for key, so the last one wins.  Within a section the scope ends at the
// next header; without one it is the rest of the file, headers skipped.
bool find_key(line_reader& reader, bool within_section, std::string_view key, found_value& found) noexcept
{
    if (!key_can_match(key)) {
        return false;
    }
    const line_start start(key_line_start(key));
    bool any = false;
    raw_line line;
    std::string_view value;
    while (within_section ? reader.next_beginning_with(start, '[', line) : reader.next_beginning_with(start, line)) {
        const std::string_view text = normalise_line(line.bytes);
        if (is_header(text)) {
            if (within_section) {
                break;
            }
        } else if (key_value(text, key, value)) {
            std::memcpy(found.bytes, value.data(), value.size());
            found.size = value.size();
            any = true;
        }
    }
    return any;
}

// Copies value into dst cut to len - 1 bytes and zero-fills the rest of the
// len bytes, so the string is always terminated and nothing of what dst
// held before is left behind it.
void copy_value(std::string_view value, char* dst, std::size_t len) noexcept
{
    const std::size_t copied = value.size() < len - 1 ? value.size() : len - 1;
    std::memcpy(dst, value.data(), copied);
    std::memset(dst + copied, 0, len - copied);
}

// A file open for one lookup.  Cancellation is held off from before the
// open to after the close: a thread cancelled inside a lookup would unwind
// past the close and leak the descriptor, so the request waits for the
// thread's next cancellation point after the call.  The lookup leaves errno
// as the caller had it, unless the open fails, when errno tells why.
class lookup_file {
public:
    explicit lookup_file(const char* path) noexcept : saved_errno_(errno)
    {
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancel_state_);
        fd_ = file::open_for_reading(path);
    }
    ~lookup_file()
    {
        if (fd_ >= 0) {
            file::close(fd_);
            errno = saved_errno_;
        }
        pthread_setcancelstate(cancel_state_, nullptr);
    }
    lookup_file(const lookup_file&) = delete;
    lookup_file& operator=(const lookup_file&) = delete;

    int fd() const noexcept { return fd_; }

private:
    int saved_errno_;
    int cancel_state_ = PTHREAD_CANCEL_ENABLE;
    int fd_ = -1;
};

}  // namespace

bool find_value(int fd, const char* section, const char* key, char* dst, std::size_t len) noexcept
{
    line_reader reader(fd);
    found_value found;
    const bool any = (section == nullptr || find_section(reader, section)) &&
                     find_key(reader, section != nullptr, key, found);
    if (any) {
        copy_value({found.bytes, found.size}, dst, len);
    } else {
        dst[0] = '\0';
    }
    return any;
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
