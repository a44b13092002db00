// has-section: whether a file holds a header for a section.
#include <string>

#include "commands.h"
#include "inffile.h"
#include "input.h"
#include "output.h"

namespace inffile_tool {

namespace {

constexpr known_option has_section_options[] = {file_option};

void print_help()
{
    // The limit is joined in from INF_SECTION_MAX, so the text follows the constant when it
    // changes.
    print("Usage: inffile has-section [-f FILE] SECTION\n"
          "Tell by the exit status whether the file holds a header for SECTION, by\n"
          "libinffile's rule: a line whose first character after any spaces is \"[\"\n"
          "and that begins with \"[SECTION]\"; what follows the \"]\" is ignored.  A\n"
          "section name longer than " +
          std::to_string(INF_SECTION_MAX) +
          " bytes is never found.  Prints nothing.\n"
          "\n" +
          file_option_help + help_option_help +
          "\n"
          "Exit status: 0 the header is there, 1 it is not, 2 a usage error or a file\n"
          "that cannot be read.\n");
}

const command_spec has_section_command{"has-section", has_section_options, print_help, operands::one, "SECTION"};

}  // namespace

// The answer is the exit status alone. A file that cannot be read gets a status of its own, so a
// script does not take a failed read for a missing section.
int run_has_section(const invocation& call)
{
    const auto start = start_command(has_section_command, call);
    if (!start.options) {
        return start.status;
    }
    const auto file = input::read(file_to_read(*start.options));
    if (!file) {
        return exit_trouble;
    }
    // The spec asks for exactly one operand, so front() has something to give. A header "[a]b]"
    // answers yes for a and for a]b, since it begins with both bracketed names.
    return file->has_header(start.options->operands.front()) ? exit_found : exit_not_found;
}

}  // namespace inffile_tool
