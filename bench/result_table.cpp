#include "result_table.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench_files.h"
#include "implementations.h"

namespace inffile_bench {

namespace {

// Times in microseconds, with as many decimals as a reader needs.
std::string format_time(double microseconds)
{
    char text[32];
    // 9.5 prints as 9.50, 123.45 with one decimal, and 2500 as 2500.
    if (microseconds < 10) {
        std::snprintf(text, sizeof text, "%.2f", microseconds);
    } else if (microseconds < 1000) {
        std::snprintf(text, sizeof text, "%.1f", microseconds);
    } else {
        std::snprintf(text, sizeof text, "%.0f", microseconds);
    }
    return text;
}

std::string format_ratio(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

std::string format_percent(double percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", percent);
    return text;
}

// The figures stay text because they are only copied into the table; a lookup without a probe
// shows the dashes.
struct probe {
    std::string instructions = "-";
    std::string allocations = "-";
    std::string stack = "-";
};

// Each record is six words separated by white space. Reading stops at the first incomplete record,
// a repeated name keeps its last record, and a file that cannot be opened gives an empty map, so
// the table is still printed, with dashes.
std::map<std::string, probe> read_probes(const std::string& path)
{
    std::map<std::string, probe> probes;
    if (path.empty()) {
        return probes;
    }
    std::ifstream in(path);
    std::string implementation, file, lookup;
    probe measured;
    while (in >> implementation >> file >> lookup >> measured.instructions >> measured.allocations >>
           measured.stack) {
        probes[implementation + "/" + file + "/" + lookup] = measured;
    }
    return probes;
}

}  // namespace

// Registered as the "iqr" statistic, so it receives one time per repetition. Fewer than two times
// have no spread and give 0.
double interquartile_range(const std::vector<double>& times)
{
    if (times.size() < 2) {
        return 0;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double fraction) {
        // Quartiles falling between two times are interpolated. For 1, 2, 3, 4 the lower place is
        // 0.75, giving 1.75, and the upper is 2.25, giving 3.25, so the range is 1.5.
        const double place = fraction * static_cast<double>(sorted.size() - 1);
        const auto below = static_cast<std::size_t>(place);
        const std::size_t above = std::min(below + 1, sorted.size() - 1);
        return sorted[below] + (sorted[above] - sorted[below]) * (place - static_cast<double>(below));
    };
    return at(0.75) - at(0.25);
}

void result_table::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        // function_name lacks the thread suffix, so the thread count has to be in the key to keep
        // the 1-thread and 8-thread runs of one benchmark apart.
        timing& entry = timings_[{run.run_name.function_name, run.threads}];
        entry.repetitions = run.repetitions;
        if (run.error_occurred) {
            // Nothing clears the error later, so one failed repetition marks the whole entry, and
            // any_error turns it into the exit status.
            entry.error = run.error_message;
        } else if (run.run_type == Run::RT_Iteration) {
            // Each repetition overwrites the one before; the median and iqr arrive as separate
            // aggregate runs.
            entry.single = run.GetAdjustedRealTime();
        } else if (run.aggregate_name == "median") {
            entry.median = run.GetAdjustedRealTime();
        } else if (run.aggregate_name == "iqr") {
            entry.iqr = run.GetAdjustedRealTime();
        }
    }
}

bool result_table::any_error() const
{
    return std::any_of(timings_.begin(), timings_.end(),
                       [](const auto& entry) { return !entry.second.error.empty(); });
}

