// Finding the next line a search needs in a window of bytes, without
// cutting out the lines it passes over.
//
// A search needs only the lines that begin with one of two bytes (a key
// search the key's first byte and "[") or the headers of one section,
// judged by the line's first byte that is not a space.  Every other line is
// passed over in bulk: that is where a lookup spends its time on a large
// file.  The scans compare as many bytes at a time as the processor can;
// every width finds the same lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace inffile {

// How many bytes a scan compares at a time: one by one (through memchr),
// or 16 or 32 with the vector instructions of x86 processors.
enum class scan_width : unsigned char { bytes, sse2, avx2 };

// The widest scan this processor runs.
scan_width widest_scan() noexcept;

// Where a scan of a window stopped.
struct line_scan {
    // found: the start of the line.  undecided: the start of the window's
    // last line, which the window does not finish.
    std::size_t line = 0;
    // The line at `line` is one the search wants.
    bool found = false;
    // Not found, but the last line holds only spaces so far, fewer than a
    // line is long: the byte it begins with is still to be read.  When
    // neither is set, no line that begins in the window is wanted, the
    // unfinished last one included.
    bool undecided = false;
};

// Scans bytes[begin, end), where begin starts a line, for the first line
// whose first byte other than a space is first or second and lies within
// the line's first raw_line_max bytes.
line_scan find_line_beginning_with(const char* bytes, std::size_t begin, std::size_t end, char first,
                                   char second, scan_width width) noexcept;

// The same search for the headers of one section: lines whose first byte
// other than a space is "[", followed by section and "]" as far as the
// window shows them.  So a line the window ends too early to tell is found
// too, for the caller to judge whole.  It jumps from one "[" to the next:
// a file holds few of them.
line_scan find_header_of(const char* bytes, std::size_t begin, std::size_t end, std::string_view section,
                         scan_width width) noexcept;

}  // namespace inffile
