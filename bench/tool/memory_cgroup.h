// A memory cgroup of its own for one run of the tool, made in a cgroup
// folder the user names: cgroup v2 with the memory controller, or v1's
// memory hierarchy.
#pragma once

#include <cstddef>
#include <string>

namespace inffile_tool_bench {

// Empty when a cgroup made in the folder has a memory peak to read; else
// why it has not.
std::string unusable_cgroup(const std::string& parent);

// The cgroup a run is charged to.  One run at a time, so one name does.
std::string run_cgroup(const std::string& parent);

// The cgroup's peak use in bytes: cgroup v2's memory.peak or v1's
// memory.max_usage_in_bytes, counting the pages of the files written in a
// memory-backed folder too.
std::size_t cgroup_peak(const std::string& cgroup);

}  // namespace inffile_tool_bench
