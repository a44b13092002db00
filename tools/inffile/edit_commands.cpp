// set and unset: the one edit of a file that cannot go wrong.  The change
// is worked out from how the lookups read the file, checked by reading the
// new content back through the same scan, and written so that a crash at
// any moment leaves the old file or the new one, never a part of either.
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "commands.h"
#include "dry_run_checks.h"
#include "edit_sequence.h"
#include "edited_file.h"
#include "input.h"
#include "lock_wait.h"
#include "output.h"

namespace inffile_tool {

namespace {

constexpr known_option wait_option{"wait", 'w', true};
constexpr known_option set_options[] = {file_option, section_option, wait_option, {"dry-run", dry_run_option, false}};
constexpr known_option unset_options[] = {file_option, section_option, wait_option, {"dry-run", dry_run_option, false},
                                          {"whole-section", whole_section_option, false}};

const char* const edit_option_help =
    "  -f, --file=FILE        edit FILE instead of the platform file\n"
    "                         " INF_PLATFORM_FILE "\n"
    "  -s, --section=SECTION  the lookup in SECTION; without it the lookup\n"
    "                         without a section, which searches the whole file\n"
    "  -w, --wait=SECONDS     wait at most SECONDS (5, 0.5) for another editor's\n"
    "                         lock, then fail; without it, wait as long as it takes\n"
    "      --dry-run          print the lines that would be removed (-) and added\n"
    "                         (+), each with its line number, and write nothing;\n"
    "                         fail as the edit would, also for a folder or file\n"
    "                         system that the new file cannot be made in\n";

const char* const edit_safety_help =
    "All changes are made in one read, check and replace of the file, under its\n"
    "lock: all of them or none.  The file is checked by reading the new content\n"
    "back through libinffile's own scan: any other lookup that would answer\n"
    "differently refuses the edit.  The new file is written beside the old one\n"
    "with its mode and owner, flushed to the disk and renamed over it, so the\n"
    "file is never missing or partial; a symbolic link is followed and stays.\n"
    "Other edits wait on a lock (flock) of the file, which the system releases\n"
    "when the editor ends, however it ends; -w bounds the wait, for an editor\n"
    "that is stopped while it holds the lock.\n"
    "\n"
    "Refused, with exit status 2 and nothing written: a key, section name or value\n"
    "that no line holds so that it reads back exactly (a newline or \"#\" in any\n"
    "of them, a space at either end, a key that is empty, begins with \"[\" or\n"
    "holds \"=\", a section name over 125 bytes or holding \"]\", a line over 255\n"
    "bytes); a file with more than one hard link; an edit that would change\n"
    "another lookup.\n"
    "\n"
    "-f and -s may also be given before the command.\n";

void print_set_help()
{
    print(std::string("Usage: inffile set [-f FILE] [-s SECTION] [-w SECONDS] [--dry-run] KEY VALUE [KEY VALUE]...\n"
                      "Edit the file so that a lookup of each KEY returns exactly its VALUE, followed\n"
                      "by the line's terminator where the line keeps one.  The line the lookup\n"
                      "returns now is rewritten, keeping its key, the spaces around \"=\" and a\n"
                      "comment after the value.  Without one, \"KEY = VALUE\" is added: after the\n"
                      "last key line of the first block of SECTION, or right after its header; a\n"
                      "section without a header gets one at the end of the file; without -s,\n"
                      "before the first header.  Several pairs are placed one after another, in\n"
                      "the order given; a KEY given twice is a usage error.  Every other byte\n"
                      "stays as it was, line terminators (LF or CRLF) and a missing final newline\n"
                      "included.  A file that does not exist is created; a value the key has\n"
                      "already is not written again.  No line is written that lint would warn of\n"
                      "for its own bytes (a key beginning with \";\", a tab or a no-break space in\n"
                      "a key or ending a value, a value ending in a carriage return, ...): the\n"
                      "edit is refused with lint's words.\n"
                      "\n") +
          edit_option_help + help_option_help + "\n" + edit_safety_help +
          "\n"
          "Exit status: 0 each KEY has its VALUE (with --dry-run: would have), 2 a usage\n"
          "error, a refused edit, a lock not got in time, or a file that cannot be read\n"
          "or written.\n");
}

void print_unset_help()
{
    print(std::string("Usage: inffile unset [-f FILE] [-s SECTION] [-w SECONDS] [--dry-run] {KEY... | --whole-section}\n"
                      "Remove every key line for each KEY that a lookup of KEY could return: in the\n"
                      "first block of SECTION, or without -s anywhere in the file, so that the\n"
                      "lookup finds nothing afterwards.  With --whole-section, remove every header\n"
                      "of SECTION and every line of the blocks they open, so that no lookup in\n"
                      "SECTION finds anything and has-section SECTION fails.  Every other byte\n"
                      "stays as it was.\n"
                      "\n") +
          edit_option_help +
          "      --whole-section    remove the section that -s names, not keys\n" + help_option_help + "\n" +
          edit_safety_help +
          "\n"
          "Exit status: 0 removed (with --dry-run: would be), 1 nothing to remove: no\n"
          "line of any KEY, or no header of the section (the file is not written), 2 a\n"
          "usage error, a refused edit, a lock not got in time, or a file that cannot\n"
          "be read or written.\n");
}

const command_spec set_command{"set", set_options, print_set_help, operands::pairs, "KEY", "VALUE"};
// With --whole-section unset takes no KEY: changes_asked counts them.
const command_spec unset_command{"unset", unset_options, print_unset_help, operands::any, "KEY"};

// How often set starts again when another editor creates the file it was
// about to create: after that the file exists, and the lock orders them.
constexpr int create_attempts = 3;

void print_lines(char sign, const std::vector<changed_line>& lines)
{
    for (const changed_line& line : lines) {
        print(std::string(1, sign) + std::to_string(line.number) + ": ");
        print(line.bytes);
        if (!line.bytes.ends_with('\n')) {
            print("\n\\ No newline at end of file\n");
        }
    }
}

// done means that status is final, for success and failure alike; start_again means that the
// caller must not use it.
enum class attempt_result { done, start_again };

// Where the new content goes: each change's but the last in memory; the
// last one's into the edit's new file beside the old one, so that it is
// read back from the very pages written, or, for a dry run, in memory once
// the folder is found to let the edit make that file.
class new_content final : public content_sink {
public:
    new_content(const edited_file& file, bool dry_run) : file_(file), dry_run_(dry_run) {}

