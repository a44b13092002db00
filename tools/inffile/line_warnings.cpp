#include "line_warnings.h"

#include <algorithm>
#include <optional>

#include "inffile.h"
#include "line_end.h"
#include "line_rules.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

using namespace std::string_literals;

// Bytes that look blank to a person but are not blank to the library:
// only the space is.
struct look_alike {
    std::size_t length;
    std::string name;
};

// The blanks of Unicode other than the space, in UTF-8.
struct unicode_blank {
    std::string_view bytes;
    const char* name;
};

constexpr unicode_blank unicode_blanks[] = {
    {"\xC2\xA0", "a no-break space (U+00A0)"},
    {"\xE1\x9A\x80", "an ogham space mark (U+1680)"},
    {"\xE2\x80\x80", "an en quad (U+2000)"},
    {"\xE2\x80\x81", "an em quad (U+2001)"},
    {"\xE2\x80\x82", "an en space (U+2002)"},
    {"\xE2\x80\x83", "an em space (U+2003)"},
    {"\xE2\x80\x84", "a three-per-em space (U+2004)"},
    {"\xE2\x80\x85", "a four-per-em space (U+2005)"},
    {"\xE2\x80\x86", "a six-per-em space (U+2006)"},
    {"\xE2\x80\x87", "a figure space (U+2007)"},
    {"\xE2\x80\x88", "a punctuation space (U+2008)"},
    {"\xE2\x80\x89", "a thin space (U+2009)"},
    {"\xE2\x80\x8A", "a hair space (U+200A)"},
    {"\xE2\x80\x8B", "a zero width space (U+200B)"},
    {"\xE2\x80\xA8", "a line separator (U+2028)"},
    {"\xE2\x80\xA9", "a paragraph separator (U+2029)"},
    {"\xE2\x80\xAF", "a narrow no-break space (U+202F)"},
    {"\xE2\x81\x9F", "a medium mathematical space (U+205F)"},
    {"\xE3\x80\x80", "an ideographic space (U+3000)"},
    {"\xEF\xBB\xBF", "a zero width no-break space (U+FEFF)"},
};

// The mark some editors put before the first line of a UTF-8 file.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::optional<look_alike> single_byte_look_alike(unsigned char byte)
{
    switch (byte) {
    case '\t': return look_alike{1, "a tab"};
    case '\r': return look_alike{1, "a carriage return"};
    case '\v': return look_alike{1, "a vertical tab"};
    case '\f': return look_alike{1, "a form feed"};
    default: break;
    }
    if (byte < 0x20 || byte == 0x7F) {
        return look_alike{1, "the control character " + escaped(std::string(1, static_cast<char>(byte)))};
    }
    return std::nullopt;
}

std::optional<look_alike> look_alike_at(std::string_view text, std::size_t at)
{
    if (at >= text.size()) {
        return std::nullopt;
    }
    for (const unicode_blank& blank : unicode_blanks) {
        if (text.substr(at).starts_with(blank.bytes)) {
            return look_alike{blank.bytes.size(), blank.name};
        }
    }
    return single_byte_look_alike(static_cast<unsigned char>(text[at]));
}

// The look-alike that ends text, if one does.
std::optional<look_alike> look_alike_ending(std::string_view text)
{
    for (const unicode_blank& blank : unicode_blanks) {
        if (text.ends_with(blank.bytes)) {
            return look_alike{blank.bytes.size(), blank.name};
        }
    }
    return text.empty() ? std::nullopt : single_byte_look_alike(static_cast<unsigned char>(text.back()));
}

std::optional<look_alike> first_look_alike(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (auto found = look_alike_at(text, at)) {
            return found;
        }
    }
    return std::nullopt;
}

// text without the look-alikes and spaces at its ends.
std::string_view trim_look_alikes(std::string_view text)
{
    for (;;) {
        if (!text.empty() && inffile::is_blank(text.front())) {
            text.remove_prefix(1);
        } else if (const auto odd = look_alike_at(text, 0)) {
            text.remove_prefix(odd->length);
        } else {
            break;
        }
    }
    for (;;) {
        if (!text.empty() && inffile::is_blank(text.back())) {
            text.remove_suffix(1);
        } else if (const auto odd = look_alike_ending(text)) {
            text.remove_suffix(odd->length);
        } else {
            return text;
        }
    }
}

bool blank(std::string_view text)
{
    return trim_look_alikes(text).empty();
}

// Whether the line is the first of its file and begins with the mark.
bool begins_with_byte_order_mark(const file_line& line)
{
    return line.number == 1 && line.raw.starts_with(byte_order_mark);
}

