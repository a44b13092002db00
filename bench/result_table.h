// The benchmark's one table: every implementation, file and lookup, its
// median time, its ratio to the floor on the same file and its spread, with
// what the probe measured of one lookup beside it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace inffile_bench {

// Passes every run on to Google Benchmark's console lines and keeps the
// times for the table.
class result_table : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // probes: the file report.sh wrote of what one lookup costs besides its
    // time (a line "implementation file lookup instructions allocations
    // stack" each); empty for none.
    void print(std::ostream& out, const std::string& probes) const;

    // Whether any run failed, a lookup with a wrong answer among them.
    bool any_error() const;

private:
    struct timing {
        double single = -1;  // the time of a run without repetitions
        double median = -1;
        double iqr = -1;     // the interquartile range of the repetitions
        std::int64_t repetitions = 1;
        std::string error;
        double time() const { return median >= 0 ? median : single; }
    };
    // By benchmark name and thread count.
    std::map<std::pair<std::string, std::int64_t>, timing> timings_;
};

// The interquartile range of the repetitions' times, a spread that one
// disturbed repetition does not blow up as it does the standard deviation.
double interquartile_range(const std::vector<double>& times);

}  // namespace inffile_bench
