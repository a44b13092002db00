// What the bytes of a file mean: every rule of the format, in one place.
//
// The reader cuts a file into raw lines (line_reader.h); these rules say
// what a raw line holds.  The lookups, and the tools that must read a file
// exactly as the lookups do, judge every line through them and nothing else.
#pragma once

#include <cstddef>
#include <string_view>

#include "inffile.h"
#include "short_runs.h"
#include "text_view.h"

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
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

// text without its leading blanks.  Most texts have none, and are given
// back before any loop starts; most runs of blanks are one blank, so the
// loops step through short_runs::opaque, which keeps the compiler from
// unrolling them for long runs.
inline std::string_view after_blanks(std::string_view text) noexcept
{
    if (text.empty() || !is_blank(text.front())) {
        return text;
    }
    std::size_t at = 1;
    while (at != text.size() && is_blank(text[at])) {
        at = short_runs::opaque(at + 1);
    }
    return {text.data() + at, text.size() - at};
}

// text without the blanks that end it.
inline std::string_view before_blanks(std::string_view text) noexcept
{
    if (text.empty() || !is_blank(text.back())) {
        return text;
    }
    std::size_t size = text.size() - 1;
    while (size > 0 && is_blank(text[size - 1])) {
        size = short_runs::opaque(size - 1);
    }
    return {text.data(), size};
}

