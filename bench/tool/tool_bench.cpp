// The command-line tool run as a process on generated files of 100 KB, 1 MB
// and 10 MB in a memory-backed folder: the time of each command per
// megabyte of the file and its peak memory, with the tool's targets PASS or
// MISS.
//
//   inffile_tool_bench [--quick] [--tool PROGRAM] [--folder DIR] [--cgroup CGROUP]
//
// PROGRAM defaults to this build's tool; DIR to /dev/shm, or TMPDIR where
// that cannot be written (flushing an edit then costs what the disk
// costs).  Peak memory is the tool's peak resident size, plus the memory
// files it holds unmapped and the file an edit writes; with --cgroup, the
// peak of a memory cgroup of its own made in the folder CGROUP for each run
// (cgroup v2 with the memory controller, or v1's memory hierarchy, and the
// right to make cgroups there), which counts all of that.  The cgroup is
// asked for, never looked for: the one the benchmark runs in may belong to
// whatever started it.  --quick runs each command once on the smallest
// file and judges no target: a check that the benchmark and the tool's
// answers work.  A wrong answer or a failing command is exit 1; a missed
// target is reported, not failed.
#include <getopt.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "generated_file.h"
#include "memory_cgroup.h"
#include "tool_bench.h"
#include "tool_run.h"

namespace inffile_tool_bench {

namespace {

// A run that takes longer is killed and the command not run on larger files.
constexpr double time_out_seconds = 60;
// A command is not run on the next size when, growing no faster than the
// file, it would take longer than this there.
constexpr double next_size_budget_seconds = 20;
// Timed runs of one command on one file: as many as fit in the time, up to
// the most.
constexpr double timing_budget_seconds = 2;
constexpr int most_timed_runs = 5;

struct settings {
    std::string tool = INFFILE_TOOL_PATH;
    std::string folder;
    std::string cgroup;
    bool quick = false;
};

std::vector<std::string> arguments_of(const command_kind& command, const std::string& tool, const std::string& path,
                                      const generated_file& file)
{
    const std::string name = command.name;
    if (name == "get") {
        return {tool, "get", "-f", path, "-s", section_name(file.sections - 1), key_name(keys_per_section - 1)};
    }
    if (name == "keys") {
        return {tool, "keys", "-f", path, "--all"};
    }
    if (name == "lint") {
        return {tool, "lint", path};
    }
    if (name == "set") {
        return {tool, "set", "-f", path, "-s", section_name(0), key_name(0), "new"};
    }
    if (name == "unset") {
        return {tool, "unset", "-f", path, "-s", section_name(0), key_name(0)};
    }
    return {tool, name, "-f", path};
}

// The start of what a run printed, which is short where it is checked.
std::string printed(const std::string& path)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        return {};
    }
    char text[256];
    const std::size_t length = std::fread(text, 1, sizeof text, in);
    std::fclose(in);
    return std::string(text, length);
}

// The folder the files go in: /dev/shm, else TMPDIR, else /tmp.
std::optional<std::string> make_work_folder(const std::string& chosen)
{
    std::vector<std::string> candidates;
    if (!chosen.empty()) {
        candidates.push_back(chosen);
    } else {
        candidates.emplace_back("/dev/shm");
        const char* temporary = std::getenv("TMPDIR");
        candidates.emplace_back(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
    }
    for (const std::string& parent : candidates) {
        std::string pattern = parent + "/inffile-tool-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            return pattern;
        }
    }
    return std::nullopt;
}

bool is_memory_backed(const std::string& folder)
{
    struct statfs file_system {};
    return ::statfs(folder.c_str(), &file_system) == 0 && file_system.f_type == TMPFS_MAGIC;
}

class bench_run {
public:
    bench_run(settings chosen, std::string folder) : settings_(std::move(chosen)), folder_(std::move(folder)) {}

