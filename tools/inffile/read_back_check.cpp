#include "read_back_check.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "file_layout.h"
#include "inffile.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

// What a lookup returns, and the number of the key line it comes from.
struct answer {
    std::string_view value;
    std::size_t line = 0;
};
using answers = std::map<std::string_view, answer>;  // key -> answer

// A block of a file's lines: those below one header, or before the first.
struct block {
    std::optional<std::string_view> header;  // its text; none before the first
    std::size_t header_line = 0;             // its number
    std::vector<std::string_view> first_opened;  // the sections whose lookups search it
    answers last;  // each key's last line in the block
};

// Hands out the blocks of a file in order, and gathers the answers of the
// lookups without a section on the way.
class block_reader {
public:
    explicit block_reader(const input& file) : lines_(file.lines()) {}

    // The next block; false after the last, or after a read error.
    bool next(block& into)
    {
        if (done_) {
            return false;
        }
        into.header.reset();
        into.header_line = 0;
        into.first_opened.clear();
        into.last.clear();
        if (pending_header_) {
            take_header(into);
        }
        while (lines_.next(line_)) {
            switch (walk_.add(line_)) {
            case layout_walk::kind::header: pending_header_ = true; return true;
            case layout_walk::kind::key: {
                const answer found{walk_.key().value, line_.number};
                into.last.insert_or_assign(walk_.key().key, found);
                without_section_.insert_or_assign(walk_.key().key, found);
                break;
            }
            case layout_walk::kind::other: break;
            }
        }
        done_ = true;
        failed_ = lines_.read_failed();
        return true;
    }

    bool failed() const { return failed_; }
    const answers& without_section() const { return without_section_; }

private:
    void take_header(block& into)
    {
        pending_header_ = false;
        const header_line& header = walk_.last_header();
        into.header = header.text;
        into.header_line = header.line;
        if (header.first_opens_its_section()) {
            into.first_opened.push_back(*header.section);
        }
        into.first_opened.insert(into.first_opened.end(), header.also_first.begin(), header.also_first.end());
    }

    line_cursor lines_;
    file_line line_;
    layout_walk walk_;
    answers without_section_;
    bool pending_header_ = false;
    bool done_ = false;
    bool failed_ = false;
};

// A lookup: the section (none: the whole file) and the key.
using lookup = std::pair<std::optional<std::string_view>, std::string_view>;

struct difference {
    lookup asked;
    std::optional<std::string_view> before;
    std::optional<std::string_view> after;
};

// Compares the answers of the lookups in one section, or without one,
// taking note of those that differ but may not.
class comparison {
public:
    explicit comparison(const edit_plan& plan) : plan_(plan) {}

    void compare(std::optional<std::string_view> section, const answers& before, const answers& after)
    {
        for (const auto& [key, found] : before) {
            const auto now = after.find(key);
            compare({section, key}, &found, now == after.end() ? nullptr : &now->second);
        }
        for (const auto& [key, found] : after) {
            if (!before.contains(key)) {
                compare({section, key}, nullptr, &found);
            }
        }
    }

    // The first lookup that answers differently, in the order of section
    // (none first) and key.
    std::optional<difference> first() const
    {
        if (differences_.empty()) {
            return std::nullopt;
        }
        return *std::min_element(differences_.begin(), differences_.end(),
                                 [](const difference& a, const difference& b) { return a.asked < b.asked; });
    }

private:
    static bool among(const std::vector<std::size_t>& lines, std::size_t line)
    {
        return std::binary_search(lines.begin(), lines.end(), line);
    }

    void compare(const lookup& asked, const answer* before, const answer* after)
    {
        if ((before && among(plan_.key_lines_before, before->line)) ||
            (after && among(plan_.key_lines_after, after->line))) {
            return;  // a lookup the edit changes
        }
        const auto value = [](const answer* found) {
            return found ? std::optional<std::string_view>(found->value) : std::nullopt;
        };
        if (value(before) != value(after)) {
            differences_.push_back({asked, value(before), value(after)});
        }
    }

    const edit_plan& plan_;
    std::vector<difference> differences_;
};

