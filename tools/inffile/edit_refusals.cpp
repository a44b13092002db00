#include "edit_refusals.h"

#include "inffile.h"
#include "line_rules.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

// What names and values share: the bytes that end a line's text.  what is
// "the key", "the section name" or "the value"; after_comment says what a
// comment does to it.
std::optional<std::string> refuse_text(std::string_view text, const std::string& what,
                                       const std::string& after_comment)
{
    if (inffile::holds(text, '\n')) {
        return what + " holds a newline, which ends a line: the rest would be a line of its own";
    }
    if (inffile::holds(text, '#')) {
        return what + " holds \"#\", which starts a comment that runs to the end of the line: " + after_comment;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> refuse_key(std::string_view key)
{
    if (key.empty()) {
        return std::string("the key is empty: its line would begin with \"=\", a line that lint warns of and "
                           "that other INI readers skip");
    }
    if (auto refusal = refuse_text(key, "the key", "no lookup would find the line")) {
        return refusal;
    }
    if (inffile::is_header(key)) {
        return std::string("the key begins with \"[\": any line whose text begins with \"[\" is a header, never a "
                           "key line");
    }
    // The key that the line the tool writes would be read as.
    std::string_view read;
    const std::string line = std::string(key) + " = ";
    inffile::key_of_line(line, read);
    if (read.size() < inffile::before_blanks(key).size()) {
        return "the key holds \"=\": a key line's key ends at its first \"=\", so the line would also be one for " +
               quoted(read);
    }
    if (inffile::is_blank(key.front())) {
        return "the key begins with a space: the spaces before a line's text are skipped, so the line would be one "
               "for " +
               quoted(inffile::after_blanks(key));
    }
    if (inffile::is_blank(key.back())) {
        return "the key ends with a space: the spaces between a key and \"=\" are skipped, so the line would be one "
               "for " +
               quoted(read);
    }
    return std::nullopt;
}

std::optional<std::string> refuse_section(std::string_view section)
{
    if (!inffile::section_can_match(section)) {
        if (section.size() > INF_SECTION_MAX) {
            return "the section name is " + std::to_string(section.size()) +
                   " bytes long: no lookup finds a section whose name is longer than " +
                   std::to_string(INF_SECTION_MAX) + " bytes, as its header would not fit the " +
                   std::to_string(INF_HEADER_SIZE) + "-byte buffer a lookup compares it in";
        }
        return refuse_text(section, "the section name", "its header would open no section");
    }
    // The section that the header the tool writes would open first.
    const std::string header = "[" + std::string(section) + "]";
    std::string_view opened;
    inffile::section_ending_from(header, 1, opened);
    if (opened.size() < section.size()) {
        return "the section name holds \"]\": a header belongs to every section whose name and \"]\" begin it, so " +
               bracketed(section) + " would be a header of " + bracketed(opened) + " as well";
    }
    if (!section.empty() && (inffile::is_blank(section.front()) || inffile::is_blank(section.back()))) {
        return "the section name " + std::string(inffile::is_blank(section.front()) ? "begins" : "ends") +
               " with a space: the blanks inside a header's brackets are part of the name, so " +
               bracketed(section) + " would not be a header of the section anyone reading it sees (lint warns of "
               "it)";
    }
    return std::nullopt;
}

std::optional<std::string> refuse_value(std::string_view value)
{
    if (auto refusal = refuse_text(value, "the value",
                                   "a lookup would return only " +
                                       quoted(inffile::first_bytes(value, inffile::comment_start(value))))) {
        return refusal;
    }
    if (!value.empty() && inffile::is_blank(value.front())) {
        return "the value begins with a space: the spaces after \"=\" are skipped, so a lookup would return " +
               quoted(inffile::after_blanks(value));
    }
    if (!value.empty() && inffile::is_blank(value.back())) {
        return std::string("the value ends with a space: the spaces that end a line's text are dropped before a "
                           "comment and on a last line without a newline, so it would read back without them "
                           "there");
    }
    return std::nullopt;
}

}  // namespace inffile_tool
