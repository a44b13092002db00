#include "file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace inffile::file {

int open_for_reading(const char* path) noexcept
{
    // Close-on-exec: a client that forks and runs another program while a
    // lookup is under way on another thread must not hand the file to it.
    // An open that waits (a FIFO without a writer) and that a signal
    // interrupts is opened again, as an interrupted read is read again.
    for (;;) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

long read_some(int fd, char* buffer, std::size_t size) noexcept
{
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return static_cast<long>(count);
        }
    }
}

void close(int fd) noexcept
{
    // Not retried on EINTR: on Linux the descriptor is gone either way, and
    // a second close could hit a descriptor another thread just opened.
    static_cast<void>(::close(fd));
}

}  // namespace inffile::file
