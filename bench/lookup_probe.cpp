// What one lookup costs besides its time, for report.sh:
//
//   inffile_probe write DIR       writes the benchmark's files into DIR
//   inffile_probe list            prints "implementation file lookup" for
//                                 each lookup the report measures
//   inffile_probe measure IMPLEMENTATION LOOKUP PATH COUNT
//                                 prints "allocations stack" of one lookup
//
// measure makes the lookup once first, so that what a library does only on
// its first call is not counted, then COUNT times inside
// inffile_probe_measured: run under callgrind with
// --toggle-collect=inffile_probe_measured, the instructions counted are
// those of the COUNT lookups alone.  The floor is implementation "floor",
// lookup "read"; the floor in reads of the library's window size, lookup
// "window_reads".
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench_files.h"
#include "implementations.h"
#include "support/stack_use.h"

// Every heap allocation in the process comes through here, a peer's and
// the C library's own (its FILE streams) included.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<long> allocations{0};

void count_allocation()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size)
{
    count_allocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    count_allocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size)
{
    count_allocation();
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    count_allocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    count_allocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    count_allocation();
    *block = __libc_memalign(alignment, size);
    return *block == nullptr ? ENOMEM : 0;
}

}  // extern "C"

struct lookup_call {
    inffile_bench::lookup_function function;  // nullptr: a floor
    const char* path;
    const inffile_bench::lookup_kind* kind;
    bool in_windows = false;  // the floor that reads in windows of the library's size
};

// Not inlined and not mangled, so callgrind can be told its name.
extern "C" __attribute__((noinline)) void inffile_probe_measured(const lookup_call* call, long count);

namespace {

void look_up(const lookup_call& call)
{
    if (call.function == nullptr) {
        if (call.in_windows) {
            inffile_bench::read_whole_file_in_windows(call.path);
        } else {
            inffile_bench::read_whole_file(call.path);
        }
        return;
    }
    char value[64];
    call.function(call.path, call.kind->section, call.kind->key, value, sizeof value);
}

const inffile_bench::lookup_kind* find_kind(std::string_view name)
{
    for (const auto& kind : inffile_bench::lookup_kinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

int usage()
{
    std::fputs("usage: inffile_probe write DIR | list | measure IMPLEMENTATION LOOKUP PATH COUNT\n", stderr);
    return 2;
}

}  // namespace

extern "C" void inffile_probe_measured(const lookup_call* call, long count)
{
    for (long i = 0; i < count; ++i) {
        look_up(*call);
    }
}

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 3) {
        for (const auto& file : inffile_bench::bench_files) {
            if (inffile_bench::write_bench_file(argv[2], file).empty()) {
                std::fprintf(stderr, "cannot write %s in %s\n", file.name, argv[2]);
                return 1;
            }
        }
        return 0;
    }
    if (command == "list" && argc == 2) {
        for (const auto& file : inffile_bench::bench_files) {
            std::printf("floor %s read\nfloor %s window_reads\n", file.name, file.name);
            for (const auto& implementation : inffile_bench::implementations()) {
                for (const auto& kind : inffile_bench::lookup_kinds) {
                    if (file.bytes <= implementation.largest_file) {
                        std::printf("%s %s %s\n", implementation.name, file.name, kind.name);
                    }
                }
            }
        }
        return 0;
    }
    if (command != "measure" || argc != 6) {
        return usage();
    }
    const std::string_view name = argv[2];
    const auto* implementation = inffile_bench::find_implementation(name);
    lookup_call call{nullptr, argv[4], find_kind(argv[3])};
    if (name == "floor") {
        call.in_windows = std::string_view(argv[3]) == "window_reads";
    } else {
        if (implementation == nullptr || call.kind == nullptr) {
            return usage();
        }
        call.function = implementation->lookup;
    }
    const long count = std::strtol(argv[5], nullptr, 10);

    look_up(call);
    const long before = allocations.load();
    inffile_probe_measured(&call, count);
    const long allocated = allocations.load() - before;
    const std::size_t stack = inffile_test::stack_used_by([&](inffile_test::stack_mark& mark) {
        mark();
        look_up(call);
    });
    // Whole numbers as such; a share of a one-time allocation as a fraction.
    if (count > 0 && allocated % count != 0) {
        std::printf("%.2f %zu\n", static_cast<double>(allocated) / static_cast<double>(count), stack);
    } else {
        std::printf("%ld %zu\n", count > 0 ? allocated / count : 0, stack);
    }
    return 0;
}
