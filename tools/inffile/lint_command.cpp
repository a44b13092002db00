// lint: warn of every line the library reads differently from what its
// writer probably meant, in the form compilers use, so editors jump to it.
#include <iostream>
#include <string>

#include "commands.h"
#include "file_lines.h"
#include "lint_rules.h"
#include "options.h"

namespace inffile_tool {

namespace {

constexpr known_option lint_options[] = {{"file", 'f', true}};

void print_help()
{
    std::cout << "Usage: inffile lint [-f FILE]... [FILE]...\n"
                 "Warn of every line that libinffile reads differently from what its writer\n"
                 "probably meant, one warning a line on standard output:\n"
                 "\n"
                 "  FILE:LINE: warning: MESSAGE\n"
                 "\n"
                 "It warns of a line longer than 255 bytes, a zero byte, a repeated section\n"
                 "header, a header without \"]\" or with text after it, a header as the last\n"
                 "line, a key set again in its section, a \"#\" glued to a value, a tab or\n"
                 "another character that is not blank in a key, key lines before the first\n"
                 "header, a tab, carriage return or spaces that stay in a value, and a line\n"
                 "that the library ignores.  Without FILE it reads the platform file\n"
                 "" INF_PLATFORM_FILE ".\n"
                 "\n"
                 "  -f, --file=FILE        lint FILE too; may be given more than once\n"
              << help_option_help
              << "\n"
                 "Exit status: 0 no warning, 1 warnings, 2 a usage error or a file that cannot\n"
                 "be read (the other files are still linted).\n";
}

}  // namespace

int run_lint(int argc, char** argv)
{
    const auto start = start_command("lint", argc, argv, lint_options, print_help);
    if (const int* status = std::get_if<int>(&start)) {
        return *status;
    }
    const parsed_options* options = &std::get<parsed_options>(start);
    std::vector<std::string> paths = options->all('f');
    paths.insert(paths.end(), options->operands.begin(), options->operands.end());
    if (paths.empty()) {
        paths.emplace_back(INF_PLATFORM_FILE);
    }
    int status = exit_found;
    for (const std::string& path : paths) {
        const auto lines = read_file_lines_or_report(path);
        if (!lines) {
            status = exit_trouble;
            continue;
        }
        for (const warning& found : lint_lines(*lines)) {
            std::cout << path << ':' << found.line << ": warning: " << found.message << '\n';
            if (status == exit_found) {
                status = exit_not_found;
            }
        }
    }
    std::cout.flush();
    return std::cout ? status : exit_trouble;
}

}  // namespace inffile_tool
