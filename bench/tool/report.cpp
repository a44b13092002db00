// The tool benchmark's tables and its targets.
#include <cstdio>
#include <string>
#include <string_view>

#include "tool_bench.h"

namespace inffile_tool_bench {

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;
constexpr std::size_t slack_bytes = 4 * 1024 * 1024;
// Time per MB on 10 MB against that on 1 MB, at most.
constexpr double most_growth = 1.5;
// An edit's time against dump's on the same file, at most.
constexpr double most_edit_over_dump = 5;

// Where a row, a size or a command stands in the tables of tool_bench.h,
// looked up by name so that a reordered table cannot judge the wrong row.
constexpr std::size_t size_index(std::string_view name)
{
    std::size_t index = 0;
    while (index < file_sizes.size() && file_sizes[index].name != name) {
        ++index;
    }
    return index;
}
constexpr std::size_t command_index(std::string_view name)
{
    std::size_t index = 0;
    while (index < commands.size() && commands[index].name != name) {
        ++index;
    }
    return index;
}
constexpr std::size_t one_mb_index = size_index("1 MB");
constexpr std::size_t ten_mb_index = size_index("10 MB");
constexpr std::size_t dump_index = command_index("dump");
static_assert(one_mb_index < file_sizes.size() && ten_mb_index < file_sizes.size() && dump_index < commands.size());

double milliseconds_per_mb(const measurement& result)
{
    return result.seconds * 1e3 / (static_cast<double>(result.file_bytes) / 1e6);
}

// What a command may hold at most: the file, three times it for an edit
// (the old content, the new, and the file it writes), and 4 MiB.
std::size_t memory_ceiling(const command_kind& command, const measurement& result)
{
    return (command.edits ? 3 : 1) * result.file_bytes + slack_bytes;
}

// Three figures or so, whatever the size.
std::string figure(double value)
{
    char text[32];
    if (value >= 100) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (value >= 10) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.2f", value);
    }
    return text;
}

std::string not_run(const measurement& result)
{
    return result.not_run.empty() ? "not run" : "not run: " + result.not_run;
}

void print_tables(const measurements& results)
{
    std::printf("| command |");
    for (const file_size& size : file_sizes) {
        std::printf(" %s ms/MB |", size.name);
    }
    std::printf(" 10 MB ÷ 1 MB |");
    for (const file_size& size : file_sizes) {
        std::printf(" %s peak MiB (ceiling) |", size.name);
    }
    std::printf("\n|---|");
    for (std::size_t column = 0; column < 2 * file_sizes.size() + 1; ++column) {
        std::printf("--:|");
    }
    std::printf("\n");
    for (std::size_t command = 0; command < commands.size(); ++command) {
        const auto& row = results[command];
        std::printf("| %s |", commands[command].name);
        for (const measurement& result : row) {
            if (result.measured) {
                std::printf(" %s |", figure(milliseconds_per_mb(result)).c_str());
            } else {
                std::printf(" - |");
            }
        }
        if (row[one_mb_index].measured && row[ten_mb_index].measured) {
            std::printf(" %.2f |", milliseconds_per_mb(row[ten_mb_index]) / milliseconds_per_mb(row[one_mb_index]));
        } else {
            std::printf(" - |");
        }
        for (const measurement& result : row) {
            if (result.measured) {
                std::printf(" %.1f (%.1f) |", static_cast<double>(result.peak_bytes) / mebibyte,
                            static_cast<double>(memory_ceiling(commands[command], result)) / mebibyte);
            } else {
                std::printf(" - |");
            }
        }
        std::printf("\n");
    }
}

struct tally {
    int passed = 0;
    int missed = 0;

    const char* judge(bool met)
    {
        ++(met ? passed : missed);
        return met ? "PASS" : "MISS";
    }
};

void print_growth(const command_kind& command, const auto& row, tally& count)
{
    std::printf("- %s: time per MB on 10 MB at most %.1f × that on 1 MB: ", command.name, most_growth);
    if (!row[one_mb_index].measured || !row[ten_mb_index].measured) {
        const measurement& missing = row[one_mb_index].measured ? row[ten_mb_index] : row[one_mb_index];
        std::printf("%s: %s\n", not_run(missing).c_str(), count.judge(false));
        return;
    }
    const double growth = milliseconds_per_mb(row[ten_mb_index]) / milliseconds_per_mb(row[one_mb_index]);
    std::printf("%s ×: %s\n", figure(growth).c_str(), count.judge(growth <= most_growth));
}

void print_edit_over_dump(const command_kind& command, const auto& row, const auto& dump_row, tally& count)
{
    std::printf("- %s: at most %.0f × dump's time on the same file:", command.name, most_edit_over_dump);
    const char* separator = "";
    for (std::size_t size = 0; size < file_sizes.size(); ++size) {
        std::printf("%s %s ", separator, file_sizes[size].name);
        separator = ";";
        if (!row[size].measured || !dump_row[size].measured) {
            std::printf("%s: %s", not_run(row[size].measured ? dump_row[size] : row[size]).c_str(),
                        count.judge(false));
            continue;
        }
        const double ratio = row[size].seconds / dump_row[size].seconds;
        std::printf("%s ×: %s", figure(ratio).c_str(), count.judge(ratio <= most_edit_over_dump));
    }
    std::printf("\n");
}

void print_memory(const command_kind& command, const auto& row, tally& count)
{
    std::printf("- %s: peak memory at most %s + 4 MiB:", command.name, command.edits ? "3 × the file" : "the file");
    const char* separator = "";
    for (std::size_t size = 0; size < file_sizes.size(); ++size) {
        std::printf("%s %s ", separator, file_sizes[size].name);
        separator = ";";
        if (!row[size].measured) {
            std::printf("%s: %s", not_run(row[size]).c_str(), count.judge(false));
            continue;
        }
        std::printf("%s", count.judge(row[size].peak_bytes <= memory_ceiling(command, row[size])));
    }
    std::printf("\n");
}

}  // namespace

void print_report(const measurements& results, const std::string& where, const std::string& memory_measure,
                  bool judge_targets)
{
    std::printf("The tool run as a process: %s.\n", where.c_str());
    std::printf("Files of one section of 20 keys every 400 bytes or so.  Time: the median wall time of up to 5 runs, "
                "per MB (10^6 bytes) of the file.\n");
    std::printf("Peak memory: %s; its ceiling: the file + 4 MiB, 3 × the file + 4 MiB for an edit.\n\n",
                memory_measure.c_str());
    print_tables(results);
    if (!judge_targets) {
        std::printf("\nA quick run: the smallest file alone, each command once; no target judged.\n");
        return;
    }
    tally count;
    std::printf("\nThe targets:\n\n");
    for (std::size_t command = 0; command < commands.size(); ++command) {
        print_growth(commands[command], results[command], count);
    }
    for (std::size_t command = 0; command < commands.size(); ++command) {
        if (commands[command].edits) {
            print_edit_over_dump(commands[command], results[command], results[dump_index], count);
        }
    }
    for (std::size_t command = 0; command < commands.size(); ++command) {
        print_memory(commands[command], results[command], count);
    }
    std::printf("\n%d PASS, %d MISS.  A command is not run on a larger file when, growing no faster than the "
                "file, it would take over 20 s there, and a run is killed after 60 s.\n",
                count.passed, count.missed);
}

}  // namespace inffile_tool_bench
