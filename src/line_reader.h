// Cutting an open file into raw lines.
//
// The reader reads through a window of bytes inside itself, so on the
// caller's stack, and hands out each line as a view into it: no line is
// copied.  It knows bytes and lines only; what a line means is for the
// rules in line_rules.h.
#pragma once

#include <cstddef>
#include <string_view>

#include "inffile.h"
#include "line_rules.h"

namespace inffile {

// Bytes asked of the file per read.  On a large file the reads cost more
// than the scan, so the window is as large as INF_STACK_MAX allows beside
// the rest of a call: the lookups' buffers, their frames and the C
// library's calls.  stack_test measures what a call takes in every build,
// hardened ones included.
inline constexpr std::size_t window_size = 6 * 1024;

// What a lookup keeps on the stack besides its window: the last value found
// (INF_LINE_SIZE), the integer readers' number (INF_NUMBER_SIZE), and the
// frames of the calls down to the C library's.
inline constexpr std::size_t beside_window = 2048;

static_assert(window_size + beside_window <= INF_STACK_MAX, "room beside the window for the rest of a call");
static_assert(window_size > 2 * raw_line_max, "a whole line, and the one it follows, fit in the window");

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
    // bytes must not be empty.
    explicit line_start(std::string_view bytes) noexcept;

    std::string_view bytes;
    std::size_t probe = 0;  // the index in bytes of the byte looked for
};

// Reads an open file from its current offset to its end.  It never opens
// or closes the file: whoever opened it does.
class line_reader {
public:
    explicit line_reader(int fd) noexcept : fd_(fd) {}
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // The next line.  False at the end of the file, after a read error, and
    // for a last line that a read error cut short, which is not trusted.
    bool next(raw_line& line) noexcept;

    // The next line whose text may begin with start.bytes, or, in the
    // second form, whose text may begin with the byte other.  The lines
    // before it are passed over in bulk, without being cut out; the line
    // given may still turn out not to be wanted, for the caller to judge.
    bool next_beginning_with(const line_start& start, raw_line& line) noexcept;
    bool next_beginning_with(const line_start& start, char other, raw_line& line) noexcept;

    // Whether the last false came from a read error rather than the end of
    // the file.
    bool read_failed() const noexcept { return failed_; }

private:
    bool refill() noexcept;
    bool skip_rest_of_line() noexcept;
    template <bool with_other>
    bool skip_to(const line_start& start, char other) noexcept;
    const char* line_begun_by(const char* text, const char* first) const noexcept;

    int fd_;
    std::size_t begin_ = 0;     // the first byte not handed out yet; it begins a line
    std::size_t end_ = 0;       // one past the last byte read into the window
    bool drained_ = false;      // the file has nothing more to give
    bool failed_ = false;       // ... because a read failed
    bool in_long_line_ = false; // the bytes up to the next newline are a skipped tail
    char window_[window_size];  // deliberately left uninitialised
};

}  // namespace inffile
