// How the lookups see a file: its headers, its key lines, and for each key
// line which lookups return it.
//
// A lookup in section S searches only the lines after the first header of
// S, up to the next header, and returns the last key line for its key
// there.  A lookup without a section searches every line, headers skipped,
// and returns the last key line for its key in the whole file.  So a key
// line is returned by a section lookup when it sits under the first header
// of its section and is not set again below it in that block, and by a
// lookup without a section when its key is not set again anywhere below it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_lines.h"

namespace inffile_tool {

struct header_line {
    std::size_t line = 0;
    // The section it opens: the text between "[" and the first "]".  None
    // when it has no "]": then no section lookup ever stops at it.
    std::optional<std::string> section;
    bool name_too_long = false;  // a name so long that no lookup can find it
    // The first header of the same section, when this one repeats it: a
    // lookup in the section stops at this one.
    std::optional<std::size_t> repeats;
    // The longer names it opens as well: a header belongs to every section
    // whose "[" name "]" begins it, so each later "]" ends another name, and
    // "[a]b]" is a header of a]b as much as of a.  Those of them whose first
    // header this is are in also_first: a lookup in one of them starts
    // below it.
    std::vector<std::string> also_opens;
    std::vector<std::string> also_first;
};

struct key_line {
    std::size_t line = 0;
    std::optional<std::size_t> header;  // index into layout::headers; none before the first
    std::string key;                    // the text before "=", without the spaces before it
    std::string value;                  // the value a lookup copies for it
    std::optional<std::size_t> set_again_in_block;  // the next line below that sets key under the same header
    std::optional<std::size_t> set_again_in_file;   // the next line below that sets key anywhere
    bool found_in_section = false;       // returned by a lookup in its section
    // Returned by a lookup in this longer section that its header opens too.
    std::optional<std::string> found_in_longer_section;
    bool found_without_section = false;  // returned by a lookup without a section
};

struct file_layout {
    std::vector<header_line> headers;
    std::vector<key_line> keys;
};

// The key a line sets, when it is a key line: not a header, and holding
// "=".  Such a line is a key line for the text before the "=" without the
// spaces that end it.
std::optional<std::string_view> key_of(std::string_view text);

// The section a header opens, when it has a "]".
std::optional<std::string_view> section_of(std::string_view text);

file_layout lay_out(const std::vector<file_line>& lines);

// The header below which a lookup in section searches: the first that
// opens it (as its name, or as a longer name such as a]b of "[a]b]").  An
// index into layout.headers; none when no header opens it.
std::optional<std::size_t> first_header_of(const file_layout& layout, std::string_view section);

}  // namespace inffile_tool
