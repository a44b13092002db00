// Fuzz target: the tool's listings against the library's own lookups, on
// arbitrary file bytes.  What dump lists (each key line's value and the
// lookups it says return it), what sections lists and what keys lists
// must be what the lookups find, in both directions: nothing listed that a
// lookup does not return, nothing a lookup returns left out.
//
// The lookups asked are built from the file's bytes by code of this file:
// every name a line could give before a "=" or between "[" and a "]", and
// a few bytes of each, so that names the listing leaves out are asked too.
#include <inffile.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "input.h"
#include "listings.h"

namespace {

using inffile_tool::input;
using lookup = std::pair<std::optional<std::string>, std::string>;

// At most this many names of each kind, so that one input stays fast.
constexpr std::size_t names_asked = 12;

void add_name(std::set<std::string>& names, std::string_view name)
{
    if (names.size() < names_asked) {
        names.emplace(name);
    }
}

// Names the file's bytes suggest, taken from its physical lines without
// the library's rules: the text before each "=" and between a "[" and each
// "]" after it, without spaces around it, and their first byte.
void suggest_names(std::string_view file, std::set<std::string>& sections, std::set<std::string>& keys)
{
    add_name(keys, "");
    for (std::size_t start = 0; start < file.size();) {
        std::size_t end = file.find('\n', start);
        end = end == std::string_view::npos ? file.size() : end;
        std::string_view line = file.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            std::string_view key = line.substr(0, equals);
            while (!key.empty() && key.back() == ' ') {
                key.remove_suffix(1);
            }
            add_name(keys, key);
            add_name(keys, key.substr(0, 1));
        }
        if (line.starts_with('[')) {
            for (std::size_t close = line.find(']'); close != std::string_view::npos; close = line.find(']', close + 1)) {
                add_name(sections, line.substr(1, close - 1));
            }
            add_name(sections, line.substr(1, 1));
        }
    }
}

// A name a caller can pass: a C string.
bool is_c_string(std::string_view name)
{
    return name.find('\0') == std::string_view::npos;
}

std::optional<std::string> library_value(const input& file, const lookup& asked)
{
    return file.value(asked.first, asked.second, INF_LINE_SIZE);
}

// What dump says each lookup returns: the value of the one key line it
// lists for it.
std::map<lookup, std::string> listed_answers(const input& file, std::set<std::string>& keys)
{
    std::map<lookup, std::string> answers;
    const auto say = [&](const lookup& asked, std::string_view value) {
        // No lookup is returned by two listed lines.
        FUZZ_CHECK(answers.emplace(asked, std::string(value)).second);
    };
    FUZZ_CHECK(inffile_tool::list_key_lines(file, [&](const inffile_tool::listed_line& listed) {
        const std::string key(listed.entry.key);
        keys.insert(key);
        if (listed.found_without_section()) {
            say({std::nullopt, key}, listed.entry.value);
        }
        if (listed.found_in_section()) {
            say({std::string(*listed.header->section), key}, listed.entry.value);
        }
        for (const std::string_view longer : listed.found_in_longer_sections()) {
            say({std::string(longer), key}, listed.entry.value);
        }
    }));
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<input> file = input::hold("fuzzed.inf", bytes);
    FUZZ_CHECK(file);

    std::set<std::string> keys;
    const std::map<lookup, std::string> answers = listed_answers(*file, keys);
    const auto sections = inffile_tool::list_sections(*file);
    FUZZ_CHECK(sections);

    // Listed, so returned: every value dump says a lookup returns, and a
    // header for every section sections lists.
    for (const auto& [asked, value] : answers) {
        if (is_c_string(asked.second) && (!asked.first || is_c_string(*asked.first))) {
            FUZZ_CHECK(library_value(*file, asked) == value);
        }
    }
    for (const std::string_view section : *sections) {
        if (is_c_string(section)) {
            FUZZ_CHECK(file->has_header(std::string(section)));
        }
    }

    // Returned, so listed: every lookup of the names the bytes suggest
    // finds what dump lists for it, or nothing when it lists nothing.
    std::set<std::string> suggested_sections(sections->begin(), sections->end());
    std::set<std::string> suggested_keys = keys;
    suggest_names(bytes, suggested_sections, suggested_keys);
    std::vector<std::optional<std::string>> scopes = {std::nullopt};
    scopes.insert(scopes.end(), suggested_sections.begin(), suggested_sections.end());
    for (const std::optional<std::string>& section : scopes) {
        if (section && !is_c_string(*section)) {
            continue;
        }
        const auto listed_keys = inffile_tool::list_keys(*file, section, false);
        FUZZ_CHECK(listed_keys);
        if (section) {
            // sections lists a header's own name, never a longer one.
            const bool own_name = section->find(']') == std::string::npos;
            const bool listed = std::find(sections->begin(), sections->end(), *section) != sections->end();
            const bool has_header = file->has_header(*section);
            FUZZ_CHECK(!own_name || listed == has_header);
            FUZZ_CHECK(listed_keys->block_found == has_header);
        }
        for (const std::string& key : suggested_keys) {
            // A key line is listed under its shortest key: a lookup of a
            // longer one that holds "=" or ends in a blank is not listed.
            if (!is_c_string(key) || key.find('=') != std::string::npos || key.ends_with(' ')) {
                continue;
            }
            const lookup asked{section, key};
            const auto found = library_value(*file, asked);
            const auto listed = answers.find(asked);
            FUZZ_CHECK(found == (listed == answers.end() ? std::nullopt : std::optional<std::string>(listed->second)));
            // keys -s SECTION lists exactly the keys its lookups find.
            if (section) {
                const bool in_keys =
                    std::find(listed_keys->keys.begin(), listed_keys->keys.end(), key) != listed_keys->keys.end();
                FUZZ_CHECK(found.has_value() == in_keys);
            }
        }
    }
    // keys --all lists exactly the keys a lookup without a section finds.
    const auto all_keys = inffile_tool::list_keys(*file, std::nullopt, true);
    FUZZ_CHECK(all_keys);
    for (const std::string_view key : all_keys->keys) {
        FUZZ_CHECK(answers.contains({std::nullopt, std::string(key)}));
    }
    std::size_t without_section = 0;
    for (const auto& [asked, value] : answers) {
        without_section += asked.first ? 0 : 1;
    }
    FUZZ_CHECK(without_section == all_keys->keys.size());
    return 0;
}
