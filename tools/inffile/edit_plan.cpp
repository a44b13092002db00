#include "edit_plan.h"

#include "commands.h"
#include "file_layout.h"
#include "line_end.h"
#include "line_rules.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

// What the edit needs of the old file, found in one pass over its lines.
struct file_facts {
    std::string_view content;
    std::string end = "\n";  // the terminator a new line gets: the file's first
    bool end_found = false;
    std::size_t lines = 0;
    std::optional<file_line> last_line;
    bool last_is_key_line = false;
    std::optional<file_line> first_header;
    // The block the request's lookup searches: below the first header that
    // opens its section (found), or the whole file without a section.
    bool block_found = false;
    std::optional<file_line> block_header;
    std::optional<file_line> block_last_key_line;  // the block's last key line
    std::optional<file_line> returned;            // the key line the lookup returns
    std::vector<file_line> for_key;                // every key line for the key in the block
};

std::optional<file_facts> read_facts(const input& file, const edit_request& request)
{
    file_facts facts;
    facts.content = file.bytes();
    facts.block_found = !request.section;
    layout_walk walk;
    std::size_t block = 0;  // the headers before the block's lines; 0: before the first
    line_cursor lines = file.lines();
    file_line line;
    while (lines.next(line)) {
        facts.lines = line.number;
        facts.last_line = line;
        if (!facts.end_found && line.whole.ends_with('\n')) {
            facts.end = line_end(line.whole);
            facts.end_found = true;
        }
        const layout_walk::kind kind = walk.add(line);
        facts.last_is_key_line = kind == layout_walk::kind::key;
        if (kind == layout_walk::kind::header) {
            if (!facts.first_header) {
                facts.first_header = line;
            }
            if (request.section && !facts.block_found && walk.last_header().first_opens(*request.section)) {
                facts.block_found = true;
                facts.block_header = line;
                block = walk.headers();
            }
            continue;
        }
        const bool in_block = facts.block_found && (!request.section || walk.headers() == block);
        if (kind != layout_walk::kind::key || !in_block) {
            continue;
        }
        facts.block_last_key_line = line;
        if (walk.key().key == request.key) {
            facts.returned = line;
            facts.for_key.push_back(line);
        }
    }
    if (lines.read_failed()) {
        file.read_error();
        return std::nullopt;
    }
    return facts;
}

edit_refusal too_long(const std::string& key, std::size_t size)
{
    return {exit_trouble, "the line for " + quoted(key) + " would be " + std::to_string(size) +
                              " bytes long: a line holds at most " + std::to_string(inffile::raw_line_max) +
                              " bytes, its newline counted, and the rest of a longer one is skipped"};
}

// The old content from offset from up to offset to.
std::string_view between(const file_facts& facts, std::size_t from, std::size_t to)
{
    return facts.content.substr(from, to - from);
}

// Rewrites the key line so that its lookup returns value: the key, the
// blanks around "=" and whatever follows the value (a comment, a zero byte
// and the bytes after it, the terminator) stay.  The value is found in the
// whole line, so the tail of a line too long to be read whole is replaced
// with the rest of the old value.
std::variant<edit_plan, edit_refusal> rewrite(const file_facts& facts, const file_line& line,
                                              const edit_request& request)
{
    const std::string_view whole = line.whole;
    std::string_view value;
    inffile::key_value(inffile::normalise_line(whole), request.key, value);
    const auto start = static_cast<std::size_t>(value.data() - whole.data());
    const std::string_view end = line_end(value);
    edit_plan plan;
    const std::string& rewritten = plan.written.emplace_back(std::string(whole.substr(0, start)) + *request.value +
                                                             std::string(end) +
                                                             std::string(whole.substr(start + value.size())));
    // A line longer than a line may be is read cut: it still holds the
    // value when the cut falls in the comment after it.
    std::string_view read;
    if (rewritten.size() > inffile::raw_line_max &&
        !(inffile::key_value(inffile::normalise_line(inffile::first_bytes(rewritten, inffile::raw_line_max)),
                             request.key, read) &&
          read == *request.value + std::string(end))) {
        return too_long(request.key, rewritten.size());
    }
    plan.removed.push_back({line.number, whole});
    plan.added.push_back({line.number, rewritten});
    plan.key_lines_before = {line.number};
    plan.key_lines_after = {line.number};
    plan.expected = *request.value + std::string(end);
    plan.content = {between(facts, 0, line.offset), rewritten,
                    between(facts, line.offset + whole.size(), facts.content.size())};
    return plan;
}