// The line as the lookups see it: the raw line up to a zero byte or the
// first "#" (a comment runs to the end of the line and takes the newline
// with it), without its leading blanks and without the blanks that end it.
// The newline is not blank, so spaces before it stay, and so does it.
inline std::string_view normalise_line(std::string_view raw) noexcept
{
    const std::string_view text = after_blanks(raw);
    const char* const begin = text.data();
    const char* end = short_runs::find_either(begin, text.size(), '#', '\0');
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

// The raw line's bytes up to its first zero byte, which ends its text for
// every rule after it: the bytes behind one are never read.
inline std::string_view before_zero_byte(std::string_view raw) noexcept
{
    const char* const end = short_runs::find(raw.data(), raw.size(), '\0');
    return end == nullptr ? raw : std::string_view(raw.data(), static_cast<std::size_t>(end - raw.data()));
}

// Where in the raw line its comment begins: the first "#" before any zero
// byte, as normalise_line cuts it; npos for a line without one.
inline std::size_t comment_start(std::string_view raw) noexcept
{
    const std::string_view text = before_zero_byte(raw);
    const char* const hash = short_runs::find(text.data(), text.size(), '#');
    return hash == nullptr ? std::string_view::npos : static_cast<std::size_t>(hash - text.data());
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

// Whether c is a "#", which starts a comment, or a newline, which ends a
// line: bytes that no name or key a line can match holds.
constexpr bool is_comment_or_line_end(char c) noexcept
{
    return c == '#' || c == '\n';
}

// Whether text holds a byte that is_comment_or_line_end takes.  One pass
// for both.
inline bool holds_comment_or_line_end(std::string_view text) noexcept
{
    return short_runs::find_first_of<'#', '\n'>(text.data(), text.size()) != nullptr;
}

// Whether text begins with prefix.
inline bool begins_with(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && short_runs::same(text.data(), prefix.data(), prefix.size());
}

// Whether any header can belong to section.  Not when its header text
// "[name]" and a terminator would not fit in INF_HEADER_SIZE bytes:
// matching a cut header text would find another section whose name merely
// begins the same way.  Nor when the name holds a "#", which starts a
// comment, or a newline, which ends the line: no header's text holds them.
inline bool section_can_match(std::string_view section) noexcept
{
    return section.size() <= INF_SECTION_MAX && !holds_comment_or_line_end(section);
}

static_assert(INF_SECTION_MAX + 3 == INF_HEADER_SIZE, "\"[\", \"]\" and the terminator");

// A header belongs to a section when its text begins with its header text,
// "[" section "]"; what follows the "]" is ignored.  Names compare byte for
// byte, case included.
inline bool is_header_of(std::string_view text, std::string_view section) noexcept
{
    return text.size() >= section.size() + 2 && text.front() == '[' && begins_with(after_bytes(text, 1), section) &&
           text[section.size() + 1] == ']' && section_can_match(section);
}

// Makes the size bytes of a section's name at header + 1 its header text,
// in header's size + 2 bytes.  A raw line is a header of a section that
// section_can_match takes exactly when its text after its blanks begins with
// the header text: "[", the name and "]" hold no "#", no zero byte and no
// newline and do not end in a blank, so the raw line's text begins with
// them when its normalised text does, and for a name that holds no zero
// byte, as no C string does.
inline std::string_view header_text_around(char* header, std::size_t size) noexcept
{
    header[0] = '[';
    header[size + 1] = ']';
    return {header, size + 2};
}

// is_header(normalise_line(raw)), without normalising the raw line, by the
// same reasoning.  raw may also be bytes from a line's start that run on
// past its newline: only its first bytes are looked at.
inline bool is_header_line(std::string_view raw) noexcept
{
    return is_header(after_blanks(raw));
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
inline bool key_can_match(std::string_view key) noexcept
{
    return key.empty() || (!is_blank(key.front()) && !holds_comment_or_line_end(key));
}

// What follows the key in a key line: any blanks, "=" and any blanks; the
// rest of the text is the line's value.
inline bool value_after_key(std::string_view after_key, std::string_view& value) noexcept
{
    const std::string_view rest = after_blanks(after_key);
    if (rest.empty() || rest.front() != '=') {
        return false;
    }
    value = after_blanks(after_bytes(rest, 1));
    return true;
}

// A key line for key is the key and what value_after_key takes.
inline bool key_value(std::string_view text, std::string_view key, std::string_view& value) noexcept
{
    return begins_with(text, key) && value_after_key(after_bytes(text, key.size()), value);
}

// The key a line is a key line for, with the fewest bytes: a text that is
// no header and holds "=" is one for the text before its first "=", less
// the blanks that end it, and key_value then takes it.  (It is one as well
// for every longer key that the text begins with and that blanks and "="
// follow, "a = b" of "a = b = c" among them: keys that hold a "=".)
inline bool key_of_line(std::string_view text, std::string_view& key) noexcept
{
    if (is_header(text)) {
        return false;
    }
    for (std::size_t at = 0; at != text.size(); ++at) {
        if (text[at] == '=') {
            key = before_blanks({text.data(), at});
            return true;
        }
    }
    return false;
}

// The name of a section that a header's text opens, and which ends at the
// first "]" from at on; false when no "]" follows.  From 1 on, it is the
// header's own section.  Each later "]" ends a longer name that is_header_of
// takes as well: "[a]b]" is a header of a and of a]b.  at is at least 1.
inline bool section_ending_from(std::string_view text, std::size_t at, std::string_view& name) noexcept
{
    for (; at < text.size(); ++at) {
        if (text[at] == ']') {
            name = {text.data() + 1, at - 1};
            return true;
        }
    }
    return false;
}

// key_value(normalise_line(raw), key, value) for a raw line whose text
// after its blanks begins with the key, key_size bytes, without normalising
// the raw line or comparing the key again.  The key, the blanks and the "="
// hold no "#", no zero byte and no newline, so the raw line's text after
// its blanks begins with them exactly when its normalised text does, and
// the value is what follows them up to the first "#" or zero byte, or up to
// and including the newline, without the blanks that end it.  raw may also
// be bytes from a line's start that run on past its newline into the lines
// after it: the value still ends at the first newline.  For a key that
// key_can_match takes and that holds no zero byte, as no C string does:
// its callers ask key_can_match first, and find the key's bytes.
inline bool key_line_value_after_key(std::string_view raw, std::size_t key_size, std::string_view& value) noexcept
{
    std::string_view rest;
    if (!value_after_key(after_bytes(after_blanks(raw), key_size), rest)) {
        return false;
    }
    std::size_t size = rest.size();
    if (const char* end = short_runs::find_first_of<'\n', '#', '\0'>(rest.data(), rest.size())) {
        size = static_cast<std::size_t>(end - rest.data()) + (*end == '\n' ? 1 : 0);
    }
    value = before_blanks({rest.data(), size});
    return true;
}

}  // namespace inffile
#pragma GCC visibility pop
