// Reading an INF file line by line, and normalising each line.
//
// A scan reads the file through a window of bytes on the caller's stack and
// hands out each line as a view into it, so no line is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "inffile.h"
#include "line_scan.h"

namespace inffile {

// Bytes asked of the file per read: the window on the caller's stack.  On
// a large file the reads cost more than the scan, so the window is as large
// as INF_STACK_MAX allows beside the rest of a call: its frames, the
// integer readers' buffer and the C library's calls, which stack_test
// measures.  Optimised, they take 850 to 1,300 bytes, the most at -Og with
// stack protection, frame pointers and libstdc++'s assertions, so the
// window leaves 1.5 KiB.  Unoptimised, every temporary has a slot of its
// own and they take about 1.5 KiB, so the window leaves 2 KiB.
#if defined(__OPTIMIZE__)
inline constexpr std::size_t read_ahead_size = 6 * 1024 + 512;
inline constexpr std::size_t beside_window = 1536;
#else
inline constexpr std::size_t read_ahead_size = 6 * 1024;
inline constexpr std::size_t beside_window = 2048;
#endif

static_assert(read_ahead_size + beside_window <= INF_STACK_MAX, "room beside the window for the rest of a call");

// A line is at most this many bytes, its newline counted; the rest of a
// longer line is skipped.
inline constexpr std::size_t raw_line_max = INF_LINE_SIZE - 1;

static_assert(read_ahead_size > raw_line_max, "a whole line must fit in the window");

// One line of a file.  Both views point into the stream's window and stay
// valid until the next read from it.
struct inf_line {
    // The line's bytes up to and including its newline; the first
    // raw_line_max of a longer line; a last line without a newline as it is.
    std::string_view raw;
    std::string_view text;  // the normalised line, a part of raw
    bool cut = false;       // the physical line was longer: its tail was skipped
};

// A file open for one scan from the top.  Closed when it goes out of scope.
class inf_stream {
public:
    inf_stream() noexcept = default;
    ~inf_stream();
    inf_stream(const inf_stream&) = delete;
    inf_stream& operator=(const inf_stream&) = delete;

    // Opens path for reading; false when it cannot be opened.
    bool open(const char* path) noexcept;

    // The next line's bytes: up to and including its newline, or to the end
    // of the file, and never more than raw_line_max.  False at the end of the
    // file, after a read error, and for a line that a read error cut short.
    bool next_raw(std::string_view& raw, bool& cut) noexcept;

    // The same for the next line whose first byte other than a space is
    // first or second; the lines before it are passed over without being
    // cut out one by one.
    bool next_raw_beginning_with(char first, char second, std::string_view& raw, bool& cut) noexcept;

    // The same for the next line that may be a header of section: its
    // first byte other than a space is "[", and the section's name and "]"
    // follow where the window shows them.  The caller judges the line.
    bool next_raw_header_of(std::string_view section, std::string_view& raw, bool& cut) noexcept;

private:
    bool refill() noexcept;
    bool skip_rest_of_line() noexcept;
    template <class Scan>
    bool skip_to(Scan scan) noexcept;

    int fd_ = -1;
    std::size_t begin_ = 0;  // first byte of the window not handed out yet
    std::size_t end_ = 0;    // one past the last byte read into the window
    bool drained_ = false;   // the file has nothing more to give
    bool failed_ = false;    // ... because a read failed
    bool in_long_line_ = false;
    scan_width width_ = scan_width::bytes;  // how the lines passed over are scanned
    char window_[read_ahead_size];  // deliberately left uninitialised
};

// The line as the lookups see it: the text up to a zero byte, cut at the
// first "#", without leading spaces and without the spaces that end it.
// A newline is not blank, so spaces before it stay.
std::string_view normalise_line(std::string_view raw) noexcept;

// Reads the next line of stream into line.  False at the end of the file.
bool inf_read_line(inf_stream& stream, inf_line& line) noexcept;

// Reads the next line whose normalised text begins with first or second and
// passes over every other line without normalising it.  False at the end.
bool inf_read_line(inf_stream& stream, inf_line& line, char first, char second) noexcept;

}  // namespace inffile
