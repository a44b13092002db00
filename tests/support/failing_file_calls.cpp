// The library's three file calls, as the fault-injection test build links
// them instead of src/file.cpp.  Each does the real call unless the plan
// says this one fails.
#include "failing_file_calls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <inffile.h>

#include "file.h"

namespace inffile_test::file_calls {

namespace {

plan current;
tally counts;

bool fails_now(call kind, int number)
{
    if (current.failing == kind && current.failing_number == number) {
        counts.failed = true;
        return true;
    }
    return false;
}

}  // namespace

void start(const plan& plan)
{
    current = plan;
    counts = tally{};
}

const tally& counted()
{
    return counts;
}

}  // namespace inffile_test::file_calls

namespace inffile::file {

using namespace inffile_test::file_calls;

int open_for_reading(const char* path) noexcept
{
    if (fails_now(call::open, ++counts.opens)) {
        errno = EACCES;
        return -1;
    }
    if (!current.platform_file.empty() && std::strcmp(path, INF_PLATFORM_FILE) == 0) {
        path = current.platform_file.c_str();
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ++counts.opened;
    }
    return fd;
}

long read_some(int fd, char* buffer, std::size_t size) noexcept
{
    if (fails_now(call::read, ++counts.reads)) {
        counts.failed_at = static_cast<long>(::lseek(fd, 0, SEEK_CUR));
        errno = EIO;
        return -1;
    }
    if (current.read_limit != 0 && size > current.read_limit) {
        size = current.read_limit;
    }
    return static_cast<long>(::read(fd, buffer, size));
}

void close(int fd) noexcept
{
    // A failing close still lets go of the descriptor, as close does on
    // Linux; the library cannot tell the difference.
    fails_now(call::close, ++counts.closes);
    ::close(fd);
}

}  // namespace inffile::file
