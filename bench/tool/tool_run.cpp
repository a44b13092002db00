#include "tool_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <thread>
#include <string_view>

extern char** environ;

namespace inffile_tool_bench {

namespace {

using clock_type = std::chrono::steady_clock;

// How often a measured run's memory files are looked at.
constexpr std::chrono::microseconds sampling_interval{200};

// A field of the process's status in KiB, as bytes: VmHWM, the peak of its
// resident size, or RssShmem, the shared memory it has mapped and resident
// (memory files among it, the part of them its resident size counts).
std::size_t status_bytes(pid_t pid, std::string_view name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field) {
        if (field == name) {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

// Bytes of the process's memory files that its resident size does not
// count: a memfd's pages are memory the process holds whether or not it
// maps them.  Each file counts once however many descriptors it has.
std::size_t unmapped_memory_file_bytes(pid_t pid)
{
    const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
    DIR* folder = ::opendir(descriptors.c_str());
    if (folder == nullptr) {
        return 0;
    }
    std::set<ino_t> seen;
    std::size_t held = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string link = descriptors + "/" + entry->d_name;
        char target[16];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        struct stat file {};
        if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)).starts_with("/memfd:") &&
            ::stat(link.c_str(), &file) == 0 && seen.insert(file.st_ino).second) {
            held += static_cast<std::size_t>(file.st_blocks) * 512;
        }
    }
    ::closedir(folder);
    const std::size_t mapped = status_bytes(pid, "RssShmem:");
    return held > mapped ? held - mapped : 0;
}

std::vector<char*> argument_vector(const run_request& request)
{
    std::vector<char*> argv;
    for (const std::string& argument : request.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

clock_type::time_point deadline_of(const run_request& request, clock_type::time_point started)
{
    return started + std::chrono::duration_cast<clock_type::duration>(
                         std::chrono::duration<double>(request.time_out_seconds));
}

void finish(tool_run& run, int status, clock_type::time_point started)
{
    run.seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    run.exit_status = run.finished && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A timed run: spawned, and waited for on its process descriptor.
tool_run timed_run(const run_request& request)
{
    tool_run run;
    std::vector<char*> argv = argument_vector(request);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, request.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const clock_type::time_point started = clock_type::now();
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    run.finished = true;
    if (error != 0) {
        run.exit_status = 127;
        return run;
    }
    // Without a process descriptor (a kernel before 5.3) the run is simply
    // waited for.  Called by its number: glibc before 2.36 has no wrapper.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline_of(request, started) -
                                                                               clock_type::now());
        timespec wait_time{};
        wait_time.tv_sec = std::max<std::int64_t>(left.count(), 0) / 1'000'000'000;
        wait_time.tv_nsec = std::max<std::int64_t>(left.count(), 0) % 1'000'000'000;
        pollfd ended{process, POLLIN, 0};
        if (::ppoll(&ended, 1, &wait_time, nullptr) == 0) {
            ::kill(pid, SIGKILL);
            run.finished = false;
        }
        ::close(process);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    finish(run, status, started);
    return run;
}

// The cgroup one measured run is charged to, under the folder named.  One
// run at a time, so one name does; it is removed after each run.
std::string run_cgroup(const std::string& parent)
{
    return parent + "/inffile-tool-bench-" + std::to_string(::getpid());
}

// The file of a memory cgroup that holds the peak of its use: cgroup v2's
// memory.peak, or v1's memory.max_usage_in_bytes; empty when it has
// neither.
std::string peak_file(const std::string& cgroup)
{
    for (const char* name : {"/memory.peak", "/memory.max_usage_in_bytes"}) {
        if (::access((cgroup + name).c_str(), R_OK) == 0) {
            return cgroup + name;
        }
    }
    return {};
}

std::size_t peak_of(const std::string& cgroup)
{
    std::ifstream peak(peak_file(cgroup));
    std::size_t bytes = 0;
    peak >> bytes;
    return bytes;
}

// A measured run: traced, so that it stops as it exits, when its peak
// resident size can still be read.  The resident size the kernel reports
// for a child that has ended would include what the benchmark itself held
// when it forked, which is recorded as the child's when it runs the tool.
// Meanwhile its memory files are looked at every sampling interval.  In a
// cgroup of its own, the cgroup's peak is taken instead.
tool_run measured_run(const run_request& request)
{
    tool_run run;
    std::vector<char*> argv = argument_vector(request);
    const std::string cgroup = request.cgroup_parent.empty() ? "" : run_cgroup(request.cgroup_parent);
    const std::string join = cgroup + "/cgroup.procs";
    run.finished = true;
    if (!cgroup.empty() && ::mkdir(cgroup.c_str(), 0755) != 0) {
        std::perror(cgroup.c_str());
        run.exit_status = 127;
        return run;
    }
    const clock_type::time_point started = clock_type::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        const int output = ::open(request.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // "0" moves the process that writes it.
        const int procs = cgroup.empty() ? -1 : ::open(join.c_str(), O_WRONLY);
        const bool joined = cgroup.empty() || (procs >= 0 && ::write(procs, "0", 1) == 1);
        if (input >= 0 && output >= 0 && joined && ::dup2(input, STDIN_FILENO) >= 0 &&
            ::dup2(output, STDOUT_FILENO) >= 0 && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
            ::execv(argv[0], argv.data());
        }
        std::perror(argv[0]);
        ::_exit(127);
    }
    if (pid < 0) {
        run.exit_status = 127;
        return run;
    }
    const clock_type::time_point deadline = deadline_of(request, started);
    std::size_t resident = 0;
    std::size_t unmapped = 0;
    int status = 0;
    for (;;) {
        const pid_t changed = ::waitpid(pid, &status, WNOHANG);
        if (changed == pid && (WIFEXITED(status) || WIFSIGNALED(status))) {
            break;
        }
        if (changed == pid && WIFSTOPPED(status)) {
            int signal = WSTOPSIG(status);
            if (signal == SIGTRAP) {
                // Stopped after the tool's start, or as it exits: no signal
                // to hand on.
                signal = 0;
                ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
                resident = std::max(resident, status_bytes(pid, "VmHWM:"));
                unmapped = std::max(unmapped, unmapped_memory_file_bytes(pid));
            }
            ::ptrace(PTRACE_CONT, pid, nullptr, signal);
            continue;
        }
        unmapped = std::max(unmapped, unmapped_memory_file_bytes(pid));
        if (clock_type::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
                ::ptrace(PTRACE_CONT, pid, nullptr, 0);
            }
            run.finished = false;
            break;
        }
        std::this_thread::sleep_for(sampling_interval);
    }
    finish(run, status, started);
    run.peak_bytes = resident + unmapped;
    if (!cgroup.empty()) {
        run.peak_bytes = peak_of(cgroup);
        ::rmdir(cgroup.c_str());
    }
    return run;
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
    return has_peak ? "" : parent + " gives its cgroups no memory controller with a peak (memory.peak, memory.max_usage_in_bytes)";
}

tool_run run_tool(const run_request& request)
{
    return request.measure_memory ? measured_run(request) : timed_run(request);
}

}  // namespace inffile_tool_bench
