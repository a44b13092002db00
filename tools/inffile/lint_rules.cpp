#include "lint_rules.h"

#include <map>
#include <optional>
#include <string_view>

#include "file_layout.h"
#include "inffile.h"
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

std::optional<look_alike> look_alike_at(std::string_view text, std::size_t at)
{
    if (at >= text.size()) {
        return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byte) {
    case '\t': return look_alike{1, "a tab"};
    case '\r': return look_alike{1, "a carriage return"};
    case '\v': return look_alike{1, "a vertical tab"};
    case '\f': return look_alike{1, "a form feed"};
    default: break;
    }
    if (text.substr(at).starts_with("\xC2\xA0")) {
        return look_alike{2, "a non-breaking space"};
    }
    if (byte < 0x20 || byte == 0x7F) {
        return look_alike{1, "the control character " + escaped(text.substr(at, 1))};
    }
    return std::nullopt;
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
        if (text.starts_with(' ')) {
            text.remove_prefix(1);
        } else if (const auto odd = look_alike_at(text, 0)) {
            text.remove_prefix(odd->length);
        } else {
            break;
        }
    }
    for (;;) {
        if (text.ends_with(' ')) {
            text.remove_suffix(1);
        } else if (text.ends_with("\xC2\xA0")) {
            text.remove_suffix(2);
        } else if (look_alike_at(text, text.size() - 1)) {
            text.remove_suffix(1);
        } else {
            return text;
        }
    }
}

std::string_view without_line_end(std::string_view text)
{
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool blank(std::string_view text)
{
    return trim_look_alikes(text).empty();
}

std::string section_name(const header_line& header)
{
    return bracketed(*header.section);
}

std::string sections_listed(const std::vector<std::string>& names, std::string_view separator)
{
    std::string listed;
    for (const std::string& name : names) {
        if (!listed.empty()) {
            listed += separator;
        }
        listed += bracketed(name);
    }
    return listed;
}

class linter {
public:
    explicit linter(const std::vector<file_line>& lines) : lines_(lines), layout_(lay_out(lines)) {}

    std::vector<warning> run()
    {
        for (const key_line& entry : layout_.keys) {
            if (entry.set_again_in_block) {
                set_before_.emplace(*entry.set_again_in_block, entry.line);
            }
        }
        std::size_t next_header = 0;
        std::size_t next_key = 0;
        for (const file_line& line : lines_) {
            check_bytes(line);
            if (next_header < layout_.headers.size() && layout_.headers[next_header].line == line.number) {
                check_header(layout_.headers[next_header++], line);
            } else if (next_key < layout_.keys.size() && layout_.keys[next_key].line == line.number) {
                check_key(layout_.keys[next_key++], line);
            } else {
                check_other(line);
            }
        }
        return std::move(warnings_);
    }

private:
    void warn(const file_line& line, std::string message) { warnings_.push_back({line.number, std::move(message)}); }

    void check_bytes(const file_line& line)
    {
        if (line.cut) {
            warn(line, "the line is longer than " + std::to_string(INF_LINE_SIZE - 1) +
                           " bytes: the library reads its first " + std::to_string(INF_LINE_SIZE - 1) +
                           " bytes and skips the rest");
        }
        if (line.raw.find('\0') != std::string::npos) {
            warn(line, "the line holds a zero byte: the library ignores the rest of the line after it");
        }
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
        if (line.number == lines_.size()) {
            warn(line, header.section ? "the file ends with this header: section " + section_name(header) +
                                            " holds no keys"
                                      : "the file ends with this header: it holds no keys"s);
        }
    }

    void check_key(const key_line& entry, const file_line& line)
    {
        const std::string key = quoted(entry.key);
        if (!entry.header) {
            warn(line, "a key line before the first header: only a lookup without a section finds " + key);
        }
        if (const auto before = set_before_.find(line.number); before != set_before_.end()) {
            const header_line* header = entry.header ? &layout_.headers[*entry.header] : nullptr;
            const std::string where = !header                ? " before the first header"
                                      : header->section ? " in " + section_name(*header)
                                                        : ""s;
            warn(line, key + " is set again" + where + " (also at line " + std::to_string(before->second) +
                           "): a lookup returns only the last one");
        }
        if (const auto odd = first_look_alike(entry.key)) {
            const std::string_view meant = trim_look_alikes(entry.key);
            const std::string missed =
                meant != entry.key ? " and a lookup for " + quoted(meant) + " does not find this line" : ""s;
            warn(line, "the key " + key + " holds " + odd->name +
                           ": only spaces are blank, so it is part of the key" + missed);
        }
        check_comment_in_value(entry, line);
        check_value_ends(entry, line);
    }

    // A "#" always starts a comment.  After a space it is plainly one; glued
    // to the value's text ("http://host/#top"), or opening a value of its
    // own ("colour = #ff0000"), it was most likely meant as part of it.
    void check_comment_in_value(const key_line& entry, const file_line& line)
    {
        const std::string_view raw = std::string_view(line.raw).substr(0, line.raw.find('\0'));
        const std::size_t hash = raw.find('#');
        if (hash == std::string_view::npos) {
            return;
        }
        const std::string_view after = raw.substr(hash + 1);
        const bool in_value = entry.value.empty() ? !after.empty() && !blank(after.substr(0, 1))
                                                  : raw[hash - 1] != ' ';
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
        std::string_view body = without_line_end(entry.value);
        if (body.ends_with('\r')) {
            warn(line, "the line ends with a carriage return (a DOS line end): it stays in the value " + value);
            body.remove_suffix(1);
        }
        if (body.ends_with(' ')) {
            warn(line, "spaces at the end of the line stay in the value " + value);
        } else if (body.ends_with('\t')) {
            warn(line, "a tab at the end of the line stays in the value " + value);
        }
    }

    void check_other(const file_line& line)
    {
        if (blank(line.text)) {
            return;  // blank, or a comment
        }
        if (const auto odd = look_alike_at(line.text, 0); odd && trim_look_alikes(line.text).starts_with('[')) {
            warn(line, "the line begins with " + odd->name + ", which is not blank: it is not read as a header");
            return;
        }
        warn(line, "the line is neither a key line (key = value), a header nor a comment: the library ignores it");
    }

    const std::vector<file_line>& lines_;
    const file_layout layout_;
    std::map<std::size_t, std::size_t> set_before_;  // a line that sets its key again -> the line before it
    std::vector<warning> warnings_;
};

}  // namespace

std::vector<warning> lint_lines(const std::vector<file_line>& lines)
{
    return linter(lines).run();
}

}  // namespace inffile_tool
