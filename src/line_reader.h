// Cutting an open file into raw lines.
//
// The reader reads through a window of bytes inside itself, so on the
// caller's stack, and hands out each line as a view into it: no line is
// copied.  It knows bytes and lines only; what a line means is for the
// rules in line_rules.h.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "byte_scan.h"
#include "line_rules.h"
#include "short_runs.h"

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
    const char* line_begun_by(const char* text, const char* first) const noexcept;
    void place_sentinel(char byte) noexcept;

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

// The start of the line that a text at text begins: nothing but blanks
// before it on its line, and it within the line's first raw_line_max bytes.
// nullptr when it begins no line.  first begins a line, and no text begins
// before it.
inline const char* line_reader::line_begun_by(const char* text, const char* first) const noexcept
{
    // Most lines have no blanks before their text.
    if (text == first || text[-1] == '\n') [[likely]] {
        return text;
    }
    // No further back than a line's length: blanks beyond it would put
    // the text past the line's first raw_line_max bytes anyway.
    const char* line = text;
    while (line > first && static_cast<std::size_t>(text - line) < raw_line_max && is_blank(line[-1])) {
        --line;
    }
    if ((line == first || line[-1] == '\n') && static_cast<std::size_t>(text - line) < raw_line_max) {
        return line;
    }
    return nullptr;
}

// Sets the bytes after those read to byte, where a scan stops: a word at a
// time, not through a call to memset.
inline void line_reader::place_sentinel(char byte) noexcept
{
    const short_runs::word repeated = ~short_runs::word{0} / 0xff * static_cast<unsigned char>(byte);
    char* const sentinel = window_ + end_;
    for (std::size_t at = 0; at < byte_scan::sentinel_size; at += sizeof repeated) {
        short_runs::store(sentinel + at, repeated);
    }
}

// The search.  The scan looks for the probe byte (and other), and a hit
// is a line's start only when the bytes before it are those of start and
// nothing but blanks stands before them on their line.  Such a line is
// handed to visit, and the scan goes on after the hit.  A line the window
// may not show whole, and the window's last line, which the window may end
// before it shows its probe byte, are kept for the next read, unless the
// file has ended or the line is longer than a line already.
template <bool with_other, class Visit>
inline bool line_reader::visit_lines(const line_start& start, char other, Visit& visit) noexcept
{
    if (in_long_line_ && !pass_rest_of_line()) {
        return false;
    }
    // The fields of start in registers of their own, and where the byte of
    // start next to the probe is, which is compared first: most hits are
    // refused by it.
    const char* const wanted = start.bytes.data();
    const std::size_t wanted_size = start.bytes.size();
    const std::size_t probe_at = start.probe;
    const char probe = wanted[probe_at];
    const std::size_t next_at = probe_at + 1 < wanted_size ? probe_at + 1 : probe_at - (probe_at > 0 ? 1 : 0);
    for (;;) {
        // An empty window (the start of every search) holds no line: read
        // first rather than scan no bytes.
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const char* const first = window_ + begin_;
        const char* const stop = window_ + end_;
        // Once the file has ended, a line the window shows in part is
        // whole.  (A failed read ends the search at once: a last line that
        // a read error broke off is not trusted.)
        const bool file_ended = drained_;
        const char* kept = nullptr;   // a wanted line the window may not show whole
        const char* taken = nullptr;  // where the rest of the line visit took begins
        const auto hand_out_wanted_line = [&](const char* hit) noexcept {
            const char* line = nullptr;
            if (with_other && *hit == other) {
                line = line_begun_by(hit, first);
            }
            // Where start.bytes end in the line, for a line found by its
            // probe byte; nullptr for one found by other.
            const char* start_end = nullptr;
            // Without other, line is null here: no branch to take.
            if (!with_other || line == nullptr) {
                // A search for a header's text looks for its first byte, so
                // in that search no hit has too few bytes before it.
                if ((with_other && *hit != probe) ||
                    static_cast<std::size_t>(hit - first) < probe_at) {  // GCOVR_EXCL_BR_LINE: see above
                    return false;
                }
                // The bytes of start that the window shows must be there.
                const char* const text = hit - probe_at;
                const auto shown = static_cast<std::size_t>(stop - text);
                if (next_at < shown && text[next_at] != wanted[next_at]) {
                    return false;
                }
                // Most texts that are not at a line's start follow some
                // other byte than a blank or a newline.
                if (text != first && text[-1] != '\n' && !is_blank(text[-1])) {
                    return false;
                }
                if (!short_runs::same(text, wanted, wanted_size < shown ? wanted_size : shown)) {
                    return false;
                }
                line = line_begun_by(text, first);
                if (line == nullptr) {
                    return false;
                }
                start_end = text + wanted_size;
            }
            // raw_line_max bytes from the line's start hold all of the raw
            // line; fewer hold it when its newline is among them, or when
            // the file ends with them.
            auto from_line = static_cast<std::size_t>(stop - line);
            if (from_line >= raw_line_max) {
                from_line = raw_line_max;
            } else if (!file_ended && short_runs::find(hit, static_cast<std::size_t>(stop - hit), '\n') == nullptr) {
                // Read on and look again.
                kept = line;
                return true;
            }
            // A line that ends before the whole of start, or whose first
            // raw_line_max bytes do, cannot begin with it.  (Without other,
            // every line is found by its probe byte, and start_end is set:
            // no branch to take.)
            if ((!with_other || start_end != nullptr) && static_cast<std::size_t>(start_end - line) > from_line) {
                return false;
            }
            using visited = decltype(visit(std::string_view()));
            if constexpr (std::is_void_v<visited>) {
                visit(std::string_view(line, from_line));
                return false;
            } else {
                if constexpr (!std::is_same_v<visited, std::true_type>) {
                    if (!visit(std::string_view(line, from_line))) {
                        return false;
                    }
                }
                // start.bytes hold no newline: the rest of the line begins
                // after them at the earliest.
                taken = (!with_other || start_end != nullptr) ? start_end : line;
                return true;
            }
        };
        place_sentinel(probe);
        if (byte_scan::find_accepted<with_other, decltype(hand_out_wanted_line), true>(first, stop, probe, other,
                                                                                     hand_out_wanted_line) != nullptr) {
            if (taken != nullptr) {
                // The rest of the line is passed over when the reader is
                // next asked for something.
                begin_ = static_cast<std::size_t>(taken - window_);
                in_long_line_ = true;
                return true;
            }
            // A line is kept only while the file goes on.
            begin_ = static_cast<std::size_t>(kept - window_);
        } else {
            if (file_ended) {
                return false;
            }
            // The window's last line, unless a newline ends the window: kept
            // when it is shorter than a line, else its tail is skipped.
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
        // Once the file ends, what the window keeps is scanned once more,
        // as the file's last line.
        if ((!refill() && (failed_ || begin_ == end_)) || (in_long_line_ && !pass_rest_of_line())) {
            return false;
        }
    }
}

}  // namespace inffile
#pragma GCC visibility pop
