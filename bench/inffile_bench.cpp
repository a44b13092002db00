// One lookup end to end (open, scan, close) for this library, the floor and
// the peers, on files this program writes itself.
//
//   inffile_bench [Google Benchmark flags] [--inffile_probes=FILE]
//
// Google Benchmark's own lines go to stderr; the table goes to stdout.
// FILE is what report.sh measured of one lookup besides its time.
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
        timed(benchmark::RegisterBenchmark(("threads" + suffix + "floor").c_str(), read_to_the_end, path))
            ->Threads(1)
            ->Threads(8)
            ->UseRealTime();
        timed(benchmark::RegisterBenchmark(("threads" + suffix + "inffile").c_str(), lookup,
                                           inffile_bench::inffile_lookup, path, inffile_bench::lookup_kinds[1]))
            ->Threads(1)
            ->Threads(8)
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
    return 0;
}
