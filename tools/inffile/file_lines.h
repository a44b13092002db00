// A file's lines as the lookups see them, each a view into the one copy of
// the file that input holds: no line is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "line_reader.h"

namespace inffile_tool {

struct file_line {
    std::size_t number = 0;  // counted from 1
    std::size_t offset = 0;  // where in the file it begins
    std::string_view raw;    // the bytes the reader gave for it (see inffile::raw_line)
    std::string_view whole;  // the physical line, its terminator included, however long
    std::string_view text;   // the line as the lookups see it
    bool cut = false;        // longer than a line may be: its tail was skipped
    bool last = false;       // the file's last line
};

// Hands out the lines of content, which the descriptor copy holds from its
// current offset on, in order: the line reader cuts them from copy, and
// each is shown as the bytes of content it came from.
class line_cursor {
public:
    line_cursor(int copy, std::string_view content) noexcept : reader_(copy), content_(content) {}

    // The next line; false at the end of the file or after a read error
    // (read_failed()).
    bool next(file_line& line) noexcept
    {
        inffile::raw_line raw;
        if (!reader_.next(raw)) {
            return false;
        }
        const std::size_t offset = at_;
        std::size_t end = offset + raw.bytes.size();
        if (raw.cut) {
            // The reader skips the tail up to the newline.
            const std::string_view rest = inffile::after_bytes(content_, end);
            const char* newline = inffile::short_runs::find(rest.data(), rest.size(), '\n');
            end = newline == nullptr ? content_.size() : static_cast<std::size_t>(newline - content_.data()) + 1;
        }
        at_ = end;
        line.number = ++number_;
        line.offset = offset;
        line.raw = {content_.data() + offset, raw.bytes.size()};
        line.whole = {content_.data() + offset, end - offset};
        line.text = inffile::normalise_line(line.raw);
        line.cut = raw.cut;
        line.last = end == content_.size();
        return true;
    }

    bool read_failed() const noexcept { return reader_.read_failed(); }

private:
    inffile::line_reader reader_;
    std::string_view content_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

}  // namespace inffile_tool
