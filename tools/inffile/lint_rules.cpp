#include "lint_rules.h"

#include <optional>
#include <string_view>
#include <map>

#include "file_layout.h"
#include "inffile.h"
#include "line_end.h"
#include "line_rules.h"
#include "output.h"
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

std::string section_name(const header_line& header)
{
    return bracketed(*header.section);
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

class linter {
public:
    explicit linter(std::string_view path) : path_(path) {}

    std::optional<std::size_t> run(const input& file)
    {
        line_cursor lines = file.lines();
        file_line line;
        while (lines.next(line)) {
            check_bytes(line);
            switch (walk_.add(line)) {
            case layout_walk::kind::header:
                last_in_block_.clear();
                check_header(walk_.last_header(), line);
                break;
            case layout_walk::kind::key: check_key(walk_.key(), line); break;
            case layout_walk::kind::other: check_other(line); break;
            }
        }
        if (lines.read_failed()) {
            file.read_error();
            return std::nullopt;
        }
        return warnings_;
    }

private:
    void warn(const file_line& line, const std::string& message) { warn(line.number, message); }
    void warn(std::size_t line, const std::string& message)
    {
        print(std::string(path_) + ":" + std::to_string(line) + ": warning: " + message + "\n");
        ++warnings_;
    }

    void check_bytes(const file_line& line)
    {
        if (line.cut) {
            warn(line, "the line is longer than " + std::to_string(INF_LINE_SIZE - 1) +
                           " bytes: the library reads its first " + std::to_string(INF_LINE_SIZE - 1) +
                           " bytes and skips the rest");
        }
        if (inffile::before_zero_byte(line.raw).size() != line.raw.size()) {
            warn(line, "the line holds a zero byte: the library ignores the rest of the line after it");
        }
        if (begins_with_byte_order_mark(line)) {
            const std::string_view after = after_byte_order_mark(line.text);
            std::string_view key;
            const std::string what = inffile::is_header(after)          ? "this line is not a header, and the keys below "
                                                                          "it are before the first header"
                                     : inffile::key_of_line(after, key) ? "it begins the key"
                                                                        : "it begins the line";
            warn(line, "the file begins with a UTF-8 byte-order mark: the library reads it as text, so " + what);
        }
    }

    static bool begins_with_byte_order_mark(const file_line& line)
    {
        return line.number == 1 && line.raw.starts_with(byte_order_mark);
    }

    // The text after a byte-order mark and the spaces that follow it: what
    // its writer meant the line to be.
    static std::string_view after_byte_order_mark(std::string_view text)
    {
        text.remove_prefix(byte_order_mark.size());
        return inffile::after_blanks(text);
    }

    void check_header(const header_line& header, const file_line& line)
    {
        if (!header.section) {
            warn(line, "the header has no closing \"]\": no section lookup finds it or the keys below it");
        } else if (header.name_too_long) {
            warn(line, "the section name is " + std::to_string(header.section->size()) +
                           " bytes long: no lookup finds a section whose name is longer than " +
                           std::to_string(INF_SECTION_MAX) + " bytes");
        } else {
            const std::string_view after = std::string_view(line.text).substr(header.section->size() + 2);
            const std::string_view name = *header.section;
            if (name.empty()) {
                warn(line, "the section name is empty: only a lookup in the section \"\" finds this header");
            } else if (const std::string_view meant = trim_look_alikes(name); meant != name) {
                warn(line, "the section name " + quoted(name) +
                               " has blanks at its ends: they are part of the name, so a lookup in " +
                               quoted(meant) + " does not find this header");
            }
            if (!header.also_opens.empty()) {
                warn(line, "this header opens section " + section_name(header) + " and also " +
                               sections_listed(header.also_opens, ", ") +
                               ": a header belongs to every section whose name and \"]\" begin it");
            } else if (!blank(after)) {
                warn(line, "the text after \"]\" is ignored: this header opens section " + section_name(header));
            }
            if (header.repeats) {
                const std::string found_by =
                    header.also_first.empty()
                        ? "only without a section"
                        : "only by a lookup in " + sections_listed(header.also_first, " or ") + " or without a section";
                warn(line, "section " + section_name(header) + " already began at line " +
                               std::to_string(*header.repeats) + ": a lookup in " + section_name(header) +
                               " stops at this header, so the keys below it are found " + found_by);
            }
        }
        if (line.last) {
            warn(line, header.section ? "the file ends with this header: section " + section_name(header) +
                                            " holds no keys"
                                      : "the file ends with this header: it holds no keys"s);
        }
    }

    void check_key(const key_line& entry, const file_line& line)
    {
        const std::string key = quoted(entry.key);
        if (!walk_.header()) {
            warn(line, "a key line before the first header: only a lookup without a section finds " + key);
        }
        if (const auto [before, first] = last_in_block_.try_emplace(entry.key, line.number); !first) {
            const header_line* header = walk_.header();
            const std::string where = !header                ? " before the first header"
                                      : header->section ? " in " + section_name(*header)
                                                        : ""s;
            warn(line, key + " is set again" + where + " (also at line " + std::to_string(before->second) +
                           "): a lookup returns only the last one");
            before->second = line.number;
        }
        if (entry.key.empty()) {
            warn(line, "the key is empty: only a lookup for the empty key \"\" finds this line");
        } else if (entry.key.starts_with(';')) {
            warn(line, "\";\" starts no comment here, only \"#\" does: this is a key line for " + key);
        }
        std::string_view own_key = entry.key;
        if (begins_with_byte_order_mark(line)) {
            own_key.remove_prefix(std::min(byte_order_mark.size(), own_key.size()));
        }
        if (const auto odd = first_look_alike(own_key)) {
            const std::string_view meant = trim_look_alikes(entry.key);
            const std::string missed =
                meant != entry.key ? " and a lookup for " + quoted(meant) + " does not find this line" : ""s;
            warn(line, "the key " + key + " holds " + odd->name +
                           ": only spaces are blank, so it is part of the key" + missed);
        }
        check_comment_in_value(entry, line);
        check_semicolon_in_value(entry);
        check_value_ends(entry, line);
    }

    // Other dialects take ";" for a comment, at the start of a value or
    // after a blank: "a = 1 ; note".
    void check_semicolon_in_value(const key_line& entry)
    {
        const std::string_view value = entry.value;
        for (std::size_t at = value.find(';'); at != std::string_view::npos; at = value.find(';', at + 1)) {
            if (at == 0 || inffile::is_blank(value[at - 1]) || value[at - 1] == '\t') {
                warn(entry.line, "\";\" starts no comment here, only \"#\" does: the value is " + quoted(entry.value));
                return;
            }
        }
    }

    // A "#" always starts a comment.  After a space it is plainly one; glued
    // to the value's text ("http://host/#top"), or opening a value of its
    // own ("colour = #ff0000"), it was most likely meant as part of it.
    void check_comment_in_value(const key_line& entry, const file_line& line)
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
            warn(line, "\"#\" starts a comment, so the value is " +
                           (entry.value.empty() ? "empty"s : "only " + quoted(entry.value)));
        }
    }

    void check_value_ends(const key_line& entry, const file_line& line)
    {
        const std::string value = quoted(entry.value);
        if (entry.value.starts_with('\t')) {
            warn(line, "a tab after \"=\" is not blank: it stays in the value " + value);
        }
        if (line_end(entry.value) == "\r\n") {
            warn(line, "the line ends with a carriage return (a DOS line end): it stays in the value " + value);
        }
        // A comment takes the line terminator with it, and the spaces
        // before it, but nothing else.
        const bool before_comment =
            line_end(entry.value).empty() && inffile::comment_start(line.raw) != std::string_view::npos;
        const std::string where = before_comment ? "before the comment" : "at the end of the line";
        const std::string_view body = without_line_end(entry.value);
        if (!body.empty() && inffile::is_blank(body.back())) {
            warn(line, "spaces at the end of the line stay in the value " + value);
        } else if (body.ends_with('\t')) {
            warn(line, "a tab " + where + " stays in the value " + value);
        } else if (const auto odd = look_alike_ending(body); odd && odd->length > 1) {
            warn(line, odd->name + " " + where + " is not blank: it stays in the value " + value);
        }
    }

    void check_other(const file_line& line)
    {
        if (blank(line.text) || begins_with_byte_order_mark(line)) {
            return;  // blank, a comment, or warned of already
        }
        if (line.text.starts_with(';')) {
            warn(line, "\";\" starts no comment here, only \"#\" does: the library ignores this line only because "
                       "it holds no \"=\"");
            return;
        }
        if (const auto odd = look_alike_at(line.text, 0); odd && inffile::is_header(trim_look_alikes(line.text))) {
            warn(line, "the line begins with " + odd->name + ", which is not blank: it is not read as a header");
            return;
        }
        warn(line, "the line is neither a key line (key = value), a header nor a comment: the library ignores it");
    }

    std::string_view path_;
    layout_walk walk_;
    // Each key of the block the lines are in now, and its last line so far.
    std::map<std::string_view, std::size_t> last_in_block_;
    std::size_t warnings_ = 0;
};

}  // namespace

std::optional<std::size_t> lint_lines(const input& file, std::string_view path)
{
    return linter(path).run(file);
}

}  // namespace inffile_tool
