#include "written_line_check.h"

#include <algorithm>
#include <string_view>

#include "line_warnings.h"

namespace inffile_tool {

namespace {

// What a line the edit writes is held against: the old line it rewrites,
// or, for a new one, a plain line of its kind with the same terminator.
std::string baseline(const numbered_line& line, const edit_plan& plan, const edit_request& request)
{
    for (const numbered_line& old : plan.removed) {
        if (old.number == line.number) {
            return std::string(old.bytes);
        }
    }
    const std::string key_line = request.key + " = " + request.value.value_or("");
    if (line.bytes.starts_with(key_line)) {
        return "k = v" + std::string(line.bytes.substr(key_line.size()));
    }
    const std::string header = "[" + request.section.value_or("") + "]";
    if (line.bytes.starts_with(header)) {
        return "[s]" + std::string(line.bytes.substr(header.size()));
    }
    return "";
}

}  // namespace

std::optional<std::string> refuse_written_lines(const edit_plan& plan, const edit_request& request)
{
    for (const numbered_line& line : plan.added) {
        const std::vector<line_warning> before = own_warnings(baseline(line, plan, request), line.number);
        for (const line_warning& warning : own_warnings(line.bytes, line.number)) {
            const bool had = std::any_of(before.begin(), before.end(),
                                         [&](const line_warning& old) { return old.kind == warning.kind; });
            if (!had) {
                return "lint would warn of line " + std::to_string(line.number) + " as the edit writes it: " +
                       warning.message;
            }
        }
    }
    return std::nullopt;
}

}  // namespace inffile_tool
