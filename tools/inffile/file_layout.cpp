/*
 * Decides for each key line which lookups would return it, in two passes. The first walks the
 * lines in file order, appends headers and keys, and uses maps from a name to an index to link a
 * repeated header to its first and a key to the next line that sets it again. The second pass
 * turns those links into the found_ answers, which must wait until the last line has been seen.
 * first_header_of then searches the finished layout without going back to the lines.
 */
#include "file_layout.h"

#include <map>

#include "line_rules.h"

namespace inffile_tool {

// The view points into text, so text must outlive it. "name = x" gives "name" and "=x" gives an
// empty key, while "[a]=b" gives none because a header is never a key line.
std::optional<std::string_view> key_of(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (inffile::is_header(text) || equals == std::string_view::npos) {
        return std::nullopt;
    }
    return inffile::before_blanks(text.substr(0, equals));
}

std::optional<std::string_view> section_of(std::string_view text)
{
    const std::size_t close = text.find(']');
    if (!inffile::is_header(text) || close == std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(1, close - 1);
}

file_layout lay_out(const std::vector<file_line>& lines)
{
    file_layout layout;
    // A header's own name holds no "]" and its longer names do, so both kinds share this map
    // without clashing.
    std::map<std::string, std::size_t, std::less<>> first_header;  // section -> index into headers
    std::map<std::string, std::size_t, std::less<>> last_in_block;  // key -> index into keys
    std::map<std::string, std::size_t, std::less<>> last_in_file;

    for (const file_line& line : lines) {
        if (inffile::is_header(line.text)) {
            header_line header{line.number, std::nullopt, false, std::nullopt, {}, {}};
            if (const auto section = section_of(line.text)) {
                header.section = std::string(*section);
                header.name_too_long = !inffile::section_can_match(*section);
                // A name too long to match is kept out of the map, so it neither counts as a first
                // header nor is marked as a repeat.
                if (!header.name_too_long) {
                    const auto [first, inserted] = first_header.try_emplace(*header.section, layout.headers.size());
                    if (!inserted) {
                        header.repeats = layout.headers[first->second].line;
                    }
                    const std::string_view text = line.text;
                    // The search starts just past the first "]". In "[a]b]" the section has size
                    // 1, so it starts at 3, finds the "]" at 4 and takes the 3 bytes "a]b" as the
                    // name.
                    for (std::size_t close = text.find(']', header.section->size() + 2);
                         close != std::string_view::npos; close = text.find(']', close + 1)) {
                        const std::string_view name = text.substr(1, close - 1);
                        if (!inffile::section_can_match(name)) {
                            // Later names are longer still, so none of them could match either.
                            break;
                        }
                        header.also_opens.emplace_back(name);
                        if (first_header.try_emplace(std::string(name), layout.headers.size()).second) {
                            header.also_first.emplace_back(name);
                        }
                    }
                }
            }
            layout.headers.push_back(std::move(header));
            // A header ends the block even when it has no "]", but last_in_file keeps its entries
            // because it spans blocks.
            last_in_block.clear();
            continue;
        }
        const auto key = key_of(line.text);
        if (!key) {
            continue;
        }
        std::string_view value;
        inffile::key_value(line.text, *key, value);

        key_line entry;
        entry.line = line.number;
        if (!layout.headers.empty()) {
            entry.header = layout.headers.size() - 1;
        }
        entry.key = std::string(*key);
        entry.value = std::string(value);
        // Remember this line as the last for its key, and tell the one it
        // takes over from that it is set again here.
        const std::size_t index = layout.keys.size();
        const auto take_over = [&](auto& last, std::optional<std::size_t> key_line::*set_again) {
            const auto [earlier, inserted] = last.try_emplace(entry.key, index);
            if (!inserted) {
                layout.keys[earlier->second].*set_again = line.number;
                earlier->second = index;
            }
        };
        take_over(last_in_block, &key_line::set_again_in_block);
        take_over(last_in_file, &key_line::set_again_in_file);
        layout.keys.push_back(std::move(entry));
    }

    for (key_line& entry : layout.keys) {
        entry.found_without_section = !entry.set_again_in_file;
        if (entry.header) {
            const header_line& header = layout.headers[*entry.header];
            entry.found_in_section = header.section && !header.name_too_long && !header.repeats &&
                                     !entry.set_again_in_block;
            // Repeats is not tested here: after "[a]", a header "[a]b]" repeats a but is the first
            // of a]b, so its keys are missed by a lookup in a and still found in a]b.
            if (!entry.set_again_in_block && !header.also_first.empty()) {
                entry.found_in_longer_section = header.also_first.front();
            }
        }
    }
    return layout;
}

namespace {

bool opens(const header_line& header, std::string_view section)
{
    if (header.section && !header.name_too_long && *header.section == section) {
        return true;
    }
    for (const std::string& name : header.also_opens) {
        if (name == section) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::size_t> first_header_of(const file_layout& layout, std::string_view section)
{
    for (std::size_t index = 0; index < layout.headers.size(); ++index) {
        if (opens(layout.headers[index], section)) {
            return index;
        }
    }
    return std::nullopt;
}

}  // namespace inffile_tool
