#include "edit_plan.h"

#include "commands.h"
#include "line_end.h"
#include "line_rules.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

// The file cut at its newlines, each line with its terminator, a last one
// without a newline as it is: the lines the line reader numbers, whole
// however long they are.
std::vector<std::string> whole_lines(std::string_view content)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t newline = content.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? content.size() : newline + 1;
        lines.emplace_back(content.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string content;
    for (const std::string& line : lines) {
        content += line;
    }
    return content;
}

// The terminator a new line gets: the file's, taken from its first line
// that has one, so a DOS file stays one; a newline in a file without any.
std::string file_line_end(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (line.ends_with('\n')) {
            return std::string(line_end(line));
        }
    }
    return "\n";
}

bool is_key_line(const file_layout& layout, std::size_t number)
{
    for (const key_line& entry : layout.keys) {
        if (entry.line == number) {
            return true;
        }
    }
    return false;
}

// The number of the key line the request's lookup returns.
std::optional<std::size_t> returned_line(const file_layout& layout, const edit_request& request)
{
    const std::optional<std::size_t> block =
        request.section ? first_header_of(layout, *request.section) : std::nullopt;
    if (request.section && !block) {
        return std::nullopt;
    }
    for (const key_line& entry : layout.keys) {
        if (entry.key != request.key) {
            continue;
        }
        if (request.section ? entry.header == block && !entry.set_again_in_block : entry.found_without_section) {
            return entry.line;
        }
    }
    return std::nullopt;
}

edit_refusal too_long(const std::string& key, std::size_t size)
{
    return {exit_trouble, "the line for " + quoted(key) + " would be " + std::to_string(size) +
                              " bytes long: a line holds at most " + std::to_string(inffile::raw_line_max) +
                              " bytes, its newline counted, and the rest of a longer one is skipped"};
}

// Rewrites the key line at number so that its lookup returns value: the
// key, the blanks around "=" and whatever follows the value (a comment, a
// zero byte and the bytes after it, the terminator) stay.  The value is
// found in the whole line, so the tail of a line too long to be read whole
// is replaced with the rest of the old value.
std::variant<edit_plan, edit_refusal> rewrite(std::vector<std::string>& lines, std::size_t number,
                                              const edit_request& request)
{
    std::string& line = lines[number - 1];
    std::string_view value;
    inffile::key_value(inffile::normalise_line(line), request.key, value);
    const std::size_t start = static_cast<std::size_t>(value.data() - line.data());
    const std::string_view end = line_end(value);
    const std::string rewritten =
        line.substr(0, start) + *request.value + std::string(end) + line.substr(start + value.size());
    // A line longer than a line may be is read cut: it still holds the
    // value when the cut falls in the comment after it.
    std::string_view read;
    if (rewritten.size() > inffile::raw_line_max &&
        !(inffile::key_value(inffile::normalise_line(inffile::first_bytes(rewritten, inffile::raw_line_max)),
                             request.key, read) &&
          read == *request.value + std::string(end))) {
        return too_long(request.key, rewritten.size());
    }
    edit_plan plan;
    plan.removed.push_back({number, line});
    plan.added.push_back({number, rewritten});
    plan.key_lines_before = {number};
    plan.key_lines_after = {number};
    plan.expected = *request.value + std::string(end);
    line = rewritten;
    plan.content = joined(lines);
    return plan;
}

// Puts added, whose line key_at is the new key line, before the line at
// index at (after the last line when at is their count).  A file that ends
// without a newline still does: the new lines go before a key line that
// ends it, when before_last_key_line allows (its value would gain a
// terminator otherwise), or after the last line, which gains a terminator,
// the last of them going without one.
std::variant<edit_plan, edit_refusal> insert(std::vector<std::string>& lines, const file_layout& layout,
                                             std::size_t at, std::vector<std::string> added, std::size_t key_at,
                                             bool before_last_key_line, const edit_request& request)
{
    const std::string end = file_line_end(lines);
    edit_plan plan;
    if (at == lines.size() && !lines.empty() && !lines.back().ends_with('\n')) {
        if (before_last_key_line && is_key_line(layout, lines.size())) {
            --at;
        } else {
            plan.removed.push_back({lines.size(), lines.back()});
            lines.back() += end;
            plan.added.push_back({lines.size(), lines.back()});
            added.back().resize(added.back().size() - end.size());
        }
    }
    for (const std::string& line : added) {
        if (line.size() > inffile::raw_line_max) {
            return too_long(request.key, line.size());
        }
    }
    for (std::size_t index = 0; index < added.size(); ++index) {
        plan.added.push_back({at + index + 1, added[index]});
    }
    plan.key_lines_after = {at + key_at + 1};
    plan.expected = *request.value + std::string(line_end(added[key_at]));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    plan.content = joined(lines);
    return plan;
}

std::variant<edit_plan, edit_refusal> set(std::vector<std::string>& lines, const file_layout& layout,
                                          const edit_request& request)
{
    if (const auto returned = returned_line(layout, request)) {
        return rewrite(lines, *returned, request);
    }
    const std::string end = file_line_end(lines);
    const std::string new_line = request.key + " = " + *request.value + end;
    if (!request.section) {
        // Before the first header, where only lookups without a section
        // look; in a file without headers, at its end.
        const std::size_t at = layout.headers.empty() ? lines.size() : layout.headers.front().line - 1;
        return insert(lines, layout, at, {new_line}, 0, true, request);
    }
    const std::optional<std::size_t> block = first_header_of(layout, *request.section);
    if (!block) {
        return insert(lines, layout, lines.size(), {"[" + *request.section + "]" + end, new_line}, 1, false,
                      request);
    }
    // After the block's last key line, so the blank lines and comments
    // that close it stay where they are; right after a header with none.
    std::size_t after = layout.headers[*block].line;
    for (const key_line& entry : layout.keys) {
        if (entry.header == block) {
            after = entry.line;
        }
    }
    return insert(lines, layout, after, {new_line}, 0, true, request);
}

std::variant<edit_plan, edit_refusal> unset(std::vector<std::string>& lines, const file_layout& layout,
                                            const edit_request& request)
{
    const std::optional<std::size_t> block =
        request.section ? first_header_of(layout, *request.section) : std::nullopt;
    if (request.section && !block) {
        return edit_refusal{exit_not_found, ""};
    }
    // Every line the lookup could return: removing only the one it returns
    // would let an earlier one show through.
    edit_plan plan;
    for (const key_line& entry : layout.keys) {
        if (entry.key == request.key && (!request.section || entry.header == block)) {
            plan.removed.push_back({entry.line, lines[entry.line - 1]});
            plan.key_lines_before.push_back(entry.line);
        }
    }
    if (plan.removed.empty()) {
        return edit_refusal{exit_not_found, ""};
    }
    for (auto line = plan.removed.rbegin(); line != plan.removed.rend(); ++line) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line->number - 1));
    }
    plan.content = joined(lines);
    return plan;
}

}  // namespace

std::variant<edit_plan, edit_refusal> plan_edit(std::string_view content, const file_layout& layout,
                                                const edit_request& request)
{
    std::vector<std::string> lines = whole_lines(content);
    return request.value ? set(lines, layout, request) : unset(lines, layout, request);
}

}  // namespace inffile_tool
