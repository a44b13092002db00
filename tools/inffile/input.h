// A file the tool reads: opened once (standard input for "-"), read to its
// end once, and every lookup and every list of lines taken from that one
// copy.  This is the only part of the tool that touches the reader.
//
// Reading twice would fail on a pipe or a FIFO, which are empty the second
// time, and would answer for a file replaced in between; one copy behind a
// descriptor of its own lets every lookup run the library's own scan from
// the top, as often as a command needs, on the bytes that were read.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_lines.h"

namespace inffile_tool {

class input {
public:
    // Reads the file name ("-": standard input).  Nullopt when it cannot be
    // opened or read, after saying why on standard error.
    static std::optional<input> read(const std::string& name);
    // Reads the open file fd, named name in messages, from its current
    // offset to its end, and leaves it open.
    static std::optional<input> read(const std::string& name, int fd);
    // Holds bytes as if they had been read from a file named name: a file
    // that does not exist yet, or the new content of an edited one, looked
    // up through the same scan as every file read.
    static std::optional<input> hold(const std::string& name, std::string_view bytes);
    // Holds what the file fd holds, from its top, as if it had been read
    // from a file named name, without a copy: fd stays open and is the
    // caller's, and must not change while this lives.
    static std::optional<input> map(const std::string& name, int fd);
    // The same for the bytes of pieces, one after another.
    static std::optional<input> hold(const std::string& name, std::span<const std::string_view> pieces);

    input(input&& other) noexcept;
    input& operator=(input&&) = delete;
    input(const input&) = delete;
    ~input();

    const std::string& name() const { return name_; }

    // What get_string_from_inf_file returns for section (none: the whole
    // file) and key into a buffer of size bytes; nullopt when not found.
    std::optional<std::string> value(const std::optional<std::string>& section, const std::string& key,
                                     std::size_t size) const;

    // Whether it holds a header of section, as check_section_in_inf_file
    // decides for the platform file.
    bool has_header(const std::string& section) const;

    // Its lines, one for each physical line, a long one too, handed out in
    // order by the cursor; one cursor at a time, and no lookup while it is
    // used, as they share the copy's offset.
    line_cursor lines() const;

    // Says on standard error that the copy could not be read, after a
    // cursor's read_failed(); false.
    bool read_error() const;

    // Every byte, as read: a view of the copy, valid while it lives.
    std::string_view bytes() const { return {bytes_, size_}; }

private:
    input(std::string name, int copy, const char* bytes, std::size_t size)
        : name_(std::move(name)), copy_(copy), bytes_(bytes), size_(size)
    {
    }
    static std::optional<input> mapped(const std::string& name, int copy);

    std::string name_;
    int copy_ = -1;  // the bytes read, in a file of memory that has no name
    // The copy's pages, mapped: the same memory the file of memory holds.
    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace inffile_tool
