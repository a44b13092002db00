// Cutting an open file into raw lines.
//
// The reader reads through a window of bytes inside itself, so on the
// caller's stack, and hands out each line as a view into it: no line is
// copied.  It knows bytes and lines only; what a line means is for the
// rules in line_rules.h.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "byte_scan.h"
#include "line_rules.h"
#include "short_runs.h"
#include "window_search.h"

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

// Bytes asked of the file per read.  On a large file the reads cost more
// than the scan, so the window is as large as the lookups' stack budget
// (lookup.h) leaves room for beside the rest of a call.  The window ends
// in room for the scan's sentinel.
inline constexpr std::size_t window_size = 4608 - byte_scan::sentinel_size;

// The bytes at the window's end that a reader made with spare bytes keeps
// out of its reads, for its caller: a line's worth.
inline constexpr std::size_t spare_size = raw_line_max;

static_assert(window_size - spare_size > 2 * raw_line_max,
              "the unfinished line kept for the next read leaves room to read more than a line behind it");

// One line of a file, as the file holds it.
struct raw_line {
    // Up to and including its newline; the first raw_line_max bytes of a
    // longer line; a last line without a newline as it is.  Valid until the
    // next read from the reader.
    std::string_view bytes;
    bool cut = false;  // the physical line was longer: its tail was skipped
};

// What the lines a search wants begin with, after their blanks: a run of
// bytes, and which of them to look for first.  A search looks for the
// byte that text holds least often and checks the bytes around it, so
// that it stops as seldom as it can.
struct line_start {
    // The bytes of a C string, measured as they are ranked, in one pass.
    // When the string is empty, so is bytes, which no search may be given.
    static line_start of_c_string(const char* text) noexcept;
    // The bytes of start, looking for the byte at probe, which the caller
    // knows.  start must not be empty.
    line_start(std::string_view start, std::size_t probe_at) noexcept : bytes(start), probe(probe_at) {}

    std::string_view bytes;
    std::size_t probe = 0;  // the index in bytes of the byte looked for
};

// Reads an open file from its current offset to its end.  It never opens
// or closes the file: whoever opened it does.
class line_reader {
public:
    explicit line_reader(int fd) noexcept : fd_(fd) {}
    // The same, reading into all of its window but the last spare_size
    // bytes when with_spare, which are the caller's while the reader lives
    // (spare()): a lookup that must keep a value apart from dst keeps it
    // there, so that no buffer of its own takes stack beside the window.
    line_reader(int fd, bool with_spare) noexcept
        : fd_(fd), read_limit_(with_spare ? window_size - spare_size : window_size)
    {
    }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // The next line.  False at the end of the file, after a read error, and
    // for a last line that a read error cut short, which is not trusted.
    bool next(raw_line& line) noexcept;

    // Hands visit, in order, each line whose text begins with start.bytes,
    // or, in the second form, each line whose text may begin with the byte
    // other, until visit(std::string_view) returns true.  True then, with
    // the reader after that line; false at the end of the file or after a
    // read error.  A visit that returns std::true_type takes the first line
    // unseen; one that returns nothing sees every line to the end of the
    // file.  The lines between are passed over in bulk.  A line is not cut
    // out for visit: it is given the bytes from the line's start,
    // raw_line_max of them, or fewer when the window ends first; they hold
    // the raw line, and may run on past its newline into the lines after
    // it.  A line handed out for start holds the whole of start.bytes after
    // its blanks, within those bytes; one handed out for other may be any
    // line whose first byte after its blanks is other, for visit to judge.
    // start.bytes holds no newline.
    template <class Visit>
    bool visit_lines_beginning_with(const line_start& start, Visit visit) noexcept
    {
        return visit_lines<false>(start, '\0', visit);
    }
    template <class Visit>
    bool visit_lines_beginning_with(const line_start& start, char other, Visit visit) noexcept
    {
        return visit_lines<true>(start, other, visit);
    }

    // Whether the last false came from a read error rather than the end of
    // the file.
    bool read_failed() const noexcept { return failed_; }

    // The spare_size bytes of a reader made with spare bytes, after the
    // room for the scan's sentinel, which no read or scan touches.
    char* spare() noexcept { return window_ + window_size + byte_scan::sentinel_size - spare_size; }

private:
    bool refill() noexcept;
    bool pass_rest_of_line() noexcept;
    bool skip_rest_of_line() noexcept;
    template <bool with_other, class Visit>
    bool visit_lines(const line_start& start, char other, Visit& visit) noexcept;
    void keep_last_line() noexcept;
    bool read_on() noexcept;
    void place_sentinel(char even, char odd) noexcept;

    int fd_;
    std::size_t read_limit_ = window_size;  // where in the window reads end
    std::size_t begin_ = 0;     // the first byte not handed out yet; it begins a line
    std::size_t end_ = 0;       // one past the last byte read into the window
    bool drained_ = false;      // the file has nothing more to give
    bool failed_ = false;       // ... because a read failed
    bool in_long_line_ = false; // the bytes up to the next newline are passed over: a long
                                // line's tail, or the rest of a line visit took
    // Deliberately left uninitialised; aligned, so that a scan from its
    // start begins with whole words.
    alignas(sizeof(void*)) char window_[window_size + byte_scan::sentinel_size];
};

// The reading of lines, here so that a search inlines it: on the board a
// call costs the saving and restoring of a dozen registers, and a search
// makes several a line it looks at.

