#include "section_removal.h"

#include "commands.h"
#include "file_layout.h"
#include "line_rules.h"

namespace inffile_tool {

std::variant<edit_plan, edit_refusal> plan_section_removal(const input& file, std::string_view section)
{
    const std::string_view content = file.bytes();
    edit_plan plan;
    layout_walk walk;
    bool removing = false;
    std::size_t kept_from = 0;  // where the lines kept since the last removed one begin
    line_cursor lines = file.lines();
    file_line line;
    while (lines.next(line)) {
        const layout_walk::kind kind = walk.add(line);
        if (kind == layout_walk::kind::header) {
            const bool of_section = inffile::is_header_of(line.text, section);
            if (of_section && !removing) {
                plan.content.push_back(content.substr(kept_from, line.offset - kept_from));
            }
            if (!of_section && removing) {
                kept_from = line.offset;
            }
            removing = of_section;
        }
        if (!removing) {
            continue;
        }
        plan.removed.push_back({line.number, line.whole});
        if (kind == layout_walk::kind::key) {
            plan.key_lines_before.push_back(line.number);
        }
    }
    if (lines.read_failed()) {
        file.read_error();
        return edit_refusal{exit_trouble, ""};
    }
    if (plan.removed.empty()) {
        return edit_refusal{exit_not_found, ""};
    }
    if (!removing) {
        plan.content.push_back(content.substr(kept_from));
    }
    return plan;
}

}  // namespace inffile_tool