// The text after a byte-order mark and the spaces that follow it: what its
// writer meant the line to be.
std::string_view after_byte_order_mark(std::string_view text)
{
    text.remove_prefix(byte_order_mark.size());
    return inffile::after_blanks(text);
}

void add(std::vector<line_warning>& into, line_warning_kind kind, std::string message)
{
    into.push_back({kind, std::move(message)});
}

// Other dialects take ";" for a comment, at the start of a value or
// after a blank: "a = 1 ; note".
void semicolon_in_value(const key_line& entry, std::vector<line_warning>& into)
{
    const std::string_view value = entry.value;
    for (std::size_t at = value.find(';'); at != std::string_view::npos; at = value.find(';', at + 1)) {
        if (at == 0 || inffile::is_blank(value[at - 1]) || value[at - 1] == '\t') {
            add(into, line_warning_kind::semicolon_in_value,
                "\";\" starts no comment here, only \"#\" does: the value is " + quoted(entry.value));
            return;
        }
    }
}

// A "#" always starts a comment.  After a space it is plainly one; glued
// to the value's text ("http://host/#top"), or opening a value of its
// own ("colour = #ff0000"), it was most likely meant as part of it.
void comment_in_value(const key_line& entry, const file_line& line, std::vector<line_warning>& into)
{
    const std::string_view raw = inffile::before_zero_byte(line.raw);
    const std::size_t hash = inffile::comment_start(raw);
    if (hash == std::string_view::npos) {
        return;
    }
    const std::string_view after = raw.substr(hash + 1);
    const bool in_value = entry.value.empty() ? !after.empty() && !blank(after.substr(0, 1))
                                              : !inffile::is_blank(raw[hash - 1]) && !look_alike_ending(raw.substr(0, hash));
    if (in_value) {
        add(into, line_warning_kind::comment_in_value,
            "\"#\" starts a comment, so the value is " +
                (entry.value.empty() ? "empty"s : "only " + quoted(entry.value)));
    }
}

void value_ends(const key_line& entry, const file_line& line, std::vector<line_warning>& into)
{
    const std::string value = quoted(entry.value);
    if (entry.value.starts_with('\t')) {
        add(into, line_warning_kind::tab_after_equals,
            "a tab after \"=\" is not blank: it stays in the value " + value);
    }
    if (line_end(entry.value) == "\r\n") {
        add(into, line_warning_kind::carriage_return_in_value,
            "the line ends with a carriage return (a DOS line end): it stays in the value " + value);
    }
    // A comment takes the line terminator with it, and the spaces
    // before it, but nothing else.
    const bool before_comment =
        line_end(entry.value).empty() && inffile::comment_start(line.raw) != std::string_view::npos;
    const std::string where = before_comment ? "before the comment" : "at the end of the line";
    const std::string_view body = without_line_end(entry.value);
    if (!body.empty() && inffile::is_blank(body.back())) {
        add(into, line_warning_kind::spaces_ending_value, "spaces at the end of the line stay in the value " + value);
    } else if (body.ends_with('\t')) {
        add(into, line_warning_kind::tab_ending_value, "a tab " + where + " stays in the value " + value);
    } else if (const auto odd = look_alike_ending(body); odd && odd->length > 1) {
        add(into, line_warning_kind::look_alike_ending_value,
            odd->name + " " + where + " is not blank: it stays in the value " + value);
    }
}

}  // namespace

void byte_warnings(const file_line& line, std::vector<line_warning>& into)
{
    if (line.cut) {
        add(into, line_warning_kind::too_long,
            "the line is longer than " + std::to_string(INF_LINE_SIZE - 1) + " bytes: the library reads its first " +
                std::to_string(INF_LINE_SIZE - 1) + " bytes and skips the rest");
    }
    if (inffile::before_zero_byte(line.raw).size() != line.raw.size()) {
        add(into, line_warning_kind::zero_byte,
            "the line holds a zero byte: the library ignores the rest of the line after it");
    }
    if (begins_with_byte_order_mark(line)) {
        const std::string_view after = after_byte_order_mark(line.text);
        std::string_view key;
        const std::string what = inffile::is_header(after)          ? "this line is not a header, and the keys below "
                                                                      "it are before the first header"
                                 : inffile::key_of_line(after, key) ? "it begins the key"
                                                                    : "it begins the line";
        add(into, line_warning_kind::byte_order_mark,
            "the file begins with a UTF-8 byte-order mark: the library reads it as text, so " + what);
    }
}