    // Measures every command on every size; false on a wrong answer or a
    // failed command, said on standard error.
    bool measure_all(measurements& results)
    {
        std::array<std::string, commands.size()> skipped;
        const std::size_t sizes = settings_.quick ? 1 : file_sizes.size();
        for (std::size_t size = 0; size < sizes; ++size) {
            const std::string pristine = folder_ + "/file.inf";
            const generated_file file = write_generated_file(pristine, file_sizes[size].bytes);
            if (file.sections == 0) {
                std::fprintf(stderr, "inffile_tool_bench: cannot write %s\n", pristine.c_str());
                return false;
            }
            for (std::size_t command = 0; command < commands.size(); ++command) {
                measurement& result = results[command][size];
                result.file_bytes = file.bytes;
                if (!skipped[command].empty()) {
                    result.not_run = skipped[command];
                    continue;
                }
                std::fprintf(stderr, "running %s on %s\n", commands[command].name, file_sizes[size].name);
                if (!measure(commands[command], pristine, file, result)) {
                    return false;
                }
                skipped[command] = reason_to_skip_next(result, size);
            }
        }
        return true;
    }

private:
    // One run of the command on the file, or on a fresh copy of it for an
    // edit; its exit status and its answer checked.
    std::optional<tool_run> run_once(const command_kind& command, const std::string& pristine,
                                     const generated_file& file, bool measure_memory)
    {
        std::string path = pristine;
        if (command.edits) {
            path = folder_ + "/edited.inf";
            std::error_code error;
            std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                std::fprintf(stderr, "inffile_tool_bench: cannot copy %s: %s\n", pristine.c_str(),
                             error.message().c_str());
                return std::nullopt;
            }
        }
        const bool prints_answer = std::string_view(command.name) == "get";
        run_request request;
        request.arguments = arguments_of(command, settings_.tool, path, file);
        request.time_out_seconds = time_out_seconds;
        request.measure_memory = measure_memory;
        // The pages of the file an edit writes are memory too, in a
        // memory-backed folder (a cgroup has them already); the file it was
        // given was there before it ran.
        struct stat folder {};
        struct stat given {};
        if (measure_memory && settings_.cgroup.empty() && is_memory_backed(folder_) &&
            ::stat(folder_.c_str(), &folder) == 0 && ::stat(path.c_str(), &given) == 0) {
            request.folder_files = {folder.st_dev, given.st_ino};
        }
        request.cgroup_parent = settings_.cgroup;
        if (prints_answer) {
            request.output = folder_ + "/answer.txt";
        }
        tool_run run = run_tool(request);
        if (!run.finished) {
            return run;
        }
        if (run.exit_status != 0) {
            std::fprintf(stderr, "inffile_tool_bench: %s on %zu bytes exited %d\n", command.name, file.bytes,
                         run.exit_status);
            return std::nullopt;
        }
        const std::string expected = value_of(file.sections - 1, keys_per_section - 1) + "\n";
        if (prints_answer && printed(request.output) != expected) {
            std::fprintf(stderr, "inffile_tool_bench: get on %zu bytes printed \"%s\", not \"%s\"\n", file.bytes,
                         printed(request.output).c_str(), expected.c_str());
            return std::nullopt;
        }
        // set writes a value of another length, unset takes a line away:
        // an edit that leaves the size as it was did not edit.
        if (command.edits && std::filesystem::file_size(path) == std::filesystem::file_size(pristine)) {
            std::fprintf(stderr, "inffile_tool_bench: %s on %zu bytes left the file as it was\n", command.name,
                         file.bytes);
            return std::nullopt;
        }
        return run;
    }

    // The memory run first, which the timed runs then follow; a run that
    // takes long is timed once.
    bool measure(const command_kind& command, const std::string& pristine, const generated_file& file,
                 measurement& result)
    {
        std::vector<double> times;
        int timed_runs = 1;
        for (int run = 0; run <= timed_runs; ++run) {
            const bool memory_run = run == 0;
            const std::optional<tool_run> done = run_once(command, pristine, file, memory_run);
            if (!done) {
                return false;
            }
            if (!done->finished) {
                result.not_run = "killed after " + std::to_string(static_cast<int>(time_out_seconds)) + " s";
                return true;
            }
            if (!memory_run) {
                times.push_back(done->seconds);
                continue;
            }
            result.peak_bytes = done->peak_bytes;
            if (!settings_.quick) {
                timed_runs =
                    std::clamp(static_cast<int>(timing_budget_seconds / done->seconds), 1, most_timed_runs);
            }
        }
        std::sort(times.begin(), times.end());
        result.measured = true;
        result.seconds = times[times.size() / 2];
        return true;
    }

    static std::string reason_to_skip_next(const measurement& result, std::size_t size)
    {
        if (!result.measured) {
            return result.not_run + " on " + file_sizes[size].name;
        }
        if (size + 1 == file_sizes.size()) {
            return {};
        }
        const double growth = static_cast<double>(file_sizes[size + 1].bytes) / static_cast<double>(result.file_bytes);
        const double least = result.seconds * growth;
        if (least <= next_size_budget_seconds) {
            return {};
        }
        char reason[160];
        std::snprintf(reason, sizeof reason, "%.1f s on %s, so at least %.0f s", result.seconds,
                      file_sizes[size].name, least);
        return reason;
    }

    settings settings_;
    std::string folder_;
};

