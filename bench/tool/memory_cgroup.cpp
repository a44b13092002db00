#include "memory_cgroup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace inffile_tool_bench {

namespace {

// The file that holds the cgroup's peak; empty when it has none.
std::string peak_file(const std::string& cgroup)
{
    for (const char* name : {"/memory.peak", "/memory.max_usage_in_bytes"}) {
        if (::access((cgroup + name).c_str(), R_OK) == 0) {
            return cgroup + name;
        }
    }
    return {};
}

}  // namespace

std::string unusable_cgroup(const std::string& parent)
{
    const std::string cgroup = run_cgroup(parent);
    if (::mkdir(cgroup.c_str(), 0755) != 0) {
        return "cannot make " + cgroup + ": " + std::strerror(errno);
    }
    const bool has_peak = !peak_file(cgroup).empty();
    ::rmdir(cgroup.c_str());
    return has_peak ? ""
                    : parent + " gives its cgroups no memory controller with a peak (memory.peak, "
                               "memory.max_usage_in_bytes)";
}

std::string run_cgroup(const std::string& parent)
{
    return parent + "/inffile-tool-bench-" + std::to_string(::getpid());
}

std::size_t cgroup_peak(const std::string& cgroup)
{
    std::ifstream peak(peak_file(cgroup));
    std::size_t bytes = 0;
    peak >> bytes;
    return bytes;
}

}  // namespace inffile_tool_bench
