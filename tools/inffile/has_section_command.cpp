// has-section: whether a file holds a header for a section.
#include <cstdint>
#include <iostream>

#include "commands.h"
#include "file_lines.h"
#include "inffile.h"
#include "line_rules.h"
#include "options.h"
#include "readable.h"

namespace inffile_tool {

namespace {

constexpr known_option has_section_options[] = {{"file", 'f', true}};

void print_help()
{
    std::cout << "Usage: inffile has-section [-f FILE] SECTION\n"
                 "Tell by the exit status whether the file holds a header for SECTION, by\n"
                 "libinffile's rule: a line whose first character after any spaces is \"[\"\n"
                 "and that begins with \"[SECTION]\"; what follows the \"]\" is ignored.  A\n"
                 "section name longer than "
              << INF_SECTION_MAX
              << " bytes is never found.  Prints nothing.\n"
                 "\n"
              << file_option_help << help_option_help
              << "\n"
                 "Exit status: 0 the header is there, 1 it is not, 2 a usage error or a file\n"
                 "that cannot be read.\n";
}

// The header rule of the lookups, applied to any file: the library's own
// section check reads only the platform file.
bool file_has_section(const std::vector<file_line>& lines, std::string_view section)
{
    for (const file_line& line : lines) {
        if (inffile::is_header_of(line.text, section)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int run_has_section(int argc, char** argv)
{
    const auto start = start_command("has-section", argc, argv, has_section_options, print_help);
    if (const int* status = std::get_if<int>(&start)) {
        return *status;
    }
    const parsed_options* options = &std::get<parsed_options>(start);
    const auto section = one_operand("has-section", *options, "SECTION");
    if (!section) {
        return exit_trouble;
    }
    const std::string path = file_to_read(*options);
    if (!options->has('f')) {
        if (!check_readable(path)) {
            return exit_trouble;
        }
        int32_t found = 0;
        if (check_section_in_inf_file(section->c_str(), &found) != 0) {
            report_unreadable(path);
            return exit_trouble;
        }
        return found != 0 ? exit_found : exit_not_found;
    }
    const auto lines = read_file_lines_or_report(path);
    if (!lines) {
        return exit_trouble;
    }
    return file_has_section(*lines, *section) ? exit_found : exit_not_found;
}

}  // namespace inffile_tool
