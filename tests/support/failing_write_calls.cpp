// The tool's write calls, as its fault-injection build links them instead
// of tools/inffile/write_calls.cpp.  Each does the real call unless
// INFFILE_FAILING_WRITE_CALL names it: "KIND N" fails the N-th call of that
// kind (create, write, sync, rename or close), counted from 1, with the
// errno a real failure of it would give.
//
// The tool is a process of its own, so the test learns what happened from
// standard error: a failed call says which it was and whether the rename
// that puts the new file in place had happened by then.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "write_calls.h"

namespace {

struct failing_call {
    std::string kind;
    int number = 0;
};

failing_call planned()
{
    failing_call call;
    if (const char* plan = std::getenv("INFFILE_FAILING_WRITE_CALL")) {
        const char* space = std::strchr(plan, ' ');
        if (space != nullptr) {
            call.kind.assign(plan, space);
            call.number = std::atoi(space + 1);
        }
    }
    return call;
}

bool renamed = false;

// Counts a call of kind, and tells whether it is the one to fail.
bool fails_now(const char* kind)
{
    static const failing_call plan = planned();
    static int counts[5] = {};
    static const char* const kinds[5] = {"create", "write", "sync", "rename", "close"};
    for (int index = 0; index < 5; ++index) {
        if (std::strcmp(kinds[index], kind) == 0 && plan.kind == kind && ++counts[index] == plan.number) {
            std::fprintf(stderr, "failing_write_calls: %s %d failed %s the rename\n", kind, plan.number,
                         renamed ? "after" : "before");
            return true;
        }
    }
    return false;
}

long failed(int error)
{
    errno = error;
    return -1;
}

}  // namespace

namespace inffile_tool::write_calls {

int create_temporary(char* name_template) noexcept
{
    return fails_now("create") ? static_cast<int>(failed(EROFS)) : ::mkostemp(name_template, O_CLOEXEC);
}

long write_some(int fd, const char* bytes, std::size_t size) noexcept
{
    // A disk that fills up after one more byte: the partial file must not
    // survive.
    if (fails_now("write")) {
        const ssize_t ignored = ::write(fd, bytes, size > 0 ? 1 : 0);
        static_cast<void>(ignored);
        return failed(ENOSPC);
    }
    const ssize_t written = ::write(fd, bytes, size);
    return written;
}

int sync(int fd) noexcept
{
    return fails_now("sync") ? static_cast<int>(failed(EIO)) : ::fsync(fd);
}

int rename(const char* from, const char* to, bool replace) noexcept
{
    if (fails_now("rename")) {
        return static_cast<int>(failed(EXDEV));
    }
    const int result = replace ? ::rename(from, to) : ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    renamed = result == 0;
    return result;
}

int close(int fd) noexcept
{
    if (fails_now("close")) {
        ::close(fd);
        return static_cast<int>(failed(EIO));
    }
    return ::close(fd);
}

}  // namespace inffile_tool::write_calls
