// What the fuzz targets share: a file to hand the library each input in,
// a check that fails loudly, and a watch on the process's descriptors.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A finding: libFuzzer (or the replay) stops at the abort and keeps the input.
#define FUZZ_CHECK(condition)                                                               \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace inffile_fuzz {

// One file, rewritten for every input.  A memory file where the kernel has
// them, reached by the path /proc/self/fd/N; else a file in TMPDIR.
class input_file {
public:
    input_file()
    {
        fd_ = ::memfd_create("inffile-fuzz", MFD_CLOEXEC);
        if (fd_ >= 0) {
            path_ = "/proc/self/fd/" + std::to_string(fd_);
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/inffile-fuzz-XXXXXX";
        fd_ = ::mkstemp(pattern.data());
        FUZZ_CHECK(fd_ >= 0);
        path_ = pattern;
    }
    ~input_file()
    {
        if (path_.rfind("/proc/", 0) != 0) {
            ::unlink(path_.c_str());
        }
        ::close(fd_);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    // The lowest descriptor number free now.  A lookup that left a stream
    // open would hold it, so the number moves.  Found by duplicating the
    // file's own descriptor, which needs no other file to be there.
    int lowest_free_descriptor() const
    {
        const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        FUZZ_CHECK(fd >= 0);
        ::close(fd);
        return fd;
    }

    // Makes bytes the whole content of the file and returns its path.
    const char* hold(std::string_view bytes)
    {
        FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            FUZZ_CHECK(n > 0);
            done += static_cast<std::size_t>(n);
        }
        return path_.c_str();
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Prints what every open descriptor refers to, for a report of one left open.
inline void print_descriptors()
{
    for (int fd = 0; fd < 64; ++fd) {
        char target[256] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0) {
            std::fprintf(stderr, "descriptor %d: %s\n", fd, target);
        }
    }
}

}  // namespace inffile_fuzz
