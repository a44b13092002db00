// Finding, in the bytes a reader's window holds, the lines a search wants.
//
// The reader's scan looks for the byte of the wanted start that text holds
// least often (and, for some searches, one other byte), and gives each one
// it finds to a window_search: a hit is a line's start only when the bytes
// around it are those of the start and nothing but blanks stands before
// them on their line.  The steps below are asked once a hit and inlined
// into the scan, so that a hit the first of them refuses costs no call: on
// the board a call costs the saving and restoring of a dozen registers, and
// a large file makes thousands of such hits.  The search is a value of its
// own, plan copied into it, so that the compiler keeps all of it in
// registers rather than in memory that a call might change.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "byte_scan.h"
#include "line_rules.h"
#include "short_runs.h"

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

// The bytes a wanted line begins with after its blanks, which of them the
// scan looks for, and the byte next to it, which is compared first: most
// hits are refused by it.
struct probe_plan {
    probe_plan(std::string_view start, std::size_t probe_index) noexcept
        : wanted(start.data()),
          size(start.size()),
          probe_at(probe_index),
          probe(start[probe_index]),
          next_at(probe_index + 1 < start.size() ? probe_index + 1 : probe_index - (probe_index > 0 ? 1 : 0)),
          next(start[next_at])
    {
    }

    // The first byte of the bytes [first, stop) of a window that is probe
    // (or, with_other, other) and that search takes, before a sentinel of
    // next and probe by turns where byte_scan compares neighbours, else of
    // probe alone (line_reader::visit_lines places it).  A scan for the
    // probe alone begins probe_at bytes in, as a probe byte before that
    // begins no wanted line, and passes over a probe byte whose neighbour
    // is not next where the scan compares neighbours.  (A neighbour before
    // the probe byte is at least the window's first byte, one after it at
    // most the sentinel's first, which is then next: a wanted line that the
    // window may show in part is not passed over.)
    template <bool with_other, class Search>
    const char* scan(const char* first, const char* stop, char other, Search& search) const noexcept
    {
        if constexpr (with_other) {
            return byte_scan::find_accepted<true, Search&, true>(first, stop, probe, other, search);
        } else {
            const auto shown = static_cast<std::size_t>(stop - first);
            const auto offset = static_cast<std::ptrdiff_t>(next_at) - static_cast<std::ptrdiff_t>(probe_at);
            return byte_scan::find_pair_before_sentinel(first + (probe_at < shown ? probe_at : shown), stop, probe,
                                                        next, offset, search);
        }
    }

    const char* wanted;
    std::size_t size;
    std::size_t probe_at;  // the index in wanted of the byte looked for
    char probe;
    std::size_t next_at;   // the index of the byte compared first
    char next;
};

// One scan of the bytes [first, stop) of a window for the lines that begin
// with plan's bytes (or, with_other, with the byte other, for visit to
// judge), each handed to visit.  What it leaves for the reader: kept, a
// wanted line that the window may not show whole, which is looked at again
// after the next read; or taken, where the rest of a line visit took
// begins.  Once the file has ended, a line the window shows in part is
// whole.
template <bool with_other, class Visit>
class window_search {
public:
    window_search(const probe_plan& plan, char other, const char* first, const char* stop, bool file_ended,
                  Visit& visit) noexcept
        : plan_(plan), other_(other), first_(first), stop_(stop), file_ended_(file_ended), visit_(visit)
    {
    }

    // Whether the scan ends at the byte hit, which is plan's probe or other:
    // at a line visit took, or at one to keep for the next read.  The scan's
    // accept, which it takes by reference: kept and taken are what it
    // leaves.
    [[gnu::always_inline]] bool operator()(const char* hit) noexcept
    {
        const char* line = nullptr;
        if (with_other && *hit == other_) {
            line = line_begun_by(hit);
        }
        // Where plan's bytes end in the line, for a line found by its probe
        // byte; nullptr for one found by other.  Without other, line is
        // null here: no branch to take.
        const char* start_end = nullptr;
        if (!with_other || line == nullptr) {
            const char* const text = start_text_at(hit);
            if (text == nullptr) {
                return false;
            }
            line = line_begun_by(text);
            if (line == nullptr) {
                return false;
            }
            start_end = text + plan_.size;
        }
        const std::size_t from_line = bytes_shown_of(line, hit);
        if (from_line == 0) {
            kept = line;
            return true;
        }
        // A line that ends before the whole of plan's bytes, or whose first
        // raw_line_max bytes do, cannot begin with them.  (Without other,
        // every line is found by its probe byte, and start_end is set: no
        // branch to take.)
        if ((!with_other || start_end != nullptr) && static_cast<std::size_t>(start_end - line) > from_line) {
            return false;
        }
        return visit_line(line, from_line, start_end);
    }