void header_warnings(const header_line& header, const file_line& line, std::vector<line_warning>& into)
{
    if (!header.section) {
        add(into, line_warning_kind::no_closing_bracket,
            "the header has no closing \"]\": no section lookup finds it or the keys below it");
        return;
    }
    if (header.name_too_long) {
        add(into, line_warning_kind::section_name_too_long,
            "the section name is " + std::to_string(header.section->size()) +
                " bytes long: no lookup finds a section whose name is longer than " + std::to_string(INF_SECTION_MAX) +
                " bytes");
        return;
    }
    const std::string_view after = std::string_view(line.text).substr(header.section->size() + 2);
    const std::string_view name = *header.section;
    if (name.empty()) {
        add(into, line_warning_kind::empty_section_name,
            "the section name is empty: only a lookup in the section \"\" finds this header");
    } else if (const std::string_view meant = trim_look_alikes(name); meant != name) {
        add(into, line_warning_kind::blanks_at_section_name_ends,
            "the section name " + quoted(name) + " has blanks at its ends: they are part of the name, so a lookup in " +
                quoted(meant) + " does not find this header");
    }
    if (!header.also_opens.empty()) {
        add(into, line_warning_kind::opens_longer_sections,
            "this header opens section " + bracketed(name) + " and also " + sections_listed(header.also_opens, ", ") +
                ": a header belongs to every section whose name and \"]\" begin it");
    } else if (!blank(after)) {
        add(into, line_warning_kind::text_after_header,
            "the text after \"]\" is ignored: this header opens section " + bracketed(name));
    }
}

void key_warnings(const key_line& entry, const file_line& line, std::vector<line_warning>& into)
{
    const std::string key = quoted(entry.key);
    if (entry.key.empty()) {
        add(into, line_warning_kind::empty_key,
            "the key is empty: only a lookup for the empty key \"\" finds this line");
    } else if (entry.key.starts_with(';')) {
        add(into, line_warning_kind::semicolon_key,
            "\";\" starts no comment here, only \"#\" does: this is a key line for " + key);
    }
    std::string_view own_key = entry.key;
    if (begins_with_byte_order_mark(line)) {
        own_key.remove_prefix(std::min(byte_order_mark.size(), own_key.size()));
    }
    if (const auto odd = first_look_alike(own_key)) {
        const std::string_view meant = trim_look_alikes(entry.key);
        const std::string missed =
            meant != entry.key ? " and a lookup for " + quoted(meant) + " does not find this line" : ""s;
        add(into, line_warning_kind::look_alike_in_key,
            "the key " + key + " holds " + odd->name + ": only spaces are blank, so it is part of the key" + missed);
    }
    comment_in_value(entry, line, into);
    semicolon_in_value(entry, into);
    value_ends(entry, line, into);
}

void other_warnings(const file_line& line, std::vector<line_warning>& into)
{
    if (blank(line.text) || begins_with_byte_order_mark(line)) {
        return;  // blank, a comment, or warned of already
    }
    if (line.text.starts_with(';')) {
        add(into, line_warning_kind::semicolon_line,
            "\";\" starts no comment here, only \"#\" does: the library ignores this line only because it holds no "
            "\"=\"");
        return;
    }
    if (const auto odd = look_alike_at(line.text, 0); odd && inffile::is_header(trim_look_alikes(line.text))) {
        add(into, line_warning_kind::look_alike_before_header,
            "the line begins with " + odd->name + ", which is not blank: it is not read as a header");
        return;
    }
    add(into, line_warning_kind::ignored_line,
        "the line is neither a key line (key = value), a header nor a comment: the library ignores it");
}

std::vector<line_warning> own_warnings(std::string_view whole, std::size_t number)
{
    // The line as the reader would hand it out: its first bytes when it is
    // too long, the rest skipped.
    file_line line;
    line.number = number;
    line.whole = whole;
    line.cut = whole.size() > inffile::raw_line_max;
    line.raw = line.cut ? whole.substr(0, inffile::raw_line_max) : whole;
    line.text = inffile::normalise_line(line.raw);
    std::vector<line_warning> found;
    byte_warnings(line, found);
    layout_walk walk;
    switch (walk.add(line)) {
    case layout_walk::kind::header: header_warnings(walk.last_header(), line, found); break;
    case layout_walk::kind::key: key_warnings(walk.key(), line, found); break;
    case layout_walk::kind::other: other_warnings(line, found); break;
    }
    return found;
}

std::string sections_listed(const std::vector<std::string_view>& names, std::string_view separator)
{
    std::string listed;
    for (const std::string_view name : names) {
        if (!listed.empty()) {
            listed += separator;
        }
        listed += bracketed(name);
    }
    return listed;
}

}  // namespace inffile_tool