// The blocks of the lookups in each section, gathered from the blocks
// after those compared pair by pair.
using blocks_by_section = std::map<std::string_view, answers>;

void gather(const block& found, blocks_by_section& into)
{
    for (const std::string_view section : found.first_opened) {
        into.emplace(section, found.last);
    }
}

void compare_gathered(const blocks_by_section& before, const blocks_by_section& after, comparison& compared)
{
    const answers none;
    for (const auto& [section, found] : before) {
        const auto now = after.find(section);
        compared.compare(section, found, now == after.end() ? none : now->second);
    }
    for (const auto& [section, found] : after) {
        if (!before.contains(section)) {
            compared.compare(section, none, found);
        }
    }
}

// Whether the plan removes the block's header and puts no line in its
// place: a section's removal, whose blocks have no counterpart in the new
// file.
bool removes_header(const edit_plan& plan, const block& found)
{
    const auto by_number = [](const numbered_line& line, std::size_t number) { return line.number < number; };
    const auto removed = std::lower_bound(plan.removed.begin(), plan.removed.end(), found.header_line, by_number);
    const auto added = std::lower_bound(plan.added.begin(), plan.added.end(), found.header_line, by_number);
    return found.header && removed != plan.removed.end() && removed->number == found.header_line &&
           (added == plan.added.end() || added->number != found.header_line);
}

std::string answer_text(const std::optional<std::string_view>& value)
{
    return value ? quoted(*value) : "nothing";
}

std::string named(const lookup& asked)
{
    return "the lookup of " + quoted(asked.second) + (asked.first ? " in " + bracketed(*asked.first) : "");
}

}  // namespace

std::optional<std::string> check_read_back(const input& old_file, const input& new_file, const edit_plan& plan,
                                           const edit_request& request)
{
    const auto found = new_file.value(request.section, request.key, INF_LINE_SIZE);
    if (found != plan.expected) {
        return named({request.section, request.key}) + " would return " +
               answer_text(found ? std::optional<std::string_view>(*found) : std::nullopt) + ", not " +
               answer_text(plan.expected ? std::optional<std::string_view>(*plan.expected) : std::nullopt);
    }
    return check_other_lookups(old_file, new_file, plan);
}

std::optional<std::string> check_other_lookups(const input& old_file, const input& new_file, const edit_plan& plan)
{
    comparison compared(plan);
    block_reader old_blocks(old_file);
    block_reader new_blocks(new_file);
    block before;
    block after;
    bool old_more = old_blocks.next(before);
    bool new_more = new_blocks.next(after);
    // Headers that agree so far open the same sections first.  A block
    // whose header the plan removes is one of a section removed whole: its
    // lookups find nothing now, and the blocks after it pair up again.
    const answers none;
    for (;;) {
        if (old_more && new_more && before.header == after.header) {
            for (const std::string_view section : before.first_opened) {
                compared.compare(section, before.last, after.last);
            }
            old_more = old_blocks.next(before);
            new_more = new_blocks.next(after);
        } else if (old_more && removes_header(plan, before)) {
            for (const std::string_view section : before.first_opened) {
                compared.compare(section, before.last, none);
            }
            old_more = old_blocks.next(before);
        } else {
            break;
        }
    }
    blocks_by_section old_rest;
    blocks_by_section new_rest;
    for (; old_more; old_more = old_blocks.next(before)) {
        gather(before, old_rest);
    }
    for (; new_more; new_more = new_blocks.next(after)) {
        gather(after, new_rest);
    }
    if (old_blocks.failed() || new_blocks.failed()) {
        (old_blocks.failed() ? old_file : new_file).read_error();
        return std::string();
    }
    compare_gathered(old_rest, new_rest, compared);
    compared.compare(std::nullopt, old_blocks.without_section(), new_blocks.without_section());
    if (const auto wrong = compared.first()) {
        return named(wrong->asked) + " would return " + answer_text(wrong->after) + " instead of " +
               answer_text(wrong->before);
    }
    return std::nullopt;
}

}  // namespace inffile_tool
