#include "listings.h"

#include <set>

namespace inffile_tool {

std::optional<std::vector<std::string_view>> list_sections(const input& file)
{
    std::vector<std::string_view> sections;
    layout_walk walk;
    line_cursor lines = file.lines();
    file_line line;
    while (lines.next(line)) {
        if (walk.add(line) != layout_walk::kind::header) {
            continue;
        }
        const header_line& header = walk.last_header();
        // Listed at its first header: the walk knows the sections so far.
        if (header.first_opens_its_section()) {
            sections.push_back(*header.section);
        }
    }
    if (lines.read_failed()) {
        file.read_error();
        return std::nullopt;
    }
    return sections;
}

std::optional<key_list> list_keys(const input& file, const std::optional<std::string>& section, bool all)
{
    key_list list;
    list.block_found = !section;
    std::size_t block = 0;  // the headers before the block; 0: before the first
    std::set<std::string_view> listed;
    layout_walk walk;
    line_cursor lines = file.lines();
    file_line line;
    while (lines.next(line)) {
        const layout_walk::kind kind = walk.add(line);
        if (kind == layout_walk::kind::header && section && !list.block_found &&
            walk.last_header().first_opens(*section)) {
            list.block_found = true;
            block = walk.headers();
        } else if (kind == layout_walk::kind::key && (all || (list.block_found && walk.headers() == block)) &&
                   listed.insert(walk.key().key).second) {
            list.keys.push_back(walk.key().key);
        }
    }
    if (lines.read_failed()) {
        file.read_error();
        return std::nullopt;
    }
    return list;
}

}  // namespace inffile_tool