// Puts added, whose line key_at is the new key line, before the line that
// begins at offset at, which is line number (after the last line when at
// is the content's size).  A file that ends without a newline still does:
// the new lines go before a key line that ends it, when
// before_last_key_line allows (its value would gain a terminator
// otherwise), or after the last line, which gains a terminator, the last
// of them going without one.
std::variant<edit_plan, edit_refusal> insert(const file_facts& facts, std::size_t at, std::size_t number,
                                             std::vector<std::string> added, std::size_t key_at,
                                             bool before_last_key_line, const edit_request& request)
{
    edit_plan plan;
    std::string_view last_line_end;  // the terminator the last line gains
    if (at == facts.content.size() && facts.last_line && !facts.last_line->whole.ends_with('\n')) {
        if (before_last_key_line && facts.last_is_key_line) {
            at = facts.last_line->offset;
            --number;
        } else {
            plan.removed.push_back({facts.lines, facts.last_line->whole});
            last_line_end = facts.end;
            added.back().resize(added.back().size() - facts.end.size());
        }
    }
    for (const std::string& line : added) {
        if (line.size() > inffile::raw_line_max) {
            return too_long(request.key, line.size());
        }
    }
    plan.expected = *request.value + std::string(line_end(added[key_at]));
    plan.content = {between(facts, 0, at)};
    if (!last_line_end.empty()) {
        plan.content.push_back(plan.written.emplace_back(last_line_end));
        plan.added.push_back({facts.lines, plan.written.emplace_back(std::string(facts.last_line->whole) +
                                                                     std::string(last_line_end))});
    }
    for (std::size_t index = 0; index < added.size(); ++index) {
        const std::string& line = plan.written.emplace_back(std::move(added[index]));
        plan.added.push_back({number + index, line});
        plan.content.push_back(line);
    }
    plan.content.push_back(between(facts, at, facts.content.size()));
    plan.key_lines_after = {number + key_at};
    return plan;
}

// Where a line begins, and its number; the end of the file after the last.
struct position {
    std::size_t offset;
    std::size_t number;
};

position after(const file_line& line)
{
    return {line.offset + line.whole.size(), line.number + 1};
}

std::variant<edit_plan, edit_refusal> set(const file_facts& facts, const edit_request& request)
{
    if (facts.block_found && facts.returned) {
        return rewrite(facts, *facts.returned, request);
    }
    const std::string new_line = request.key + " = " + *request.value + facts.end;
    const position end_of_file{facts.content.size(), facts.lines + 1};
    if (!request.section) {
        // Before the first header, where only lookups without a section
        // look; in a file without headers, at its end.
        const position at =
            facts.first_header ? position{facts.first_header->offset, facts.first_header->number} : end_of_file;
        return insert(facts, at.offset, at.number, {new_line}, 0, true, request);
    }
    if (!facts.block_found) {
        return insert(facts, end_of_file.offset, end_of_file.number,
                      {"[" + *request.section + "]" + facts.end, new_line}, 1, false, request);
    }
    // After the block's last key line, so the blank lines and comments
    // that close it stay where they are; right after a header with none.
    const position at = after(facts.block_last_key_line ? *facts.block_last_key_line : *facts.block_header);
    return insert(facts, at.offset, at.number, {new_line}, 0, true, request);
}

std::variant<edit_plan, edit_refusal> unset(const file_facts& facts)
{
    // Every line the lookup could return: removing only the one it returns
    // would let an earlier one show through.
    if (!facts.block_found || facts.for_key.empty()) {
        return edit_refusal{exit_not_found, ""};
    }
    edit_plan plan;
    std::size_t from = 0;
    for (const file_line& line : facts.for_key) {
        plan.removed.push_back({line.number, line.whole});
        plan.key_lines_before.push_back(line.number);
        plan.content.push_back(between(facts, from, line.offset));
        from = line.offset + line.whole.size();
    }
    plan.content.push_back(between(facts, from, facts.content.size()));
    return plan;
}

}  // namespace

std::variant<edit_plan, edit_refusal> plan_edit(const input& file, const edit_request& request)
{
    const std::optional<file_facts> facts = read_facts(file, request);
    if (!facts) {
        return edit_refusal{exit_trouble, ""};
    }
    return request.value ? set(*facts, request) : unset(*facts);
}

}  // namespace inffile_tool
