// The ways of making one lookup that the benchmark compares: this library,
// the peers that do a similar job, and the floor that does no parsing at all.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace inffile_bench {

// One lookup, from opening the file to closing it, the way an
// implementation does it.  True when found, with the value, cut to len - 1
// bytes and terminated, in value.
using lookup_function = bool (*)(const char* path, const char* section, const char* key, char* value,
                                 std::size_t len);

struct implementation {
    const char* name;
    lookup_function lookup;
    // Files larger than this are not looked up, and why: a load time that
    // grows with the square of the file's keys takes minutes on 10 MB.
    std::size_t largest_file = static_cast<std::size_t>(-1);
    const char* too_large_because = nullptr;
};

// The floor: open the file, read it to the end into a 16 KiB buffer on the
// stack, close it.  What any lookup that reads the whole file must pay.
void read_whole_file(const char* path) noexcept;

// The same in reads of this library's window size: what its reads alone
// cost, the floor its scan adds to.
void read_whole_file_in_windows(const char* path) noexcept;

// This library first, then each peer that was found at build time.
std::span<const implementation> implementations();

// The peers that were not found at build time.
std::span<const char* const> peers_not_built();

const implementation* find_implementation(std::string_view name);

// Copies text into value, cut to len - 1 bytes and terminated, as this
// library hands a value back.
void copy_value(const char* text, char* value, std::size_t len) noexcept;

// Whether a lookup's answer is the expected one (nullptr: not found).  This
// library keeps the value's line end and the peers drop it, so the line end
// is not compared.
bool is_expected(bool found, const char* value, const char* expected) noexcept;

bool inffile_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len);
bool inih_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len);
bool iniparser_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len);
bool glib_lookup(const char* path, const char* section, const char* key, char* value, std::size_t len);

}  // namespace inffile_bench
