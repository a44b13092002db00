// Command options, parsed the way the standard tools parse theirs
// (getopt_long: "-s NAME", "-sNAME", "--section=NAME", "--section NAME",
// options and operands in any order, "--" ending the options).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "inffile.h"

namespace inffile_tool {

// The tool's name in every message, whatever path it was started by.
inline constexpr const char* tool_name = "inffile";

struct known_option {
    const char* long_name;
    int name;  // the short letter, or a value above 255 for a long-only option
    bool takes_value;
};

struct parsed_options {
    std::vector<std::pair<int, std::string>> given;  // in the order given
    std::vector<std::string> operands;
    bool help = false;

    bool has(int name) const;
    // The value of the last one given: a later option overrides an earlier.
    std::optional<std::string> last(int name) const;
    std::vector<std::string> all(int name) const;
};

// What a command starts from: its options to go on with, or the exit
// status when it is done already, after --help or a usage error.
using command_start = std::variant<parsed_options, int>;

// Parses a command's options, -h and --help always among them.  Prints
// the command's help when it was asked for, and reports a usage error on
// standard error.
command_start start_command(std::string_view command, int argc, char** argv,
                            std::span<const known_option> known_options, void (*print_help)());

// Reports a usage error of a command and returns exit_trouble.
int usage_error(std::string_view command, std::string_view message);

// The one operand a command takes; nullopt after a usage error.
std::optional<std::string> one_operand(std::string_view command, const parsed_options& options,
                                       std::string_view what);

// The file a command reads: the one given with -f, or the platform file.
std::string file_to_read(const parsed_options& options);

// Lines of help that several commands share.
inline constexpr const char* file_option_help =
    "  -f, --file=FILE        read FILE instead of the platform file\n"
    "                         " INF_PLATFORM_FILE "\n";
inline constexpr const char* section_option_help =
    "  -s, --section=SECTION  search only SECTION; without it the whole file is\n"
    "                         searched, header lines skipped\n";
inline constexpr const char* help_option_help = "  -h, --help             print this help and exit\n";

}  // namespace inffile_tool
