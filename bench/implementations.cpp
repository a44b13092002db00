#include "implementations.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <inffile.h>

#include "line_reader.h"

namespace inffile_bench {

namespace {

// Opens the file, reads it to the end in reads of size bytes, closes it.
template <std::size_t size>
void read_in_reads_of(const char* path) noexcept
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char buffer[size];
    while (::read(fd, buffer, sizeof buffer) > 0) {
        // Make the compiler believe the bytes are used.
        asm volatile("" : : "r"(buffer) : "memory");
    }
    ::close(fd);
}

}  // namespace

void read_whole_file(const char* path) noexcept
{
    read_in_reads_of<16 * 1024>(path);
}

void read_whole_file_in_windows(const char* path) noexcept
{
    read_in_reads_of<inffile::window_size>(path);
}

void copy_value(const char* text, char* value, std::size_t len) noexcept
{
    // len must be at least 1, as len - 1 is unsigned and would wrap at 0. A 64-byte buffer takes
    // at most 63 bytes of text.
    const std::size_t size = std::min(std::strlen(text), len - 1);
    std::memcpy(value, text, size);
    value[size] = '\0';
}

bool is_expected(bool found, const char* value, const char* expected) noexcept
{
    // value is read only when a value was both found and expected, so a failed lookup may leave it
    // unset.
    if (!found || expected == nullptr) {
        return found == (expected != nullptr);
    }
    std::string_view text = value;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text == expected;
}

bool inffile_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len)
{
    return get_string_from_inf_file(path, section, key, value, len) != nullptr;
}

namespace {

// iniparser's load looks each new key up among all the keys before it.
constexpr std::size_t iniparser_largest_file = 1024 * 1024;

// Built on the first call and never changed afterwards, so the spans and pointers handed out stay
// valid.
const std::vector<implementation>& built_in()
{
    static const std::vector<implementation> all = {
        {"inffile", inffile_lookup},
#ifdef INFFILE_BENCH_INIH
        {"inih", inih_lookup},
#endif
#ifdef INFFILE_BENCH_INIPARSER
        {"iniparser", iniparser_lookup, iniparser_largest_file,
         "its load time grows with the square of the keys: minutes on 10 MB"},
#endif
#ifdef INFFILE_BENCH_GLIB
        {"glib", glib_lookup},
#endif
    };
    return all;
}

// The closing null keeps the array from being empty when every peer is built; peers_not_built cuts
// it off again.
constexpr std::array peers_missing = {
#ifndef INFFILE_BENCH_INIH
    "inih",
#endif
#ifndef INFFILE_BENCH_INIPARSER
    "iniparser",
#endif
#ifndef INFFILE_BENCH_GLIB
    "glib",
#endif
    static_cast<const char*>(nullptr),
};

}  // namespace

std::span<const implementation> implementations()
{
    return built_in();
}

std::span<const char* const> peers_not_built()
{
    return {peers_missing.data(), peers_missing.size() - 1};
}

const implementation* find_implementation(std::string_view name)
{
    for (const auto& candidate : implementations()) {
        if (name == candidate.name) {
            return &candidate;
        }
    }
    return nullptr;
}

}  // namespace inffile_bench
