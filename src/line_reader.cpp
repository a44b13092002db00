#include "line_reader.h"

#include <cstring>

#include "file.h"
#include "text_view.h"

namespace inffile {

inf_stream::~inf_stream()
{
    if (fd_ >= 0) {
        file::close(fd_);
    }
}

bool inf_stream::open(const char* path) noexcept
{
    fd_ = file::open_for_reading(path);
#if defined(__OPTIMIZE__)
    width_ = widest_scan();
#else
    // Unoptimised, the vector scans spill kilobytes of temporaries onto the
    // stack, more than INF_STACK_MAX leaves beside the window.
    width_ = scan_width::bytes;
#endif
    return fd_ >= 0;
}

// Moves the bytes not handed out yet to the front of the window and reads
// more behind them.  False when the file gave nothing more.
bool inf_stream::refill() noexcept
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

// Passes over the tail of a line that was longer than raw_line_max, up to
// and including its newline.  False when the file ends first.
bool inf_stream::skip_rest_of_line() noexcept
{
    for (;;) {
        const void* newline = std::memchr(window_ + begin_, '\n', end_ - begin_);
        if (newline != nullptr) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(newline) - window_) + 1;
            in_long_line_ = false;
            return true;
        }
        begin_ = end_;
        if (!refill()) {
            return false;
        }
    }
}

bool inf_stream::next_raw(std::string_view& raw, bool& cut) noexcept
{
    if (in_long_line_ && !skip_rest_of_line()) {
        return false;
    }
    for (;;) {
        const char* start = window_ + begin_;
        const std::size_t available = end_ - begin_;
        const std::size_t searched = available < raw_line_max ? available : raw_line_max;
        const void* newline = std::memchr(start, '\n', searched);
        if (newline != nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1;
            raw = {start, length};
            cut = false;
            begin_ += length;
            return true;
        }
        if (available > raw_line_max) {
            // The tail of this line is skipped before the next one is read,
            // so it can never pass for a header or a key line of its own.
            raw = {start, raw_line_max};
            cut = true;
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
            raw = {window_ + begin_, available};
            cut = false;
            begin_ = end_;
            return true;
        }
        // Read more: either the newline or the byte that shows this line
        // to be longer than raw_line_max is still ahead.
    }
}

// Passes over the lines before the next one that scan finds in the window,
// reading on as long as it finds none.  False when the file ends first.
template <class Scan>
bool inf_stream::skip_to(Scan scan) noexcept
{
    if (in_long_line_ && !skip_rest_of_line()) {
        return false;
    }
    for (;;) {
        // An empty window (the start of every scan) holds no line: read
        // first rather than run the scan's set-up over no bytes.
        if (begin_ == end_ && !refill()) {
            return false;
        }
        const line_scan scanned = scan(window_, begin_, end_);
        if (scanned.found) {
            begin_ = scanned.line;
            return true;
        }
        if (scanned.undecided) {
            // Only spaces of the last line are left: keep them, so the line
            // is judged once the byte it begins with has been read.
            begin_ = scanned.line;
        } else {
            begin_ = end_;
            in_long_line_ = true;
        }
        if (!refill() || (in_long_line_ && !skip_rest_of_line())) {
            // A line of spaces that ends the file begins with no byte.
            return false;
        }
    }
}

bool inf_stream::next_raw_beginning_with(char first, char second, std::string_view& raw, bool& cut) noexcept
{
    return skip_to([=, this](const char* bytes, std::size_t begin, std::size_t end) {
               return find_line_beginning_with(bytes, begin, end, first, second, width_);
           }) &&
           next_raw(raw, cut);
}

bool inf_stream::next_raw_header_of(std::string_view section, std::string_view& raw, bool& cut) noexcept
{
    return skip_to([=, this](const char* bytes, std::size_t begin, std::size_t end) {
               return find_header_of(bytes, begin, end, section, width_);
           }) &&
           next_raw(raw, cut);
}

std::string_view normalise_line(std::string_view raw) noexcept
{
    std::string_view text = first_bytes(raw, raw.find('\0'));
    text = after_spaces(first_bytes(text, text.find('#')));
    // Only spaces that end the text go: a newline is not blank, so spaces
    // before it stay part of the line, and so does the newline.  npos + 1 is
    // 0, so a text of nothing but spaces is left empty.
    return first_bytes(text, text.find_last_not_of(' ') + 1);
}

bool inf_read_line(inf_stream& stream, inf_line& line) noexcept
{
    if (!stream.next_raw(line.raw, line.cut)) {
        return false;
    }
    line.text = normalise_line(line.raw);
    return true;
}

bool inf_read_line(inf_stream& stream, inf_line& line, char first, char second) noexcept
{
    if (!stream.next_raw_beginning_with(first, second, line.raw, line.cut)) {
        return false;
    }
    line.text = normalise_line(line.raw);
    return true;
}

}  // namespace inffile
