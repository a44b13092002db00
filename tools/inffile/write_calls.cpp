// The write-side calls of the shipped tool: the system's own.
#include "write_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace inffile_tool::write_calls {

int create_temporary(char* name_template) noexcept
{
    return ::mkostemp(name_template, O_CLOEXEC);
}

long write_some(int fd, const char* bytes, std::size_t size) noexcept
{
    for (;;) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written >= 0 || errno != EINTR) {
            return static_cast<long>(written);
        }
    }
}

int sync(int fd) noexcept
{
    return ::fsync(fd);
}

int rename(const char* from, const char* to, bool replace) noexcept
{
    if (replace) {
        return ::rename(from, to);
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL) {
        return -1;
    }
    // A file system that cannot rename without replacing: a hard link
    // fails as atomically when the name is taken.
    if (::link(from, to) != 0) {
        return -1;
    }
    ::unlink(from);
    return 0;
}

int close(int fd) noexcept
{
    return ::close(fd);
}

}  // namespace inffile_tool::write_calls
