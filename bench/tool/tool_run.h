// One run of the tool as a process: its wall time, its exit status, and
// how much memory it held at most.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "process_memory.h"

namespace inffile_tool_bench {

struct tool_run {
    bool finished = false;  // false: killed at the time-out
    int exit_status = -1;   // when it finished by exiting; -1 for a signal
    double seconds = 0;     // wall time, start to reaped
    // The peak of what the run held: its resident size at most, plus what
    // it kept in memory files (memfd) and in files it wrote in a
    // memory-backed folder that it had not mapped, which the resident size
    // does not count; or in a cgroup, the cgroup's peak, which counts the
    // pages of the files it writes too.  Zero when not measured.
    std::size_t peak_bytes = 0;
};

struct run_request {
    std::vector<std::string> arguments;  // the program first
    std::string output = "/dev/null";    // where standard output goes
    double time_out_seconds = 60;
    // Trace the process and sample what it holds while it runs: a separate
    // run from the timed ones, as the sampling takes time from the machine.
    bool measure_memory = false;
    // Which files of the folder the run's memory counts.
    memory_folder_files folder_files;
    // Where not empty, a memory cgroup folder: each measured run is charged
    // to a cgroup of its own made in it.
    std::string cgroup_parent;
};

// Starts the program, standard input from /dev/null, and waits for it or
// for the time-out; a failure to start is a run that exits 127.
tool_run run_tool(const run_request& request);

}  // namespace inffile_tool_bench
