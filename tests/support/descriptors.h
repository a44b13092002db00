// The test program's own descriptors: which are open, and descriptor 0 let
// go of for a while, so that the next open is given it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace inffile_test {

// The names in /proc/self/fd, the one that lists them included.
inline std::vector<std::string> open_descriptors()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

inline bool descriptor_is_free(int fd)
{
    return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

// While it lives, descriptor 0 is free: the lookup's open is given it, and
// must read and close it as any other.
class standard_input_closed {
public:
    standard_input_closed() : saved_(fcntl(0, F_DUPFD_CLOEXEC, 3)) { close(0); }
    ~standard_input_closed()
    {
        if (saved_ >= 0) {
            dup2(saved_, 0);
            close(saved_);
        }
    }
    standard_input_closed(const standard_input_closed&) = delete;
    standard_input_closed& operator=(const standard_input_closed&) = delete;

private:
    int saved_;
};

}  // namespace inffile_test
