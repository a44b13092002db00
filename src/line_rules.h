// What the bytes of a file mean: every rule of the format, in one place.
//
// The reader cuts a file into raw lines (line_reader.h); these rules say
// what a raw line holds.  The lookups, and the tools that must read a file
// exactly as the lookups do, judge every line through them and nothing else.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_scan.h"
#include "inffile.h"
#include "text_view.h"

namespace inffile {

// A raw line is at most this many bytes, its newline counted.  The rest of
// a longer line is skipped, so the tail of a long value or comment can
// never pass for a header or a key line that nobody wrote.
inline constexpr std::size_t raw_line_max = INF_LINE_SIZE - 1;

// Only a space is blank.  A tab is an ordinary byte: "key\t= 1" is no key
// line for "key", and in "key =\t1" the tab is part of the value.
constexpr bool is_blank(char c) noexcept
{
    return c == ' ';
}

// text without its leading blanks.
constexpr std::string_view after_blanks(std::string_view text) noexcept
{
    std::size_t skipped = 0;
    while (skipped < text.size() && is_blank(text[skipped])) {
        ++skipped;
    }
    return after_bytes(text, skipped);
}

// text without the blanks that end it.
constexpr std::string_view before_blanks(std::string_view text) noexcept
{
    std::size_t size = text.size();
    while (size > 0 && is_blank(text[size - 1])) {
        --size;
    }
    return first_bytes(text, size);
}

// The line as the lookups see it: the raw line up to a zero byte or the
// first "#" (a comment runs to the end of the line and takes the newline
// with it), without its leading blanks and without the blanks that end it.
// The newline is not blank, so spaces before it stay, and so does it.
inline std::string_view normalise_line(std::string_view raw) noexcept
{
    const std::string_view text = after_blanks(raw);
    const char* const begin = text.data();
    const char* end = byte_scan::find_accepted<true>(begin, begin + text.size(), '#', '\0',
                                                     [](const char*) { return true; });
    if (end == nullptr) {
        end = begin + text.size();
    }
    return before_blanks({begin, static_cast<std::size_t>(end - begin)});
}

// Any line whose text begins with "[" is a header, with or without "]".
constexpr bool is_header(std::string_view text) noexcept
{
    return !text.empty() && text.front() == '[';
}

// Whether text holds byte.  A loop, not find(): names are short, and a call
// into the C library costs more than their bytes do.
constexpr bool holds(std::string_view text, char byte) noexcept
{
    for (const char c : text) {
        if (c == byte) {
            return true;
        }
    }
    return false;
}

// Whether text begins with prefix.  A loop, for the same reason.
constexpr bool begins_with(std::string_view text, std::string_view prefix) noexcept
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t at = 0; at < prefix.size(); ++at) {
        if (text[at] != prefix[at]) {
            return false;
        }
    }
    return true;
}

// Whether any header can belong to section.  Not when its header text
// "[name]" and a terminator would not fit in INF_HEADER_SIZE bytes:
// matching a cut header text would find another section whose name merely
// begins the same way.  Nor when the name holds a "#", which starts a
// comment, or a newline, which ends the line: no header's text holds them.
constexpr bool section_can_match(std::string_view section) noexcept
{
    return section.size() <= INF_SECTION_MAX && !holds(section, '#') && !holds(section, '\n');
}

static_assert(INF_SECTION_MAX + 3 == INF_HEADER_SIZE, "\"[\", \"]\" and the terminator");

// A header belongs to a section when its text begins with "[" section "]";
// what follows the "]" is ignored.  Names compare byte for byte, case
// included.
constexpr bool is_header_of(std::string_view text, std::string_view section) noexcept
{
    return section_can_match(section) && text.size() >= section.size() + 2 && text.front() == '[' &&
           begins_with(after_bytes(text, 1), section) && text[section.size() + 1] == ']';
}

// What every key line for key begins with: the key itself, or the "=" for
// the empty key, which a line holding nothing before its "=" sets.
constexpr std::string_view key_line_start(std::string_view key) noexcept
{
    return key.empty() ? std::string_view("=") : key;
}

// Whether any key line can be one for key.  Not when the key begins with
// a blank, which no line's text does, nor when it holds a "#", which starts
// a comment, or a newline, which ends the line before its "=".  A search for
// such a key would stop at every blank of the file for nothing.
constexpr bool key_can_match(std::string_view key) noexcept
{
    return !(!key.empty() && is_blank(key.front())) && !holds(key, '#') && !holds(key, '\n');
}

// A key line for key is the key, any blanks, "=" and any blanks; the rest
// of the text is its value.
constexpr bool key_value(std::string_view text, std::string_view key, std::string_view& value) noexcept
{
    if (!begins_with(text, key)) {
        return false;
    }
    const std::string_view rest = after_blanks(after_bytes(text, key.size()));
    if (rest.empty() || rest.front() != '=') {
        return false;
    }
    value = after_blanks(after_bytes(rest, 1));
    return true;
}

}  // namespace inffile
