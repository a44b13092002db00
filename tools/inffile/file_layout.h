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
//
// The layout is taken in one pass over the lines, in order: what a line is
// and which sections a header opens are known when it is reached.  Whether
// a key is set again below is known only further on: lookahead() finds it
// for every key line in a pass of its own.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <map>
#include <vector>

#include "file_lines.h"

namespace inffile_tool {

struct header_line {
    std::size_t line = 0;
    std::string_view text;  // as the lookups see it
    // The section it opens: the text between "[" and the first "]".  None
    // when it has no "]": then no section lookup ever stops at it.
    std::optional<std::string_view> section;
    bool name_too_long = false;  // a name so long that no lookup can find it
    // The first header of the same section, when this one repeats it: a
    // lookup in the section stops at this one.
    std::optional<std::size_t> repeats;
    // The longer names it opens as well: a header belongs to every section
    // whose "[" name "]" begins it, so each later "]" ends another name, and
    // "[a]b]" is a header of a]b as much as of a.  Those of them whose first
    // header this is are in also_first: a lookup in one of them starts
    // below it.
    std::vector<std::string_view> also_opens;
    std::vector<std::string_view> also_first;

    // Whether a lookup in section searches the lines below this header.
    bool first_opens(std::string_view section) const;
    // Whether a lookup in its own section searches the lines below it.
    bool first_opens_its_section() const { return section && !name_too_long && !repeats; }
};

struct key_line {
    std::size_t line = 0;
    std::string_view key;    // the text before "=", without the spaces before it
    std::string_view value;  // the value a lookup copies for it
};

// Takes a file's lines one after another, and tells what each is.
class layout_walk {
public:
    enum class kind { header, key, other };

    kind add(const file_line& line);

    // The header the lines are under now; null before the first.
    const header_line* header() const { return headers_ == 0 ? nullptr : &header_; }
    // The header add() took last, once there was one.
    const header_line& last_header() const { return header_; }
    // How many headers came so far: the block the lines are in.
    std::size_t headers() const { return headers_; }
    // The key line add() took last.
    const key_line& key() const { return key_; }

private:
    std::map<std::string_view, std::size_t> first_header_;  // section -> its line
    header_line header_;
    std::size_t headers_ = 0;
    key_line key_;
};

// For each key line, in order, whether a line below sets its key again,
// in the file and in the same block.
class lookahead {
public:
    // Reads the file's lines to the end.  False after a read error.
    bool read(line_cursor lines);

    // Of the key line ordinal (counted from 0).
    bool set_again_in_file(std::size_t ordinal) const { return (flags_[ordinal] & again_in_file) != 0; }
    bool set_again_in_block(std::size_t ordinal) const { return (flags_[ordinal] & again_in_block) != 0; }
    // The number of the next line that sets its key again, for a line set
    // again that a lookup in its section does not return: the others'
    // are not kept.
    std::size_t next_setting(std::size_t ordinal) const;

private:
    static constexpr unsigned char again_in_file = 1;
    static constexpr unsigned char again_in_block = 2;
    // A byte a key line, in a deque, which grows without copying.
    std::deque<unsigned char> flags_;
    std::map<std::size_t, std::size_t> next_setting_;  // ordinal -> line
};

}  // namespace inffile_tool
