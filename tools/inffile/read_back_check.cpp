#include "read_back_check.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "inffile.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

// A lookup: the section (none: the whole file) and the key.
using lookup = std::pair<std::optional<std::string>, std::string>;

// Every lookup that finds a key line of layout.
void add_listed(const file_layout& layout, std::set<lookup>& lookups)
{
    for (const key_line& entry : layout.keys) {
        lookups.insert({std::nullopt, entry.key});
        if (!entry.header) {
            continue;
        }
        const header_line& header = layout.headers[*entry.header];
        if (header.section && !header.name_too_long) {
            lookups.insert({*header.section, entry.key});
        }
        for (const std::string& name : header.also_opens) {
            lookups.insert({name, entry.key});
        }
    }
}

// The lookups that return one of the key lines numbered in lines.
std::set<lookup> returning(const file_layout& layout, const std::vector<std::size_t>& lines)
{
    std::set<lookup> lookups;
    for (const key_line& entry : layout.keys) {
        if (std::find(lines.begin(), lines.end(), entry.line) == lines.end()) {
            continue;
        }
        if (entry.found_without_section) {
            lookups.insert({std::nullopt, entry.key});
        }
        if (!entry.header || entry.set_again_in_block) {
            continue;
        }
        const header_line& header = layout.headers[*entry.header];
        if (header.section && !header.name_too_long && !header.repeats) {
            lookups.insert({*header.section, entry.key});
        }
        for (const std::string& name : header.also_first) {
            lookups.insert({name, entry.key});
        }
    }
    return lookups;
}

std::string answer(const std::optional<std::string>& value)
{
    return value ? quoted(*value) : "nothing";
}

std::string named(const lookup& asked)
{
    return "the lookup of " + quoted(asked.second) + (asked.first ? " in " + bracketed(*asked.first) : "");
}

}  // namespace

std::optional<std::string> check_read_back(const input& old_file, const file_layout& old_layout,
                                           const input& new_file, const file_layout& new_layout,
                                           const edit_plan& plan, const edit_request& request)
{
    const lookup requested{request.section, request.key};
    const auto found = new_file.value(request.section, request.key, INF_LINE_SIZE);
    if (found != plan.expected) {
        return named(requested) + " would return " + answer(found) + ", not " + answer(plan.expected);
    }
    std::set<lookup> may_change = returning(old_layout, plan.key_lines_before);
    may_change.merge(returning(new_layout, plan.key_lines_after));
    std::set<lookup> listed;
    add_listed(old_layout, listed);
    add_listed(new_layout, listed);
    for (const lookup& asked : listed) {
        if (may_change.contains(asked)) {
            continue;
        }
        const auto before = old_file.value(asked.first, asked.second, INF_LINE_SIZE);
        const auto after = new_file.value(asked.first, asked.second, INF_LINE_SIZE);
        if (before != after) {
            return named(asked) + " would return " + answer(after) + " instead of " + answer(before);
        }
    }
    return std::nullopt;
}

}  // namespace inffile_tool
