#include "edit_sequence.h"

#include <algorithm>
#include <variant>

#include "commands.h"
#include "edit_plan.h"
#include "edit_refusals.h"
#include "output.h"
#include "quoting.h"
#include "read_back_check.h"
#include "section_removal.h"
#include "written_line_check.h"

namespace inffile_tool {

namespace {

// The n-th number, counted from 1, that no line of taken (in order of
// number) has.
template <class Lines>
std::size_t nth_free(std::size_t n, const Lines& taken)
{
    for (const auto& line : taken) {
        if (line.number > n) {
            break;
        }
        ++n;
    }
    return n;
}

template <class Lines>
std::size_t count_before(std::size_t number, const Lines& lines)
{
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.number < number; }));
}

// Puts line among lines, in order of number.  The lists are a few lines
// long: a sort would cost more code than it saves time.
void insert_by_number(std::vector<changed_line>& lines, changed_line line)
{
    auto at = lines.end();
    while (at != lines.begin() && (at - 1)->number > line.number) {
        --at;
    }
    lines.insert(at, std::move(line));
}

// Takes one step's plan into the lines changed so far.  The lines that no
// step changed keep their order: the k-th of them in one content is the
// k-th in the next, which gives each line's number in the old file and in
// the new one.
void take_step(const edit_plan& step, planned_changes& into)
{
    // The old numbers of the lines the step removes, found before any list
    // changes, as the numbers of both lists are those before the step.
    std::vector<changed_line> removed;
    for (const numbered_line& line : step.removed) {
        const std::size_t unchanged = line.number - count_before(line.number, into.added);
        removed.push_back({nth_free(unchanged, into.removed), std::string(line.bytes)});
    }
    std::vector<changed_line> added;
    for (changed_line& line : into.added) {
        const bool gone = std::any_of(step.removed.begin(), step.removed.end(),
                                      [&](const numbered_line& old) { return old.number == line.number; });
        if (gone) {
            continue;  // a line an earlier step added: it never was in the old file
        }
        const std::size_t kept = line.number - count_before(line.number, step.removed);
        added.push_back({nth_free(kept, step.added), std::move(line.bytes)});
    }
    for (std::size_t index = 0; index < step.removed.size(); ++index) {
        const std::size_t number = step.removed[index].number;
        const bool earlier = std::any_of(into.added.begin(), into.added.end(),
                                         [&](const changed_line& line) { return line.number == number; });
        if (!earlier) {
            insert_by_number(into.removed, std::move(removed[index]));
        }
    }
    for (const numbered_line& line : step.added) {
        insert_by_number(added, {line.number, std::string(line.bytes)});
    }
    into.added = std::move(added);
}

int refused(const std::string& reason)
{
    print_error("refused: " + reason);
    return exit_trouble;
}

// The change as a refusal names it among several: "KEY" "VALUE", or
// "KEY" for unset.
std::string pair_named(const key_change& change)
{
    return quoted(change.key) + (change.value ? " " + quoted(*change.value) : "") + ": ";
}

// Whether the pieces are content, byte for byte.
bool same_bytes(std::span<const std::string_view> pieces, std::string_view content)
{
    std::size_t at = 0;
    for (const std::string_view piece : pieces) {
        if (content.substr(at, piece.size()) != piece) {
            return false;
        }
        at += piece.size();
    }
    return at == content.size();
}

// The refusal of an edit whose new content reads back wrong, as named
// says; exit_trouble without a word after a read error, said already.
int read_back_wrong(const std::string& named, const std::string& wrong, const std::string& name)
{
    if (wrong.empty()) {
        return exit_trouble;
    }
    return refused(named + "read back, the new content is wrong: " + wrong + "; '" + name + "' is unchanged");
}

struct step_result {
    int status = exit_found;
    std::optional<input> content;  // the content after the step; none when it changes nothing
};

