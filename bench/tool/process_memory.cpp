#include "process_memory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace inffile_tool_bench {

namespace {

// The process's memory from one reading of its status, in bytes: its
// resident size now and at most (VmRSS, VmHWM), and the shared memory it has
// mapped and resident (RssShmem, memory files among it).  All zero once its
// memory is gone, while its files may still be open.
struct memory_status {
    std::size_t resident = 0;
    std::size_t peak_resident = 0;
    std::size_t mapped_shared = 0;
};

memory_status memory_of(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    memory_status memory;
    std::string field;
    while (status >> field) {
        std::size_t* const bytes = field == "VmRSS:"      ? &memory.resident
                                   : field == "VmHWM:"    ? &memory.peak_resident
                                   : field == "RssShmem:" ? &memory.mapped_shared
                                                          : nullptr;
        if (bytes != nullptr && status >> *bytes) {
            *bytes *= 1024;
        }
    }
    return memory;
}

// The pages of the process's memory files and of the files it holds open
// in the memory-backed folder, each file once however many descriptors it
// has.
std::size_t memory_file_bytes(pid_t pid, const memory_folder_files& folder_files)
{
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    DIR* folder = ::opendir(descriptors.c_str());
    if (folder == nullptr) {
        return 0;
    }
    std::set<std::pair<dev_t, ino_t>> seen;
    std::size_t held = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string link = descriptors + "/" + entry->d_name;
        char target[16];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        struct stat file {};
        if (length <= 0 || ::stat(link.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
            continue;
        }
        const bool memory_file = std::string_view(target, static_cast<std::size_t>(length)).starts_with("/memfd:");
        const bool in_folder =
            folder_files.device != 0 && file.st_dev == folder_files.device && file.st_ino != folder_files.given;
        if ((memory_file || in_folder) && seen.insert({file.st_dev, file.st_ino}).second) {
            held += static_cast<std::size_t>(file.st_blocks) * 512;
        }
    }
    ::closedir(folder);
    return held;
}

}  // namespace

std::size_t held_now(pid_t pid, bool peak, const memory_folder_files& folder_files)
{
    const std::size_t files = memory_file_bytes(pid, folder_files);
    const memory_status memory = memory_of(pid);
    if (memory.resident == 0) {
        return 0;
    }
    return (peak ? memory.peak_resident : memory.resident) +
           (files > memory.mapped_shared ? files - memory.mapped_shared : 0);
}

}  // namespace inffile_tool_bench
