#include "file_layout.h"

#include "line_rules.h"

namespace inffile_tool {


bool header_line::first_opens(std::string_view name) const
{
    if (section && !name_too_long && !repeats && *section == name) {
        return true;
    }
    for (const std::string_view longer : also_first) {
        if (longer == name) {
            return true;
        }
    }
    return false;
}

layout_walk::kind layout_walk::add(const file_line& line)
{
    if (inffile::is_header(line.text)) {
        header_.line = line.number;
        header_.text = line.text;
        header_.section.reset();
        header_.name_too_long = false;
        header_.repeats.reset();
        header_.also_opens.clear();
        header_.also_first.clear();
        ++headers_;
        std::string_view name;
        if (!inffile::section_ending_from(line.text, 1, name)) {
            return kind::header;
        }
        header_.section = name;
        header_.name_too_long = !inffile::section_can_match(name);
        if (header_.name_too_long) {
            return kind::header;
        }
        if (const auto [first, inserted] = first_header_.try_emplace(name, line.number); !inserted) {
            header_.repeats = first->second;
        }
        for (std::size_t at = name.size() + 2;
             inffile::section_ending_from(line.text, at, name) && inffile::section_can_match(name);
             at = name.size() + 2) {
            header_.also_opens.push_back(name);
            if (first_header_.try_emplace(name, line.number).second) {
                header_.also_first.push_back(name);
            }
        }
        return kind::header;
    }
    std::string_view key;
    if (!inffile::key_of_line(line.text, key)) {
        return kind::other;
    }
    key_.line = line.number;
    key_.key = key;
    inffile::key_value(line.text, key, key_.value);
    return kind::key;
}

bool lookahead::read(line_cursor lines)
{
    struct last_line {
        std::size_t ordinal;
        std::size_t block;
        bool found_in_section_unless_set_again;  // its header opens its section first
    };
    std::map<std::string_view, last_line> last;  // key -> its last line so far
    layout_walk walk;
    file_line line;
    while (lines.next(line)) {
        if (walk.add(line) != layout_walk::kind::key) {
            continue;
        }
        const header_line* header = walk.header();
        const last_line here{flags_.size(), walk.headers(), header && header->first_opens_its_section()};
        if (const auto [earlier, inserted] = last.try_emplace(walk.key().key, here); !inserted) {
            const bool same_block = earlier->second.block == here.block;
            flags_[earlier->second.ordinal] |= again_in_file | (same_block ? again_in_block : 0);
            if (same_block || !earlier->second.found_in_section_unless_set_again) {
                next_setting_.emplace(earlier->second.ordinal, line.number);
            }
            earlier->second = here;
        }
        flags_.push_back(0);
    }
    return !lines.read_failed();
}

std::size_t lookahead::next_setting(std::size_t ordinal) const
{
    const auto next = next_setting_.find(ordinal);
    return next == next_setting_.end() ? 0 : next->second;
}

}  // namespace inffile_tool