    std::optional<input> hold(std::span<const std::string_view> pieces, bool last) override
    {
        if (!last || dry_run_) {
            if (last && !new_file_can_be_made(file_)) {
                return std::nullopt;
            }
            return input::hold(file_.name(), pieces);
        }
        // Only one content is the last: the sink is asked for it once.
        std::optional<edited_file::new_file> written = file_.write_new(pieces);
        if (!written) {
            return std::nullopt;
        }
        written_.emplace(std::move(*written));
        return input::map(file_.name(), written_->descriptor());
    }

    // The new file, once the last change's content is in it.
    std::optional<edited_file::new_file>& written() { return written_; }

private:
    const edited_file& file_;
    bool dry_run_;
    std::optional<edited_file::new_file> written_;
};

// One edit of the file: read under the lock, plan each change and check
// what it reads back, then print or put the new file in place.
attempt_result edit_once(const std::string& name, const edit_changes& request, bool dry_run, const lock_wait& wait,
                         int& status)
{
    status = exit_trouble;
    const auto file = edited_file::open(name, wait);
    if (!file) {
        return attempt_result::done;
    }
    auto old_file = file->exists() ? input::read(name, file->descriptor()) : input::hold(name, "");
    if (!old_file) {
        return attempt_result::done;
    }
    new_content sink(*file, dry_run);
    const planned_changes planned = plan_changes(std::move(*old_file), request, sink);
    if (planned.status != exit_found || !planned.content) {
        status = planned.status;
        return attempt_result::done;
    }
    if (dry_run) {
        print_lines('-', planned.removed);
        print_lines('+', planned.added);
        status = exit_found;
        return attempt_result::done;
    }
    switch (file->put_in_place(std::move(*sink.written()))) {
    case edited_file::outcome::replaced: status = exit_found; return attempt_result::done;
    case edited_file::outcome::name_taken: return attempt_result::start_again;
    case edited_file::outcome::failed: return attempt_result::done;
    }
    return attempt_result::done;
}

// What the command line asks for; nullopt after a usage error, its status
// in status.
std::optional<edit_changes> changes_asked(const command_spec& command, const parsed_options& options, int& status)
{
    edit_changes request{options.value('s'), {}, options.has(whole_section_option)};
    const std::vector<std::string>& given = options.operands;
    const bool set = command.count == operands::pairs;
    if (request.whole_section) {
        if (!request.section) {
            status = usage_error(command.name, "--whole-section needs -s SECTION");
            return std::nullopt;
        }
        if (!given.empty()) {
            status = usage_error(command.name, "--whole-section takes no KEY: extra operand '" + given[0] + "'");
            return std::nullopt;
        }
        return request;
    }
    if (given.empty()) {
        status = usage_error(command.name, "missing KEY");
        return std::nullopt;
    }
    for (std::size_t at = 0; at < given.size(); at += set ? 2 : 1) {
        for (const key_change& earlier : request.changes) {
            if (earlier.key == given[at]) {
                status = usage_error(command.name, "key '" + given[at] + "' given more than once");
                return std::nullopt;
            }
        }
        request.changes.push_back({given[at], set ? std::optional<std::string>(given[at + 1]) : std::nullopt});
    }
    return request;
}

int run_edit(const command_spec& command, const invocation& call)
{
    const auto start = start_command(command, call);
    if (!start.options) {
        return start.status;
    }
    const parsed_options& options = *start.options;
    const std::string name = file_to_read(options);
    if (name == "-") {
        return usage_error(command.name, "standard input cannot be edited: name a file with -f");
    }
    lock_wait wait;
    if (const auto seconds = options.value(wait_option.name)) {
        const auto asked = lock_wait::parse(*seconds);
        if (!asked) {
            return usage_error(command.name, "invalid -w SECONDS '" + *seconds +
                                                 "': a number of seconds, such as 5 or 0.5, is wanted");
        }
        wait = *asked;
    }
    int status = exit_trouble;
    const std::optional<edit_changes> request = changes_asked(command, options, status);
    if (!request) {
        return status;
    }
    if (const auto reason = refuse_request(*request)) {
        print_error("refused: " + *reason);
        return exit_trouble;
    }
    const bool dry_run = options.has(dry_run_option);
    for (int attempt = 0; attempt < create_attempts; ++attempt) {
        if (edit_once(name, *request, dry_run, wait, status) == attempt_result::done) {
            return status;
        }
    }
    print_error("cannot create '" + name + "': other editors kept creating and removing it");
    return exit_trouble;
}

}  // namespace

int run_set(const invocation& call)
{
    return run_edit(set_command, call);
}

int run_unset(const invocation& call)
{
    return run_edit(unset_command, call);
}

}  // namespace inffile_tool
