// What a normalised line means: the rules every lookup, and every tool that
// must read a file as the lookups do, applies to it.
#pragma once

#include <cstddef>
#include <string_view>

#include "inffile.h"
#include "text_view.h"

namespace inffile {

// Any line whose first character is "[" is a header, with or without "]".
constexpr bool is_header(std::string_view text) noexcept
{
    return !text.empty() && text.front() == '[';
}

// A section name whose header text "[name]" and terminator do not fit in
// INF_HEADER_SIZE bytes is never found: matching on a cut header text would
// find another section whose name merely begins the same way.
constexpr bool section_can_match(std::string_view section) noexcept
{
    return section.size() <= INF_SECTION_MAX;
}

static_assert(INF_SECTION_MAX + 3 == INF_HEADER_SIZE, "\"[\", \"]\" and the terminator");

// A header belongs to a section when it begins with "[" section "]"; what
// follows the "]" is ignored.  Names compare byte for byte, case included.
constexpr bool is_header_of(std::string_view text, std::string_view section) noexcept
{
    return section_can_match(section) && text.size() >= section.size() + 2 && text.front() == '[' &&
           std::string_view(text.data() + 1, section.size()) == section && text[section.size() + 1] == ']';
}

// A key line for key is the key, any spaces, "=" and any spaces; the rest of
// the line is its value.  Only spaces are skipped: with a tab before the
// "=" the line is not a key line for key at all, and a tab after it is part
// of the value.
constexpr bool key_value(std::string_view text, std::string_view key, std::string_view& value) noexcept
{
    if (first_bytes(text, key.size()) != key) {
        return false;
    }
    std::string_view rest = after_spaces(after_bytes(text, key.size()));
    if (rest.empty() || rest.front() != '=') {
        return false;
    }
    rest = after_spaces(after_bytes(rest, 1));
    value = rest;
    return true;
}

}  // namespace inffile
