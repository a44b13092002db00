#include "input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "line_reader.h"
#include "line_rules.h"
#include "lookup.h"
#include "output.h"

namespace inffile_tool {

namespace {

// A write may take fewer bytes than asked, so the loop goes on with the rest. An interrupted write
// is tried again, and a write of 0 counts as failure so that the loop cannot spin.
bool write_all(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies everything from to the end into copy.  0, or the errno of a read
// that failed; a failed write to the copy is -1 with errno set.
int copy_all(int from, int copy)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count == 0) {
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (!write_all(copy, buffer, static_cast<std::size_t>(count))) {
            return -1;
        }
    }
}

// Puts the copy's offset back at its top, where each scan starts.
void rewind(int fd)
{
    ::lseek(fd, 0, SEEK_SET);
}

}  // namespace

std::optional<input> input::read(const std::string& name)
{
    const bool standard_input = name == "-";
    const int from = standard_input ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        print_file_error("open", name, errno);
        return std::nullopt;
    }
    std::optional<input> file = read(name, from);
    // Standard input was not opened here, so it is left open for the caller.
    if (!standard_input) {
        ::close(from);
    }
    return file;
}

std::optional<input> input::read(const std::string& name, int fd)
{
    const int copy = ::memfd_create("inffile", MFD_CLOEXEC);
    if (copy < 0) {
        print_file_error("keep a copy of", name, errno);
        return std::nullopt;
    }
    if (const int error = copy_all(fd, copy); error != 0) {
        print_file_error(error > 0 ? "read" : "keep a copy of", name, error > 0 ? error : errno);
        ::close(copy);
        return std::nullopt;
    }
    return mapped(name, copy);
}

std::optional<input> input::hold(const std::string& name, std::string_view bytes)
{
    return hold(name, std::span<const std::string_view>(&bytes, 1));
}

std::optional<input> input::hold(const std::string& name, std::span<const std::string_view> pieces)
{
    const int copy = ::memfd_create("inffile", MFD_CLOEXEC);
    bool written = copy >= 0;
    for (const std::string_view piece : pieces) {
        written = written && write_all(copy, piece.data(), piece.size());
    }
    if (!written) {
        print_file_error("keep a copy of", name, errno);
        if (copy >= 0) {
            ::close(copy);
        }
        return std::nullopt;
    }
    return mapped(name, copy);
}

std::optional<input> input::map(const std::string& name, int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        print_file_error("read back", name, errno);
        return std::nullopt;
    }
    return mapped(name, copy);
}

// Maps the copy, so that lines are views of its pages rather than copies
// of them; an empty copy maps nothing.
std::optional<input> input::mapped(const std::string& name, int copy)
{
    struct stat info {};
    if (::fstat(copy, &info) != 0) {
        print_file_error("keep a copy of", name, errno);
        ::close(copy);
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    const char* bytes = "";
    if (size != 0) {
        void* const pages = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, copy, 0);
        if (pages == MAP_FAILED) {
            print_file_error("keep a copy of", name, errno);
            ::close(copy);
            return std::nullopt;
        }
        bytes = static_cast<const char*>(pages);
    }
    return input(name, copy, bytes, size);
}

input::input(input&& other) noexcept
    : name_(std::move(other.name_)), copy_(other.copy_), bytes_(other.bytes_), size_(other.size_)
{
    other.copy_ = -1;
    other.size_ = 0;
}

input::~input()
{
    if (size_ != 0) {
        ::munmap(const_cast<char*>(bytes_), size_);
    }
    if (copy_ >= 0) {
        ::close(copy_);
    }
}

std::optional<std::string> input::value(const std::optional<std::string>& section, const std::string& key,
                                        std::size_t size) const
{
    std::string value(size, '\0');
    rewind(copy_);
    // A null section asks for the whole file, which is different from a section given as an empty
    // string.
    if (!inffile::find_value(copy_, section ? section->c_str() : nullptr, key.c_str(), value.data(), size)) {
        return std::nullopt;
    }
    // The buffer starts as size zero bytes and is cut at the first one left: "12" and a newline in
    // a buffer of 64 shrinks to 3 bytes. A zero must remain within size, because resize would
    // throw without one.
    value.resize(value.find('\0'));
    return value;
}

bool input::has_header(const std::string& section) const
{
    rewind(copy_);
    return inffile::find_header(copy_, section.c_str());
}

line_cursor input::lines() const
{
    rewind(copy_);
    return line_cursor(copy_, bytes());
}

bool input::read_error() const
{
    print_file_error("read", name_, errno);
    return false;
}

}  // namespace inffile_tool
