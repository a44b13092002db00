// Temporary files for tests: a private directory, removed with everything in
// it when the test is done.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace inffile_test {

class scratch_dir {
public:
    scratch_dir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/inffile-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~scratch_dir() { remove_tree(path_); }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }

    // Writes bytes, zero bytes included, to a file in the directory and
    // returns its path.
    std::string write(const std::string& name, std::string_view bytes) const
    {
        const std::string file = path_ + "/" + name;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
        }
        return file;
    }

private:
    // With the 64-bit calls: in the board's 32-bit build, readdir fails on
    // a file system whose directory offsets need 64 bits, and lstat on a
    // file of 2 GiB or more, which would leave the tree behind.
    static void remove_tree(const std::string& path)
    {
        if (path.empty()) {
            return;
        }
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent64* entry = ::readdir64(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                const std::string child = path + "/" + name;
                struct stat64 info {};
                if (::lstat64(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                    remove_tree(child);
                } else {
                    ::unlink(child.c_str());
                }
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    }

    std::string path_;
};

// The fixture folder of the source tree.
inline std::string fixture(const std::string& name)
{
    return std::string(INFFILE_FIXTURE_DIR) + "/" + name;
}

// What a lookup left in a buffer, as bytes.
inline std::string bytes_of(const char* buffer, std::size_t size)
{
    return std::string(buffer, size);
}

}  // namespace inffile_test
