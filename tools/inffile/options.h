// Command lines, parsed the way the standard tools parse theirs
// (getopt_long: "-s NAME", "-sNAME", "--section=NAME", "--section NAME",
// options and operands in any order, "--" ending the options), and the
// start-up path every command shares.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inffile.h"

namespace inffile_tool {

struct known_option {
    const char* long_name;
    int name;  // the short letter, or a value above 255 for a long-only option
    bool takes_value;
    bool repeatable = false;  // may be given more than once (lint's -f)
};

// Long-only options' names.
enum long_option : int {
    raw_option = 256,
    json_option,
    default_option,
    format_option,
    strict_option,
    all_option,
    dry_run_option,
    whole_section_option,
};

// The options every command may take before its name as well as after it
// ("inffile -f FILE get KEY"); each command accepts those of them it knows.
inline constexpr known_option file_option{"file", 'f', true};
inline constexpr known_option section_option{"section", 's', true};
inline constexpr known_option null_option{"null", 'z', false};
inline constexpr known_option before_command_options[] = {file_option, section_option, null_option};

using given_option = std::pair<int, std::string>;

// A command's arguments: those after its name, and the options given
// before it.
struct invocation {
    std::vector<std::string> arguments;
    std::vector<given_option> before_command;
};

struct parsed_options {
    std::vector<given_option> given;  // in the order given, those before the command first
    std::vector<std::string> operands;

    bool has(int name) const;
    // The value of an option that is given at most once.
    std::optional<std::string> value(int name) const;
    std::vector<std::string> all(int name) const;
};

// How many operands a command takes.
enum class operands : unsigned char { none, one, two, one_or_more, pairs, any };

struct command_spec {
    const char* name;
    std::span<const known_option> options;  // -h and --help come with every command
    void (*print_help)();
    operands count;
    const char* operand = "";  // its name in messages: "KEY"
    const char* second_operand = "";  // the second's, for a command that takes two or pairs: "VALUE"
};

// What a command starts from: its options to go on with, or, when it is
// done already (after --help or a usage error), the exit status.
struct command_start {
    std::optional<parsed_options> options;
    int status = 0;
};

// The one start-up path of every command: parses its options, prints its
// help when asked, and reports a usage error (an unknown option, one given
// twice that may be given once, the wrong number of operands) on standard
// error.
command_start start_command(const command_spec& command, const invocation& call);

// Reports a usage error of a command ("" for the tool itself) and returns
// exit_trouble.
int usage_error(std::string_view command, std::string_view message);

// The file a command reads: the one given with -f, or the platform file.
std::string file_to_read(const parsed_options& options);

// Lines of help that several commands share.
inline constexpr const char* file_option_help =
    "  -f, --file=FILE        read FILE instead of the platform file\n"
    "                         " INF_PLATFORM_FILE "; '-' reads standard input\n";
inline constexpr const char* section_option_help =
    "  -s, --section=SECTION  search only SECTION; without it the whole file is\n"
    "                         searched, header lines skipped\n";
inline constexpr const char* null_option_help =
    "  -z, --null             end each value with a zero byte, not a newline\n";
inline constexpr const char* help_option_help = "  -h, --help             print this help and exit\n";
inline constexpr const char* before_command_help =
    "-f, -s and -z may also be given before the command.\n";

}  // namespace inffile_tool
