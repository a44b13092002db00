// set and unset: the one edit of a file that cannot go wrong.  The change
// is worked out from how the lookups read the file, checked by reading the
// new content back through the same scan, and written so that a crash at
// any moment leaves the old file or the new one, never a part of either.
#include <span>
#include <string>
#include <utility>

#include "commands.h"
#include "edit_plan.h"
#include "edit_refusals.h"
#include "edited_file.h"
#include "input.h"
#include "output.h"
#include "read_back_check.h"

namespace inffile_tool {

namespace {

constexpr known_option edit_options[] = {file_option, section_option, {"dry-run", dry_run_option, false}};

const char* const edit_option_help =
    "  -f, --file=FILE        edit FILE instead of the platform file\n"
    "                         " INF_PLATFORM_FILE "\n"
    "  -s, --section=SECTION  the lookup in SECTION; without it the lookup\n"
    "                         without a section, which searches the whole file\n"
    "      --dry-run          print the lines that would be removed (-) and added\n"
    "                         (+), each with its line number, and write nothing\n";

const char* const edit_safety_help =
    "The file is checked by reading the new content back through libinffile's\n"
    "own scan: any other lookup that would answer differently refuses the edit.\n"
    "The new file is written beside the old one with its mode and owner, flushed\n"
    "to the disk and renamed over it, so the file is never missing or partial; a\n"
    "symbolic link is followed and stays.  Other edits wait on a lock (flock) of\n"
    "the file, which the system releases when the editor ends, however it ends.\n"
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
    print(std::string("Usage: inffile set [-f FILE] [-s SECTION] [--dry-run] KEY VALUE\n"
                      "Edit the file so that a lookup of KEY returns exactly VALUE, followed by the\n"
                      "line's terminator where the line keeps one.  The line the lookup returns now\n"
                      "is rewritten, keeping its key, the spaces around \"=\" and a comment after the\n"
                      "value.  Without one, \"KEY = VALUE\" is added: after the last key line of the\n"
                      "first block of SECTION, or right after its header; a section without a\n"
                      "header gets one at the end of the file; without -s, before the first\n"
                      "header.  Every other byte stays as it was, line terminators (LF or CRLF)\n"
                      "and a missing final newline included.  A file that does not exist is\n"
                      "created; a value the key has already is not written again.\n"
                      "\n") +
          edit_option_help + help_option_help + "\n" + edit_safety_help +
          "\n"
          "Exit status: 0 KEY has VALUE (with --dry-run: would have), 2 a usage error,\n"
          "a refused edit, or a file that cannot be read or written.\n");
}

void print_unset_help()
{
    print(std::string("Usage: inffile unset [-f FILE] [-s SECTION] [--dry-run] KEY\n"
                      "Remove every key line for KEY that a lookup of KEY could return: in the\n"
                      "first block of SECTION, or without -s anywhere in the file, so that the\n"
                      "lookup finds nothing afterwards.  Every other byte stays as it was.\n"
                      "\n") +
          edit_option_help + help_option_help + "\n" + edit_safety_help +
          "\n"
          "Exit status: 0 removed (with --dry-run: would be), 1 nothing to remove (the\n"
          "file is not written), 2 a usage error, a refused edit, or a file that cannot\n"
          "be read or written.\n");
}

const command_spec set_command{"set", edit_options, print_set_help, operands::two, "KEY", "VALUE"};
const command_spec unset_command{"unset", edit_options, print_unset_help, operands::one, "KEY"};

// How often set starts again when another editor creates the file it was
// about to create: after that the file exists, and the lock orders them.
constexpr int create_attempts = 3;

int refused(const std::string& reason)
{
    print_error("refused: " + reason);
    return exit_trouble;
}

std::optional<std::string> refusal_of(const edit_request& request)
{
    if (auto reason = refuse_key(request.key)) {
        return reason;
    }
    if (request.section) {
        if (auto reason = refuse_section(*request.section)) {
            return reason;
        }
    }
    return request.value ? refuse_value(*request.value) : std::nullopt;
}

void print_lines(char sign, const std::vector<numbered_line>& lines)
{
    for (const numbered_line& line : lines) {
        print(std::string(1, sign) + std::to_string(line.number) + ": ");
        print(line.bytes);
        if (!line.bytes.ends_with('\n')) {
            print("\n\\ No newline at end of file\n");
        }
    }
}

enum class attempt_result { done, start_again };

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

// One edit of the file: read under the lock, plan, write the new file
// beside it (a dry run keeps it in memory), check what it reads back, then
// print or put it in place.  The new content is read back from the very
// pages written.
attempt_result edit_once(const std::string& name, const edit_request& request, bool dry_run, int& status)
{
    status = exit_trouble;
    const auto file = edited_file::open(name);
    if (!file) {
        return attempt_result::done;
    }
    const auto old_file = file->exists() ? input::read(name, file->descriptor()) : input::hold(name, "");
    if (!old_file) {
        return attempt_result::done;
    }
    const auto planned = plan_edit(*old_file, request);
    if (const auto* refusal = std::get_if<edit_refusal>(&planned)) {
        status = refusal->message.empty() ? refusal->status : refused(refusal->message);
        return attempt_result::done;
    }
    const edit_plan& plan = std::get<edit_plan>(planned);
    if (same_bytes(plan.content, old_file->bytes())) {
        status = exit_found;
        return attempt_result::done;
    }
    std::optional<edited_file::new_file> written = dry_run ? std::nullopt : file->write_new(plan.content);
    if (!dry_run && !written) {
        return attempt_result::done;
    }
    const auto new_file = written ? input::map(name, written->descriptor()) : input::hold(name, plan.content);
    if (!new_file) {
        return attempt_result::done;
    }
    if (const auto wrong = check_read_back(*old_file, *new_file, plan, request)) {
        if (!wrong->empty()) {
            status = refused("read back, the new content is wrong: " + *wrong + "; '" + name + "' is unchanged");
        }
        return attempt_result::done;
    }
    if (dry_run) {
        print_lines('-', plan.removed);
        print_lines('+', plan.added);
        status = exit_found;
        return attempt_result::done;
    }
    switch (file->put_in_place(std::move(*written))) {
    case edited_file::outcome::replaced: status = exit_found; return attempt_result::done;
    case edited_file::outcome::name_taken: return attempt_result::start_again;
    case edited_file::outcome::failed: return attempt_result::done;
    }
    return attempt_result::done;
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
    edit_request request{options.value('s'), options.operands[0], std::nullopt};
    if (options.operands.size() > 1) {
        request.value = options.operands[1];
    }
    if (const auto reason = refusal_of(request)) {
        return refused(*reason);
    }
    const bool dry_run = options.has(dry_run_option);
    int status = exit_trouble;
    for (int attempt = 0; attempt < create_attempts; ++attempt) {
        if (edit_once(name, request, dry_run, status) == attempt_result::done) {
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
