#include "tool_run.h"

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
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "memory_cgroup.h"
#include "process_memory.h"

extern char** environ;

namespace inffile_tool_bench {

namespace {

using clock_type = std::chrono::steady_clock;

// How often a measured run's memory is looked at.
constexpr std::chrono::microseconds sampling_interval{200};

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
        const std::int64_t left = std::max<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(deadline_of(request, started) - clock_type::now())
                .count(),
            0);
        timespec wait_time{};
        wait_time.tv_sec = left / 1'000'000'000;
        wait_time.tv_nsec = left % 1'000'000'000;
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

// The child of a measured run: joins its cgroup, if any, and becomes the
// tool, traced.  Never returns.
[[noreturn]] void become_traced_tool(const run_request& request, std::vector<char*>& argv, const std::string& cgroup)
{
    const std::string procs = cgroup + "/cgroup.procs";
    // "0" moves the process that writes it.
    const int join = cgroup.empty() ? -1 : ::open(procs.c_str(), O_WRONLY);
    const int input = ::open("/dev/null", O_RDONLY);
    const int output = ::open(request.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cgroup.empty() && (join < 0 || ::write(join, "0", 1) != 1)) {
        std::perror(procs.c_str());
    } else if (input >= 0 && output >= 0 && ::dup2(input, STDIN_FILENO) >= 0 && ::dup2(output, STDOUT_FILENO) >= 0 &&
               ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0) {
        ::execv(argv[0], argv.data());
        std::perror(argv[0]);
    } else {
        // Where ptrace is refused (a container's seccomp filter, say)
        // the run would otherwise end in a bare exit status.
        std::perror("inffile_tool_bench: cannot start the tool traced");
    }
    ::_exit(127);
}

// A measured run: traced, so that it stops as it exits, when its peak
// resident size can still be read.  The resident size the kernel reports
// for a child that has ended would include what the benchmark itself held
// when it forked, which is recorded as the child's when it runs the tool.
// Meanwhile what it holds is looked at every sampling interval.  In a
// cgroup of its own, the cgroup's peak is taken instead.
tool_run measured_run(const run_request& request)
{
    tool_run run;
    run.finished = true;
    std::vector<char*> argv = argument_vector(request);
    const std::string cgroup = request.cgroup_parent.empty() ? "" : run_cgroup(request.cgroup_parent);
    if (!cgroup.empty() && ::mkdir(cgroup.c_str(), 0755) != 0) {
        std::perror(cgroup.c_str());
        run.exit_status = 127;
        return run;
    }
    const clock_type::time_point started = clock_type::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        become_traced_tool(request, argv, cgroup);
    }
    const clock_type::time_point deadline = deadline_of(request, started);
    bool started_tool = false;
    bool exiting = false;
    int status = 0;
    while (pid > 0) {
        const pid_t changed = ::waitpid(pid, &status, WNOHANG);
        if (changed == pid && (WIFEXITED(status) || WIFSIGNALED(status))) {
            break;
        }
        if (changed == pid && WIFSTOPPED(status)) {
            const int event = status >> 16;
            int signal = WSTOPSIG(status);
            if (event == PTRACE_EVENT_EXIT) {
                // Its work is done.  On its way out it lets its memory go
                // before it closes its files, which a sample would then
                // count twice.
                run.peak_bytes = std::max(run.peak_bytes, held_now(pid, true, request.folder_files));
                exiting = true;
                signal = 0;
            } else if (event != 0) {
                // A program that a wrapper of the tool runs in its place.
                signal = 0;
            } else if (signal == SIGTRAP && !started_tool) {
                // Stopped as the tool starts.
                ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                         PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
                started_tool = true;
                signal = 0;
            }
            ::ptrace(PTRACE_CONT, pid, nullptr, signal);
            continue;
        }
        if (!exiting) {
            run.peak_bytes = std::max(run.peak_bytes, held_now(pid, false, request.folder_files));
        }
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
    if (!cgroup.empty()) {
        run.peak_bytes = cgroup_peak(cgroup);
        ::rmdir(cgroup.c_str());
    }
    if (pid < 0) {
        run.exit_status = 127;
        return run;
    }
    finish(run, status, started);
    return run;
}

}  // namespace

tool_run run_tool(const run_request& request)
{
    return request.measure_memory ? measured_run(request) : timed_run(request);
}

}  // namespace inffile_tool_bench
