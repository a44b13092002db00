// The kernel calls of src/file.cpp, as the system-call test links it: the
// linker's --wrap=syscall sends every syscall() of the library's code here.
// A failing open or read does not reach the kernel; a failing close does,
// for on Linux the descriptor is gone whatever close answers.
#include "failing_system_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace inffile_test::system_calls {

namespace {

plan current;
tally counts;

bool fails_now(call kind, int number)
{
    if (current.failing == kind && number <= current.count) {
        ++counts.failed;
        return true;
    }
    return false;
}

long failed()
{
    errno = current.error;
    return -1;
}

}  // namespace

const tally& start(const plan& plan)
{
    current = plan;
    counts = tally{};
    return counts;
}

}  // namespace inffile_test::system_calls

using namespace inffile_test::system_calls;

// The arguments as file.cpp passes them: ints, a path, a buffer and a size.
extern "C" long __wrap_syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    long result = -1;
    switch (number) {
    case SYS_openat: {
        const int folder = va_arg(arguments, int);
        const char* const path = va_arg(arguments, const char*);
        const int flags = va_arg(arguments, int);
        if (fails_now(call::openat, ++counts.openats)) {
            result = failed();
        } else if ((result = ::openat(folder, path, flags)) >= 0) {
            ++counts.opened;
        }
        break;
    }
    case SYS_read: {
        const int fd = va_arg(arguments, int);
        char* const buffer = va_arg(arguments, char*);
        const std::size_t size = va_arg(arguments, std::size_t);
        result = fails_now(call::read, ++counts.reads) ? failed() : ::read(fd, buffer, size);
        break;
    }
    case SYS_close: {
        const int fd = va_arg(arguments, int);
        result = ::close(fd);
        if (fails_now(call::close, ++counts.closes)) {
            result = failed();
        }
        break;
    }
    default:
        std::fprintf(stderr, "failing_system_calls: system call %ld is not one of the library's\n", number);
        std::abort();
    }
    va_end(arguments);
    return result;
}