    const char* kept = nullptr;   // a wanted line the window may not show whole
    const char* taken = nullptr;  // where the rest of the line visit took begins

private:
    // Where plan's bytes would begin for the probe byte at hit, when the
    // bytes of them that the window shows are there and the byte before
    // them may end a line's blanks; nullptr when they are not.
    [[gnu::always_inline]] const char* start_text_at(const char* hit) const noexcept
    {
        // A scan for the probe alone begins probe_at bytes into the window
        // (probe_plan::scan): none of its hits has too few before it.
        if (with_other && (*hit != plan_.probe || static_cast<std::size_t>(hit - first_) < plan_.probe_at)) {
            return nullptr;
        }
        const char* const text = hit - plan_.probe_at;
        const auto shown = static_cast<std::size_t>(stop_ - text);
        // A scan for the probe alone may have compared the byte next to it.
        if ((with_other || !byte_scan::compares_neighbours) && plan_.next_at < shown &&
            text[plan_.next_at] != plan_.next) {
            return nullptr;
        }
        // Most texts that are not at a line's start follow some other byte
        // than a blank or a newline.
        if (text != first_ && text[-1] != '\n' && !is_blank(text[-1])) {
            return nullptr;
        }
        if (!short_runs::same(text, plan_.wanted, plan_.size < shown ? plan_.size : shown)) {
            return nullptr;
        }
        return text;
    }

    // The start of the line that a text at text begins: nothing but blanks
    // before it on its line, and it within the line's first raw_line_max
    // bytes.  nullptr when it begins no line.  first_ begins a line, and no
    // text begins before it.
    [[gnu::always_inline]] const char* line_begun_by(const char* text) const noexcept
    {
        // Most lines have no blanks before their text.
        if (text == first_ || text[-1] == '\n') [[likely]] {
            return text;
        }
        // No further back than a line's length: blanks beyond it would put
        // the text past the line's first raw_line_max bytes anyway.
        const char* line = text;
        while (line > first_ && static_cast<std::size_t>(text - line) < raw_line_max && is_blank(line[-1])) {
            --line;
        }
        if ((line == first_ || line[-1] == '\n') && static_cast<std::size_t>(text - line) < raw_line_max) {
            return line;
        }
        return nullptr;
    }

    // The bytes from line's start that hold all of its raw line:
    // raw_line_max of them, or fewer when its newline is among them or the
    // file ends with them.  0 when the window may not show the whole line
    // (no line is empty): read on and look again.
    [[gnu::always_inline]] std::size_t bytes_shown_of(const char* line, const char* hit) const noexcept
    {
        const auto from_line = static_cast<std::size_t>(stop_ - line);
        if (from_line >= raw_line_max) {
            return raw_line_max;
        }
        if (!file_ended_ && short_runs::find(hit, static_cast<std::size_t>(stop_ - hit), '\n') == nullptr) {
            return 0;
        }
        return from_line;
    }

    // Hands the line to visit; whether the scan ends at it.  A visit that
    // returns nothing sees every line, one that returns std::true_type
    // takes the first.
    [[gnu::always_inline]] bool visit_line(const char* line, std::size_t from_line, const char* start_end) noexcept
    {
        using visited = decltype(visit_(std::string_view()));
        if constexpr (std::is_void_v<visited>) {
            visit_(std::string_view(line, from_line));
            return false;
        } else {
            if constexpr (!std::is_same_v<visited, std::true_type>) {
                if (!visit_(std::string_view(line, from_line))) {
                    return false;
                }
            }
            // plan's bytes hold no newline: the rest of the line begins
            // after them at the earliest.
            taken = (!with_other || start_end != nullptr) ? start_end : line;
            return true;
        }
    }

    const probe_plan plan_;
    const char other_;
    const char* const first_;
    const char* const stop_;
    const bool file_ended_;
    Visit& visit_;
};

}  // namespace inffile
#pragma GCC visibility pop