int usage()
{
    std::fputs("usage: inffile_tool_bench [--quick] [--tool PROGRAM] [--folder DIR] [--cgroup CGROUP]\n", stderr);
    return 2;
}

}  // namespace

}  // namespace inffile_tool_bench

int main(int argc, char** argv)
{
    using namespace inffile_tool_bench;
    settings chosen;
    static const option long_options[] = {
        {"quick", no_argument, nullptr, 'q'},
        {"tool", required_argument, nullptr, 't'},
        {"folder", required_argument, nullptr, 'f'},
        {"cgroup", required_argument, nullptr, 'c'},
        {nullptr, 0, nullptr, 0},
    };
    for (int option; (option = getopt_long(argc, argv, "", long_options, nullptr)) != -1;) {
        switch (option) {
        case 'q':
            chosen.quick = true;
            break;
        case 't':
            chosen.tool = optarg;
            break;
        case 'f':
            chosen.folder = optarg;
            break;
        case 'c':
            chosen.cgroup = optarg;
            break;
        default:
            return usage();
        }
    }
    if (optind != argc) {
        return usage();
    }
    if (!chosen.cgroup.empty()) {
        if (const std::string why = unusable_cgroup(chosen.cgroup); !why.empty()) {
            std::fprintf(stderr, "inffile_tool_bench: %s\n", why.c_str());
            return 1;
        }
    }
    const std::string memory_measure =
        chosen.cgroup.empty()
            ? "the peak resident size, plus memory files (memfd) held but not mapped, plus the pages of the file an "
              "edit writes"
            : "the peak of a memory cgroup of its own in " + chosen.cgroup +
                  " (its resident size, its memory files, the pages of the files it writes)";
    const std::optional<std::string> folder = make_work_folder(chosen.folder);
    if (!folder) {
        std::fputs("inffile_tool_bench: cannot make a folder for the files\n", stderr);
        return 1;
    }
    std::string where = *folder;
    if (!is_memory_backed(where)) {
        where += " (not memory-backed: an edit's flush costs what the disk costs)";
    }
    const std::string tool = chosen.tool;
    const bool quick = chosen.quick;
    measurements results;
    const bool measured = bench_run(std::move(chosen), *folder).measure_all(results);
    std::filesystem::remove_all(*folder);
    if (!measured) {
        return 1;
    }
    print_report(results, tool + " on files in " + where, memory_measure, !quick);
    return 0;
}
