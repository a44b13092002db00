// lint: warn of every line the library reads differently from what its
// writer probably meant, in the form compilers use, so editors jump to it.
#include <algorithm>
#include <string>

#include "commands.h"
#include "input.h"
#include "lint_rules.h"
#include "output.h"

namespace inffile_tool {

namespace {

// An entry of its own because here -f may be repeated: run_lint takes all its values, not one.
constexpr known_option lint_options[] = {{"file", 'f', true, true}};

void print_help()
{
    print(std::string("Usage: inffile lint [-f FILE]... [FILE]...\n"
                      "Warn of every line that libinffile reads differently from what its writer\n"
                      "probably meant, one warning a line on standard output:\n"
                      "\n"
                      "  FILE:LINE: warning: MESSAGE\n"
                      "\n"
                      "It warns of a line longer than 255 bytes, a zero byte, a repeated section\n"
                      "header, a header without \"]\" or with text after it, an empty section name\n"
                      "or one with spaces at its ends, a header as the last line, a key set again\n"
                      "in its section, an empty key, a \"#\" glued to a value, a \";\" taken for a\n"
                      "comment, a tab or another character that is not blank (a no-break space\n"
                      "among them) in a key or ending a value, key lines before the first header,\n"
                      "a tab, carriage return or spaces that stay in a value, a UTF-8 byte-order\n"
                      "mark, and a line that the library ignores.  Without FILE it reads the\n"
                      "platform file " INF_PLATFORM_FILE "; '-' reads standard input.\n"
                      "\n"
                      "  -f, --file=FILE        lint FILE too; may be given more than once\n") +
          help_option_help +
          "\n"
          "Exit status: 0 no warning, 1 warnings, 2 a usage error or a file that cannot\n"
          "be read (the other files are still linted).\n");
}

// FILE operands are optional and unlimited; with none, and no -f either, run_lint falls back to
// the platform file.
const command_spec lint_command{"lint", lint_options, print_help, operands::any};

}  // namespace

int run_lint(const invocation& call)
{
    const auto start = start_command(lint_command, call);
    if (!start.options) {
        return start.status;
    }
    std::vector<std::string> paths = start.options->all('f');
    paths.insert(paths.end(), start.options->operands.begin(), start.options->operands.end());
    if (paths.empty()) {
        paths.emplace_back(INF_PLATFORM_FILE);
    }
    if (std::count(paths.begin(), paths.end(), "-") > 1) {
        return usage_error("lint", "standard input ('-') given more than once");
    }
    int status = exit_found;
    for (const std::string& path : paths) {
        const auto file = input::read(path);
        const auto warnings = file ? lint_lines(*file, path) : std::nullopt;
        if (!warnings) {
            status = exit_trouble;
        } else if (*warnings != 0 && status == exit_found) {
            status = exit_not_found;
        }
    }
    return status;
}

}  // namespace inffile_tool
