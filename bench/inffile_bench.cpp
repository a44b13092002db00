// One lookup end to end (open, scan, close) for this library, the floor and
// the peers, on files this program writes itself.
//
//   inffile_bench [Google Benchmark flags] [--inffile_probes=FILE]
//
// Google Benchmark's own lines go to stderr; the table goes to stdout.
// FILE is what report.sh measured of one lookup besides its time.  Every
// lookup's answer is checked before it is timed; the exit status is 1 when
// any was wrong.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "implementations.h"
#include "result_table.h"

namespace {

using inffile_bench::lookup_kind;

// A caller's buffer of a typical size.
constexpr std::size_t value_size = 64;

void lookup(benchmark::State& state, inffile_bench::lookup_function function, const std::string& path,
            const lookup_kind& kind)
{
    char value[value_size];
    if (!inffile_bench::is_expected(function(path.c_str(), kind.section, kind.key, value, sizeof value), value,
                                    kind.expected)) {
        state.SkipWithError("the lookup gave a wrong answer");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(function(path.c_str(), kind.section, kind.key, value, sizeof value));
        benchmark::ClobberMemory();
    }
}

void read_to_the_end(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        inffile_bench::read_whole_file(path.c_str());
    }
}

void read_in_windows(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        inffile_bench::read_whole_file_in_windows(path.c_str());
    }
}

// Threads that open one file at once meet in the kernel's count of the
// file's users, so each thread reads its own copy: what is measured is
// whether the lookups share anything.
constexpr int most_threads = 8;

void lookup_on_own_copy(benchmark::State& state, const std::vector<std::string>& copies)
{
    lookup(state, inffile_bench::inffile_lookup, copies[static_cast<std::size_t>(state.thread_index())],
           inffile_bench::lookup_kinds[1]);
}

void read_own_copy(benchmark::State& state, const std::vector<std::string>& copies)
{
    read_to_the_end(state, copies[static_cast<std::size_t>(state.thread_index())]);
}

benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* benchmark)
{
    return benchmark->Unit(benchmark::kMicrosecond)->ComputeStatistics("iqr", inffile_bench::interquartile_range);
}

void register_benchmarks(const std::string& dir, std::vector<std::string>& paths)
{
    for (const auto& file : inffile_bench::bench_files) {
        const std::string path = inffile_bench::write_bench_file(dir, file);
        if (path.empty()) {
            std::fprintf(stderr, "cannot write %s in %s\n", file.name, dir.c_str());
            std::exit(1);
        }
        paths.push_back(path);
        const std::string suffix = std::string("/") + file.name + "/";
        timed(benchmark::RegisterBenchmark(("floor" + suffix + "read").c_str(), read_to_the_end, path));
        timed(benchmark::RegisterBenchmark(("floor" + suffix + "window_reads").c_str(), read_in_windows, path));
        for (const auto& implementation : inffile_bench::implementations()) {
            if (file.bytes > implementation.largest_file) {
                continue;
            }
            for (const auto& kind : inffile_bench::lookup_kinds) {
                timed(benchmark::RegisterBenchmark((implementation.name + suffix + kind.name).c_str(), lookup,
                                                   implementation.lookup, path, kind));
            }
        }
        // No shared state: lookups from 8 threads at once should each take
        // as long as one alone, as far as there are cores for them and as
        // far as the floor itself goes.
        std::vector<std::string> copies;
        for (int copy = 0; copy < most_threads; ++copy) {
            inffile_bench::bench_file named = file;
            const std::string name = std::string(file.name) + ".copy" + std::to_string(copy);
            named.name = name.c_str();
            copies.push_back(inffile_bench::write_bench_file(dir, named));
            paths.push_back(copies.back());
        }
        timed(benchmark::RegisterBenchmark(("threads" + suffix + "floor").c_str(), read_own_copy, copies))
            ->Threads(1)
            ->Threads(most_threads)
            ->UseRealTime();
        timed(benchmark::RegisterBenchmark(("threads" + suffix + "inffile").c_str(), lookup_on_own_copy, copies))
            ->Threads(1)
            ->Threads(most_threads)
            ->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string probes;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        constexpr std::string_view probes_flag = "--inffile_probes=";
        if (argument.starts_with(probes_flag)) {
            probes = argument.substr(probes_flag.size());
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
            return 2;
        }
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/inffile-bench-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<std::string> paths;
    register_benchmarks(dir, paths);

    inffile_bench::result_table table;
    table.SetOutputStream(&std::cerr);
    table.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&table);
    table.print(std::cout, probes);

    for (const auto& path : paths) {
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
    benchmark::Shutdown();
    return table.any_error() ? 1 : 0;
}
