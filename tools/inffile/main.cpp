// inffile: read settings from INF files exactly as libinffile reads them,
// for start-up scripts and for whoever writes a platform file.
//
//   inffile COMMAND [OPTION]... [ARGUMENT]...
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "options.h"

namespace {

using namespace inffile_tool;

struct command {
    const char* name;
    int (*run)(int, char**);
};

constexpr command commands[] = {
    {"get", run_get}, {"get-int", run_get_int}, {"has-section", run_has_section},
    {"dump", run_dump}, {"lint", run_lint},
};

void print_help()
{
    std::cout << "Usage: inffile COMMAND [OPTION]... [ARGUMENT]...\n"
                 "Read settings from INF files exactly as libinffile reads them.\n"
                 "\n"
                 "Commands:\n"
                 "  get KEY              print the value of KEY\n"
                 "  get-int KEY          print the value of KEY as an integer\n"
                 "  has-section SECTION  tell whether the file holds a header for SECTION\n"
                 "  dump                 list every key line as the lookups see it\n"
                 "  lint [FILE]...       warn of lines the library reads differently from\n"
                 "                       what their writer probably meant\n"
                 "\n"
                 "Every command reads the platform file " INF_PLATFORM_FILE " unless\n"
                 "-f FILE names another; get and get-int search the whole file unless\n"
                 "-s SECTION names a section.\n"
                 "\n"
                 "  -h, --help     print this help and exit\n"
                 "  -V, --version  print the version and exit\n"
                 "\n"
                 "'inffile COMMAND --help' describes a command.\n"
                 "\n"
                 "Exit status: 0 found (lint: no warning), 1 not found (lint: warnings),\n"
                 "2 a usage error or a file that cannot be read.\n";
}

int general_usage_error(const std::string& message)
{
    std::cerr << tool_name << ": " << message << "\nTry '" << tool_name << " --help' for more information.\n";
    return exit_trouble;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return general_usage_error("missing COMMAND");
    }
    const std::string_view first = argv[1];
    if (first == "-h" || first == "--help") {
        print_help();
        return exit_found;
    }
    if (first == "-V" || first == "--version") {
        std::cout << tool_name << ' ' << INFFILE_VERSION << '\n';
        return exit_found;
    }
    for (const command& known : commands) {
        if (first == known.name) {
            // The command sees its own arguments, with the tool's name in
            // front for getopt's messages.
            std::string name = tool_name;
            std::vector<char*> arguments{name.data()};
            arguments.insert(arguments.end(), argv + 2, argv + argc);
            arguments.push_back(nullptr);
            return known.run(static_cast<int>(arguments.size() - 1), arguments.data());
        }
    }
    if (first.starts_with('-')) {
        return general_usage_error("unrecognized option '" + std::string(first) + "'");
    }
    return general_usage_error("unknown command '" + std::string(first) + "'");
}
