// What lint warns of a line for its own bytes, wherever the line stands:
// a key that another dialect reads as a comment, a byte that looks blank
// but is not, a value that keeps a tab or a carriage return, and the rest
// of that kind.  lint adds the warnings about where a line stands (before
// the first header, below a repeated header, a key set again); set refuses
// to write a line that any of these would be given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "file_layout.h"
#include "file_lines.h"

namespace inffile_tool {

// What a warning is about, so that two lines' warnings can be compared
// whatever their words.
enum class line_warning_kind : unsigned char {
    too_long,
    zero_byte,
    byte_order_mark,
    no_closing_bracket,
    section_name_too_long,
    empty_section_name,
    blanks_at_section_name_ends,
    opens_longer_sections,
    text_after_header,
    empty_key,
    semicolon_key,
    look_alike_in_key,
    comment_in_value,
    semicolon_in_value,
    tab_after_equals,
    carriage_return_in_value,
    spaces_ending_value,
    tab_ending_value,
    look_alike_ending_value,
    semicolon_line,
    look_alike_before_header,
    ignored_line,
};

struct line_warning {
    line_warning_kind kind;
    std::string message;  // in lint's words, without "FILE:LINE: warning: "
};

// Each appends the warnings of its kind of line to into, in the order lint
// gives them.  Those of any line's bytes come first (its length, a zero
// byte, a byte-order mark), then those of the header, key line or other
// line it is.
void byte_warnings(const file_line& line, std::vector<line_warning>& into);
void header_warnings(const header_line& header, const file_line& line, std::vector<line_warning>& into);
void key_warnings(const key_line& entry, const file_line& line, std::vector<line_warning>& into);
void other_warnings(const file_line& line, std::vector<line_warning>& into);

// Every warning of the line whole, its terminator included, read on its
// own as line number of a file.
std::vector<line_warning> own_warnings(std::string_view whole, std::size_t number);

// The sections of names, each bracketed, joined by separator.
std::string sections_listed(const std::vector<std::string_view>& names, std::string_view separator);

}  // namespace inffile_tool
