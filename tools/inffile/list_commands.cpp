// sections and keys: the names a script can look up, for loops and for
// the shell's completion.
#include <string>
#include <string_view>

#include "commands.h"
#include "listings.h"
#include "input.h"
#include "output.h"

namespace inffile_tool {

namespace {

constexpr known_option sections_options[] = {file_option, null_option};
// --all has no short letter; all_option is the value by which run_keys asks for it.
constexpr known_option keys_options[] = {file_option, section_option, null_option, {"all", all_option, false}};

void print_sections_help()
{
    print(std::string("Usage: inffile sections [-f FILE] [-z]\n"
                      "List every section that has a header, in file order, each once: the name\n"
                      "between \"[\" and the first \"]\", so 'inffile has-section' finds each.  A\n"
                      "header without \"]\" or with a name too long to be found opens none.\n"
                      "\n") +
          file_option_help + "  -z, --null             end each name with a zero byte, not a newline\n" +
          help_option_help + "\n-f and -z may also be given before the command.\n" +
          "\n"
          "Exit status: 0 the file was read, 2 a usage error or a file that cannot be\n"
          "read.\n");
}

void print_keys_help()
{
    print(std::string("Usage: inffile keys [-f FILE] [-s SECTION | --all] [-z]\n"
                      "List the keys a lookup in SECTION returns a value for, each once, in file\n"
                      "order: those of the key lines after the first header of SECTION, up to the\n"
                      "next header.  Without -s, the keys before the first header.\n"
                      "\n") +
          file_option_help + "  -s, --section=SECTION  list the keys of SECTION\n" +
          "      --all              list every key of the file: those a lookup without a\n"
          "                         section returns a value for\n" +
          "  -z, --null             end each key with a zero byte, not a newline\n" + help_option_help + "\n" +
          before_command_help +
          "\n"
          "Exit status: 0 the file was read (and holds a header for SECTION), 1 it\n"
          "holds no header for SECTION, 2 a usage error or a file that cannot be read.\n");
}

const command_spec sections_command{"sections", sections_options, print_sections_help, operands::none};
const command_spec keys_command{"keys", keys_options, print_keys_help, operands::none};

void print_name(std::string_view name, const parsed_options& options)
{
    print(name);
    // The length 1 is needed: a view made from the bare literal "\0" would stop at the zero byte
    // and be empty, and no terminator would be printed.
    print(options.has('z') ? std::string_view("\0", 1) : "\n");
}

}  // namespace

int run_sections(const invocation& call)
{
    const auto start = start_command(sections_command, call);
    if (!start.options) {
        return start.status;
    }
    const auto file = input::read(file_to_read(*start.options));
    const auto sections = file ? list_sections(*file) : std::nullopt;
    if (!sections) {
        return exit_trouble;
    }
    for (const std::string_view section : *sections) {
        print_name(section, *start.options);
    }
    return exit_found;
}

int run_keys(const invocation& call)
{
    const auto start = start_command(keys_command, call);
    if (!start.options) {
        return start.status;
    }
    const bool all = start.options->has(all_option);
    if (all && start.options->has('s')) {
        return usage_error("keys", "-s and --all exclude each other");
    }
    const auto file = input::read(file_to_read(*start.options));
    const auto list = file ? list_keys(*file, start.options->value('s'), all) : std::nullopt;
    if (!list) {
        return exit_trouble;
    }
    if (!list->block_found) {
        return exit_not_found;
    }
    for (const std::string_view key : list->keys) {
        print_name(key, *start.options);
    }
    return exit_found;
}

}  // namespace inffile_tool
