#include "readable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "options.h"

namespace inffile_tool {

namespace {

bool fail(const char* what, const std::string& path, int error)
{
    std::cerr << tool_name << ": cannot " << what << " '" << path << "': " << std::strerror(error) << '\n';
    return false;
}

}  // namespace

bool check_readable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail("open", path, errno);
    }
    // Read it all: a directory opens but cannot be read, and a read error
    // further on would end the library's scan early without a word.
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        const int error = errno;
        ::close(fd);
        return count == 0 || fail("read", path, error);
    }
}

void report_unreadable(const std::string& path)
{
    std::cerr << tool_name << ": cannot read '" << path << "'\n";
}

}  // namespace inffile_tool