inline bool line_reader::next(raw_line& line) noexcept
{
    if (in_long_line_ && !pass_rest_of_line()) {
        return false;
    }
    for (;;) {
        const char* start = window_ + begin_;
        const std::size_t available = end_ - begin_;
        const std::size_t searched = available < raw_line_max ? available : raw_line_max;
        if (const char* newline = short_runs::find(start, searched, '\n')) {
            const auto length = static_cast<std::size_t>(newline - start) + 1;
            line = {{start, length}, false};
            begin_ += length;
            return true;
        }
        if (available > raw_line_max) {
            // The tail of this line is skipped before the next one is read.
            line = {{start, raw_line_max}, true};
            begin_ += raw_line_max;
            in_long_line_ = true;
            return true;
        }
        if (!refill()) {
            // A last line without a newline still counts; one that a read
            // error broke off is not trusted.
            if (available == 0 || failed_) {
                return false;
            }
            line = {{window_ + begin_, available}, false};
            begin_ = end_;
            return true;
        }
        // Read on: the newline, or the byte that shows this line to be
        // longer than raw_line_max, is still ahead.
    }
}

// Passes over the bytes up to and including the next newline.  Most are
// the rest of a short line, which the window shows: those are looked
// through here; the rest of a long line, or of one the window ends in,
// the long way.  False when the file ends first.
inline bool line_reader::pass_rest_of_line() noexcept
{
    const std::size_t available = end_ - begin_;
    // Most often the rest is the newline alone: a header's "]" ends its
    // line.
    if (available != 0 && window_[begin_] == '\n') {
        ++begin_;
        in_long_line_ = false;
        return true;
    }
    if (const char* newline =
            short_runs::find(window_ + begin_, available < raw_line_max ? available : raw_line_max, '\n')) {
        begin_ = static_cast<std::size_t>(newline - window_) + 1;
        in_long_line_ = false;
        return true;
    }
    return skip_rest_of_line();
}

// Sets the bytes after those read to even and odd by turns, where a scan
// stops: a word at a time, not through a call to memset.  Most sentinels
// are one byte, which a caller's constant shows.
inline void line_reader::place_sentinel(char even, char odd) noexcept
{
    const short_runs::word ones = ~short_runs::word{0} / 0xff;
    short_runs::word repeated = ones * static_cast<unsigned char>(odd);
    if (even != odd) {
        const short_runs::word odd_bytes =
            std::endian::native == std::endian::big ? ones / 0x101 : ones / 0x101 << 8;
        repeated = (ones - odd_bytes) * static_cast<unsigned char>(even) + odd_bytes * static_cast<unsigned char>(odd);
    }
    char* const sentinel = window_ + end_;
    for (std::size_t at = 0; at < byte_scan::sentinel_size; at += sizeof repeated) {
        short_runs::store(sentinel + at, repeated);
    }
}

// The search: a scan of each window for the lines that begin with start,
// which window_search judges and hands to visit, and the scan goes on
// after each hit.  A line the window may not show whole, and the window's
// last line, which the window may end before it shows its probe byte, are
// kept for the next read, unless the file has ended or the line is longer
// than a line already.  Flattened: the scan and the judging of its hits
// are one function with the loop over windows, as GCC would otherwise
// leave the scan of some searches out of line, with the search's values in
// memory rather than in registers, at a dozen saved registers a window.
template <bool with_other, class Visit>
[[gnu::flatten]] inline bool line_reader::visit_lines(const line_start& start, char other, Visit& visit) noexcept
{
    if (in_long_line_ && !pass_rest_of_line()) {
        return false;
    }
    const probe_plan plan(start.bytes, start.probe);
    for (;;) {
        // An empty window (the start of every search) holds no line: read
        // first rather than scan no bytes.
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const char* const first = window_ + begin_;
        const char* const stop = window_ + end_;
        // (A failed read ends the search at once: a last line that a read
        // error broke off is not trusted.)
        const bool file_ended = drained_;
        window_search<with_other, Visit> search(plan, other, first, stop, file_ended, visit);
        place_sentinel(byte_scan::compares_neighbours ? plan.next : plan.probe, plan.probe);
        if (plan.scan<with_other>(first, stop, other, search) != nullptr) {
            if (search.taken != nullptr) {
                // The rest of the line is passed over when the reader is
                // next asked for something.
                begin_ = static_cast<std::size_t>(search.taken - window_);
                in_long_line_ = true;
                return true;
            }
            // A line is kept only while the file goes on.
            begin_ = static_cast<std::size_t>(search.kept - window_);
        } else if (file_ended) {
            return false;
        } else {
            keep_last_line();
        }
        if (!read_on()) {
            return false;
        }
    }
}

// After a scan that found nothing more: the window's last line, unless a
// newline ends the window, kept when it is shorter than a line, else its
// tail is skipped.
inline void line_reader::keep_last_line() noexcept
{
    const char* const first = window_ + begin_;
    const char* const stop = window_ + end_;
    const char* limit = static_cast<std::size_t>(stop - first) > raw_line_max ? stop - raw_line_max : first;
    const char* last = stop;
    while (last > limit && last[-1] != '\n') {
        --last;
    }
    if (last == stop) {
        begin_ = end_;
    } else if ((last == first || last[-1] == '\n') && static_cast<std::size_t>(stop - last) < raw_line_max) {
        begin_ = static_cast<std::size_t>(last - window_);
    } else {
        begin_ = end_;
        in_long_line_ = true;
    }
}

// Reads on behind what the window keeps, and past the rest of a line that
// is skipped.  Once the file ends, what the window keeps is scanned once
// more, as the file's last line.  False when nothing is left to scan.
inline bool line_reader::read_on() noexcept
{
    return !((!refill() && (failed_ || begin_ == end_)) || (in_long_line_ && !pass_rest_of_line()));
}

}  // namespace inffile
#pragma GCC visibility pop
