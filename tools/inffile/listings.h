// What the listing commands list: every key line and the lookups that
// return it (dump), the sections (sections) and the keys of a block
// (keys).  Each is one pass over the file's layout, here apart from the
// printing so that a fuzz target can hold them against the library's own
// lookups.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_layout.h"
#include "input.h"

namespace inffile_tool {

// A key line and which lookups return it.
struct listed_line {
    const key_line& entry;
    const header_line* header;  // none before the first
    bool set_again_in_block;
    bool set_again_in_file;
    // The next line that sets its key again, when it is set again and a
    // lookup in its section does not return it.
    std::size_t next_setting;

    // Returned by a lookup in its section.
    bool found_in_section() const { return header && header->first_opens_its_section() && !set_again_in_block; }
    // Returned by a lookup in each of these longer sections, which its
    // header opens too and opens first.
    std::span<const std::string_view> found_in_longer_sections() const
    {
        if (header && !set_again_in_block) {
            return header->also_first;
        }
        return {};
    }
    // Returned by a lookup without a section.
    bool found_without_section() const { return !set_again_in_file; }
};

// Hands visit(const listed_line&) every key line, in file order: a pass
// that looks ahead for the lines that set a key again, then one that
// lists.  False after a read error, said on standard error.
template <class Visit>
bool list_key_lines(const input& file, Visit visit)
{
    lookahead ahead;
    if (!ahead.read(file.lines())) {
        return file.read_error();
    }
    layout_walk walk;
    line_cursor lines = file.lines();
    file_line line;
    std::size_t ordinal = 0;
    while (lines.next(line)) {
        if (walk.add(line) == layout_walk::kind::key) {
            visit(listed_line{walk.key(), walk.header(), ahead.set_again_in_block(ordinal),
                              ahead.set_again_in_file(ordinal), ahead.next_setting(ordinal)});
            ++ordinal;
        }
    }
    return !lines.read_failed() || file.read_error();
}

// Every section that has a header, in file order, each once: the name
// before the header's first "]".  Nullopt after a read error, said.
std::optional<std::vector<std::string_view>> list_sections(const input& file);

struct key_list {
    bool block_found = false;  // the file holds a header of the section
    std::vector<std::string_view> keys;
};

// The keys a lookup in section returns a value for, each once, in file
// order: those of the key lines after the first header of section, up to
// the next header; without a section those before the first header, or
// with all every key of the file.  Nullopt after a read error, said.
std::optional<key_list> list_keys(const input& file, const std::optional<std::string>& section, bool all);

}  // namespace inffile_tool