void result_table::print(std::ostream& out, const std::string& probes_path) const
{
    const auto probes = read_probes(probes_path);
    const auto find = [&](const std::string& name, std::int64_t threads = 1) -> const timing* {
        const auto it = timings_.find({name, threads});
        return it == timings_.end() ? nullptr : &it->second;
    };
    const auto row = [&](const std::string& file, const std::string& lookup, const std::string& name,
                         const std::string& probe_name, double floor, double window_floor) {
        const std::string benchmark = name + "/" + file + "/" + lookup;
        const timing* measured = find(benchmark);
        if (measured == nullptr) {
            return;
        }
        const auto found = probes.find(probe_name + "/" + file + "/" + lookup);
        const probe costs = found == probes.end() ? probe{} : found->second;
        out << "| " << file << " | " << lookup << " | " << name << " | ";
        if (!measured->error.empty()) {
            out << "error: " << measured->error << " | | | | | | |\n";
            return;
        }
        const double time = measured->time();
        const auto ratio_to = [&](double base) { return base > 0 ? format_ratio(time / base) : std::string("-"); };
        out << format_time(time) << " | " << ratio_to(floor) << " | " << ratio_to(window_floor) << " | "
            << (measured->iqr >= 0 && time > 0 ? format_percent(100 * measured->iqr / time) : "-") << " | "
            << costs.instructions << " | " << costs.allocations << " | " << costs.stack << " |\n";
    };

    std::int64_t repetitions = 1;
    for (const auto& entry : timings_) {
        repetitions = std::max(repetitions, entry.second.repetitions);
    }
    out << "One lookup, open to close: the median of " << repetitions
        << " repetitions, its ratio to the floor (reads of 16 KiB) and to the floor in reads of this "
           "library's window size on the same file, and the interquartile range.\n"
           "Instructions: user space, by callgrind.  Allocations: heap blocks asked for.  Stack: bytes "
           "of a painted thread stack that the lookup wrote below its caller's stack pointer.\n\n"
           "| file | lookup | implementation | median µs | × floor | × window reads | spread | instructions "
           "| allocations | stack bytes |\n"
           "|---|---|---|--:|--:|--:|--:|--:|--:|--:|\n";
    const auto time_of = [&](const std::string& name) {
        const timing* measured = find(name);
        return measured != nullptr && measured->error.empty() ? measured->time() : 0;
    };
    for (const auto& file : bench_files) {
        const double floor = time_of(std::string("floor/") + file.name + "/read");
        const double window_floor = time_of(std::string("floor/") + file.name + "/window_reads");
        row(file.name, "read", "floor", "floor", floor, window_floor);
        row(file.name, "window_reads", "floor", "floor", floor, window_floor);
        for (const auto& kind : lookup_kinds) {
            for (const auto& implementation : implementations()) {
                row(file.name, kind.name, implementation.name, implementation.name, floor, window_floor);
            }
        }
    }

    bool threads_shown = false;
    for (const auto& file : bench_files) {
        for (const char* what : {"floor", "inffile"}) {
            const std::string name = std::string("threads/") + file.name + "/" + what;
            const timing* one = find(name, 1);
            const timing* eight = find(name, 8);
            if (one == nullptr || eight == nullptr || !one->error.empty() || !eight->error.empty()) {
                continue;
            }
            if (!threads_shown) {
                out << "\nThe floor and this library's last_section lookup from 1 and from 8 threads at once, each "
                       "thread on its own copy of the file, on "
                    << std::thread::hardware_concurrency()
                    << " cores: the wall time per lookup, and how many times the lookups per second grow.  The "
                       "threads of one process share its table of open files, which every open and close locks.\n\n"
                       "| file | implementation | 1 thread µs | 8 threads µs | speed-up |\n|---|---|--:|--:|--:|\n";
                threads_shown = true;
            }
            out << "| " << file.name << " | " << what << " | " << format_time(one->time()) << " | "
                << format_time(eight->time()) << " | " << format_ratio(one->time() / eight->time()) << " |\n";
        }
    }

    out << '\n';
    for (const char* peer : peers_not_built()) {
        out << "Not built: " << peer << " (not found at build time).\n";
    }
    for (const auto& implementation : implementations()) {
        for (const auto& file : bench_files) {
            if (file.bytes > implementation.largest_file) {
                out << "Not run: " << implementation.name << " on " << file.name << ", as "
                    << implementation.too_large_because << ".\n";
            }
        }
    }
}

}  // namespace inffile_bench