// One change, planned on current and checked against it.
step_result take_change(const input& current, const edit_request& request, const std::string& named, bool last,
                        content_sink& sink, planned_changes& changed)
{
    const auto planned = plan_edit(current, request);
    if (const auto* refusal = std::get_if<edit_refusal>(&planned)) {
        return {refusal->message.empty() ? refusal->status : refused(named + refusal->message), std::nullopt};
    }
    const edit_plan& plan = std::get<edit_plan>(planned);
    if (same_bytes(plan.content, current.bytes())) {
        return {exit_found, std::nullopt};
    }
    if (const auto reason = refuse_written_lines(plan, request)) {
        return {refused(named + *reason), std::nullopt};
    }
    std::optional<input> next = sink.hold(plan.content, last);
    if (!next) {
        return {exit_trouble, std::nullopt};
    }
    if (const auto wrong = check_read_back(current, *next, plan, request)) {
        return {read_back_wrong(named, *wrong, current.name()), std::nullopt};
    }
    take_step(plan, changed);
    return {exit_found, std::move(next)};
}

planned_changes remove_section(const input& old_file, const std::string& section, content_sink& sink)
{
    planned_changes changed;
    const auto planned = plan_section_removal(old_file, section);
    if (const auto* refusal = std::get_if<edit_refusal>(&planned)) {
        changed.status = refusal->status;
        return changed;
    }
    const edit_plan& plan = std::get<edit_plan>(planned);
    std::optional<input> next = sink.hold(plan.content, true);
    if (!next) {
        changed.status = exit_trouble;
        return changed;
    }
    if (next->has_header(section)) {
        changed.status = read_back_wrong("", "it still holds a header of " + bracketed(section), old_file.name());
        return changed;
    }
    if (const auto wrong = check_other_lookups(old_file, *next, plan)) {
        changed.status = read_back_wrong("", *wrong, old_file.name());
        return changed;
    }
    take_step(plan, changed);
    changed.content.emplace(std::move(*next));
    return changed;
}

}  // namespace

std::optional<std::string> refuse_request(const edit_changes& request)
{
    const auto named = [&](const key_change& change, const std::string& reason) {
        return (request.changes.size() > 1 ? pair_named(change) : "") + reason;
    };
    for (const key_change& change : request.changes) {
        if (const auto reason = refuse_key(change.key)) {
            return named(change, *reason);
        }
    }
    if (request.section) {
        if (auto reason = refuse_section(*request.section)) {
            return reason;
        }
    }
    for (const key_change& change : request.changes) {
        if (const auto reason = change.value ? refuse_value(*change.value) : std::nullopt) {
            return named(change, *reason);
        }
    }
    return std::nullopt;
}

planned_changes plan_changes(input old_file, const edit_changes& request, content_sink& sink)
{
    if (request.whole_section) {
        return remove_section(old_file, request.section.value_or(""), sink);
    }
    const std::string name = old_file.name();
    // The content before the first change, let go once a change is made:
    // each change needs only the content the one before it left.
    std::optional<input> old(std::move(old_file));
    planned_changes changed;
    bool any_found = false;
    bool in_sink = false;  // the content is the one the sink holds as the last
    for (std::size_t index = 0; index < request.changes.size(); ++index) {
        const key_change& change = request.changes[index];
        const input& current = changed.content ? *changed.content : *old;
        const std::string named = request.changes.size() > 1 ? pair_named(change) : "";
        const bool last = index + 1 == request.changes.size();
        const edit_request one{request.section, change.key, change.value};
        step_result step = take_change(current, one, named, last, sink, changed);
        if (step.status == exit_not_found) {
            continue;  // nothing to remove for this key
        }
        if (step.status != exit_found) {
            return {step.status, std::nullopt, {}, {}};
        }
        any_found = true;
        if (step.content) {
            // The step's views into the content before it are not needed
            // any more: take_step copied the lines it shows.
            changed.content.reset();
            changed.content.emplace(std::move(*step.content));
            old.reset();
            in_sink = last;
        }
    }
    if (changed.content && !in_sink) {
        // The last changes changed nothing: the content the ones before
        // them left is the one to write, and must read back as it is.
        const std::string_view bytes = changed.content->bytes();
        std::optional<input> written = sink.hold({&bytes, 1}, true);
        if (!written) {
            return {exit_trouble, std::nullopt, {}, {}};
        }
        if (written->bytes() != bytes) {
            return {refused("read back, the new file does not hold what was written; '" + name + "' is unchanged"),
                    std::nullopt, {}, {}};
        }
        changed.content.reset();
        changed.content.emplace(std::move(*written));
    }
    changed.status = any_found ? exit_found : exit_not_found;
    return changed;
}

}  // namespace inffile_tool
