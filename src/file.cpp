#include "file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace inffile::file {

// Every call reaches the kernel through syscall(), which, unlike the C
// library's open, read and close, is no cancellation point: a thread
// cancelled while a lookup holds its descriptor would unwind past the
// close, since the library has no cleanup handlers, and leak it.  So a
// lookup holds no cancellation point at all, and a cancelled thread acts on
// the request at its next one after the call.  On the board it is also the
// shortest way into the kernel: the C library's wrappers first ask whether
// the thread may be cancelled.
//
// A file of 2 GiB or more opens only with O_LARGEFILE on a 32-bit
// processor, which the C library's open64 would add.
static_assert(sizeof(off_t) == 8, "64-bit file offsets");
static_assert(sizeof(long) == 8 || O_LARGEFILE != 0, "O_LARGEFILE where long has 32 bits");
constexpr int open_flags = O_RDONLY | O_CLOEXEC | O_LARGEFILE;

int open_for_reading(const char* path) noexcept
{
    // Close-on-exec: a client that forks and runs another program while a
    // lookup is under way on another thread must not hand the file to it.
    // An open that waits (a FIFO without a writer) and that a signal
    // interrupts is opened again, as an interrupted read is read again.
    for (;;) {
        const long fd = ::syscall(SYS_openat, AT_FDCWD, path, open_flags);
        if (fd >= 0 || errno != EINTR) {
            return static_cast<int>(fd);
        }
    }
}

long read_some(int fd, char* buffer, std::size_t size) noexcept
{
    for (;;) {
        const long count = ::syscall(SYS_read, fd, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

void close(int fd) noexcept
{
    // Not retried on EINTR: on Linux the descriptor is gone either way, and
    // a second close could hit a descriptor another thread just opened.
    static_cast<void>(::syscall(SYS_close, fd));
}

}  // namespace inffile::file
