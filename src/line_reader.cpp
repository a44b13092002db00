#include "line_reader.h"

#include <cstring>

#include "byte_scan.h"
#include "file.h"

namespace inffile {

namespace {

// How seldom a byte stands in a settings file, roughly: the higher, the
// rarer.  Blanks, newlines, "=" and the bytes of other alphabets are never
// looked for while a key or name holds anything else.
constexpr unsigned char rarity_of(unsigned char c) noexcept
{
    constexpr char letters_most_common_first[] = "etaoinsrlcdumhpgbfyvwkxzjq";
    if (c >= 'a' && c <= 'z') {
        unsigned char rank = 1;
        while (static_cast<unsigned char>(letters_most_common_first[rank - 1]) != c) {
            ++rank;
        }
        return rank;
    }
    if (c >= '2' && c <= '9') {
        return 20;
    }
    if (c >= 'A' && c <= 'Z') {
        return 30;
    }
    switch (c) {
    case ' ':
    case '\n':
    case '=':
        return 0;
    case '0':
    case '1':
    case '_':
    case '.':
    case '-':
    case '/':
    case ':':
        return 8;
    default:
        return c >= 0x80 ? 0 : 28;
    }
}

// The same for every byte, worked out once by the compiler.
struct rarity_table {
    unsigned char of[256];
};

constexpr rarity_table make_rarity_table() noexcept
{
    rarity_table table{};
    for (unsigned c = 0; c < 256; ++c) {
        table.of[c] = rarity_of(static_cast<unsigned char>(c));
    }
    return table;
}

constexpr rarity_table rarity = make_rarity_table();

unsigned char rarity_of_byte(char byte) noexcept
{
    return rarity.of[static_cast<unsigned char>(byte)];
}

}  // namespace

line_start::line_start(std::string_view start) noexcept : bytes(start)
{
    for (std::size_t at = 1; at < bytes.size(); ++at) {
        if (rarity_of_byte(bytes[at]) > rarity_of_byte(bytes[probe])) {
            probe = at;
        }
    }
}

// Moves the bytes not handed out yet to the front of the window and reads
// more behind them.  False when the file gave nothing more.
bool line_reader::refill() noexcept
{
    if (drained_) {
        return false;
    }
    const std::size_t kept = end_ - begin_;
    if (kept > 0 && begin_ > 0) {
        std::memmove(window_, window_ + begin_, kept);
    }
    begin_ = 0;
    end_ = kept;
    const long count = file::read_some(fd_, window_ + end_, sizeof window_ - end_);
    if (count <= 0) {
        drained_ = true;
        failed_ = count < 0;
        return false;
    }
    end_ += static_cast<std::size_t>(count);
    return true;
}

// Passes over the tail of a line up to and including its newline.  False
// when the file ends first.
bool line_reader::skip_rest_of_line() noexcept
{
    for (;;) {
        if (const char* newline = byte_scan::find(window_ + begin_, window_ + end_, '\n')) {
            begin_ = static_cast<std::size_t>(newline - window_) + 1;
            in_long_line_ = false;
            return true;
        }
        begin_ = end_;
        if (!refill()) {
            return false;
        }
    }
}

bool line_reader::next(raw_line& line) noexcept
{
    if (in_long_line_ && !skip_rest_of_line()) {
        return false;
    }
    for (;;) {
        const char* start = window_ + begin_;
        const std::size_t available = end_ - begin_;
        const std::size_t searched = available < raw_line_max ? available : raw_line_max;
        if (const char* newline = byte_scan::find(start, start + searched, '\n')) {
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

// The start of the line that a text at text begins: nothing but blanks
// before it on its line, and it within the line's first raw_line_max bytes.
// nullptr when it begins no line.  first begins a line, and no text begins
// before it.
const char* line_reader::line_begun_by(const char* text, const char* first) const noexcept
{
    const char* line = text;
    while (line > first && is_blank(line[-1])) {
        --line;
    }
    if ((line == first || line[-1] == '\n') && static_cast<std::size_t>(text - line) < raw_line_max) {
        return line;
    }
    return nullptr;
}

// Passes over the lines before the next one that may be wanted.  The scan
// looks for the probe byte (and other), and a hit is a line's start only
// when the bytes before it are those of start and nothing but blanks stands
// before them on their line.  The lines wanted all lie within the window
// but for its last one, which the window may end before it shows its probe
// byte: that one is kept for the next read, unless it is longer than a line
// already.
template <bool with_other>
bool line_reader::skip_to(const line_start& start, char other) noexcept
{
    if (in_long_line_ && !skip_rest_of_line()) {
        return false;
    }
    // The fields of start in registers of their own, and the byte of start
    // next to the probe, compared first: most hits are refused by it.
    const char* const wanted = start.bytes.data();
    const std::size_t wanted_size = start.bytes.size();
    const std::size_t probe_at = start.probe;
    const char probe = wanted[probe_at];
    const std::size_t next_at = probe_at + 1 < wanted_size ? probe_at + 1 : probe_at - (probe_at > 0 ? 1 : 0);
    const char next_byte = wanted[next_at];
    for (;;) {
        // An empty window (the start of every scan) holds no line: read
        // first rather than scan no bytes.
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const char* const first = window_ + begin_;
        const char* const stop = window_ + end_;
        const char* line = nullptr;
        const auto begins_wanted_line = [&](const char* hit) noexcept {
            if (with_other && *hit == other) {
                line = line_begun_by(hit, first);
                if (line != nullptr) {
                    return true;
                }
            }
            if ((with_other && *hit != probe) || static_cast<std::size_t>(hit - first) < probe_at) {
                return false;
            }
            // The bytes of start that the window shows must be there.
            const char* text = hit - probe_at;
            const auto shown = static_cast<std::size_t>(stop - text);
            if (next_at < shown && text[next_at] != next_byte) {
                return false;
            }
            for (std::size_t at = 0; at < wanted_size && at < shown; ++at) {
                if (text[at] != wanted[at]) {
                    return false;
                }
            }
            line = line_begun_by(text, first);
            return line != nullptr;
        };
        if (byte_scan::find_accepted<with_other>(first, stop, probe, other, begins_wanted_line) != nullptr) {
            begin_ = static_cast<std::size_t>(line - window_);
            return true;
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
        if (!refill() || (in_long_line_ && !skip_rest_of_line())) {
            return false;
        }
    }
}

bool line_reader::next_beginning_with(const line_start& start, raw_line& line) noexcept
{
    return skip_to<false>(start, '\0') && next(line);
}

bool line_reader::next_beginning_with(const line_start& start, char other, raw_line& line) noexcept
{
    return skip_to<true>(start, other) && next(line);
}

}  // namespace inffile
