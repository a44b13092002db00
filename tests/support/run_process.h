// Runs a program as a child process and collects its exit status and both
// of its outputs.  Standard input is /dev/null, or a pipe that holds the
// text given, which must fit a pipe's buffer (64 KiB on Linux).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace inffile_test {

struct process_result {
    int status = -1;  // the exit status; 128 + the signal for a program killed by one
    std::string out;
    std::string err;
};

inline process_result run_process(const std::vector<std::string>& command,
                                  const std::optional<std::string>& standard_input = std::nullopt)
{
    process_result result;
    int in_pipe[2] = {-1, -1};
    if (standard_input && ::pipe2(in_pipe, O_CLOEXEC) != 0) {
        return result;
    }
    int out_pipe[2];
    int err_pipe[2];
    if (command.empty() || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
        return result;
    }
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (standard_input) {
        posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (standard_input) {
        ::close(in_pipe[0]);
        if (spawned == 0) {
            // A child that exits without reading its input must not kill
            // the test with SIGPIPE; the child was spawned with the usual
            // disposition already.
            struct sigaction ignore {};
            struct sigaction previous {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGPIPE, &ignore, &previous);
            const ssize_t written = ::write(in_pipe[1], standard_input->data(), standard_input->size());
            static_cast<void>(written);
            ::sigaction(SIGPIPE, &previous, nullptr);
        }
        ::close(in_pipe[1]);
    }

    // Read both at once, so a child that fills one pipe never blocks.
    pollfd reading[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0 && ::poll(reading, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (reading[i].fd < 0 || reading[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t count = ::read(reading[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(count));
            } else {
                ::close(reading[i].fd);
                reading[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (const pollfd& pipe : reading) {
        if (pipe.fd >= 0) {
            ::close(pipe.fd);
        }
    }
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

}  // namespace inffile_test
