// get and get-int: a value as the library's own getters return it.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "commands.h"
#include "inffile.h"
#include "options.h"
#include "readable.h"

namespace inffile_tool {

namespace {

constexpr int raw_option = 256;

constexpr known_option get_options[] = {{"file", 'f', true}, {"section", 's', true}, {"raw", raw_option, false}};
constexpr known_option get_int_options[] = {{"file", 'f', true}, {"section", 's', true}};

void print_get_help()
{
    std::cout << "Usage: inffile get [-f FILE] [-s SECTION] [--raw] KEY\n"
                 "Print the value of KEY as libinffile returns it.\n"
                 "\n"
              << file_option_help << section_option_help
              << "      --raw              print the bytes exactly as the library returns them,\n"
                 "                         the line terminator included, and nothing else\n"
              << help_option_help
              << "\n"
                 "The last key line for KEY in scope wins, and a second header of a section\n"
                 "is never searched.  Without --raw the value's line terminator (\"\\n\" or\n"
                 "\"\\r\\n\") is removed and one newline printed.\n"
                 "\n"
                 "Exit status: 0 found, 1 not found, 2 a usage error or a file that cannot\n"
                 "be read.\n";
}

void print_get_int_help()
{
    std::cout << "Usage: inffile get-int [-f FILE] [-s SECTION] KEY\n"
                 "Print the value of KEY as a decimal integer, converted as libinffile's\n"
                 "integer readers convert it: leading white space skipped, an optional sign,\n"
                 "the digits up to the first byte that is not one (\"12abc\" gives 12, \"0x10\"\n"
                 "gives 0), and INT32_MAX or INT32_MIN beyond the 32-bit range.\n"
                 "\n"
              << file_option_help << section_option_help << help_option_help
              << "\n"
                 "Exit status: 0 found, 1 not found, 2 a usage error or a file that cannot\n"
                 "be read.\n";
}

// What get and get-int look up, once their arguments are checked.
struct lookup {
    bool platform_file = true;  // no -f: the platform getters read the platform file
    std::string path;
    std::optional<std::string> section;
    std::string key;
    bool raw = false;

    const char* section_or_null() const { return section ? section->c_str() : nullptr; }
};

// A lookup to make, or the exit status of a command that is done already:
// after --help, a usage error or a file that cannot be read.
struct prepared {
    std::optional<lookup> request;
    int status = exit_trouble;
};

prepared prepare(std::string_view command, int argc, char** argv, std::span<const known_option> known_options,
                 void (*print_help)())
{
    const auto start = start_command(command, argc, argv, known_options, print_help);
    if (const int* status = std::get_if<int>(&start)) {
        return {std::nullopt, *status};
    }
    const parsed_options* options = &std::get<parsed_options>(start);
    auto key = one_operand(command, *options, "KEY");
    if (!key) {
        return {};
    }
    lookup request{!options->has('f'), file_to_read(*options), options->last('s'), std::move(*key),
                   options->has(raw_option)};
    if (!check_readable(request.path)) {
        return {};
    }
    return {std::move(request), exit_found};
}

// The value without its line terminator, "\n" or "\r\n".
std::string_view without_line_end(std::string_view value)
{
    if (value.ends_with('\n')) {
        value.remove_suffix(1);
        if (value.ends_with('\r')) {
            value.remove_suffix(1);
        }
    }
    return value;
}

}  // namespace

int run_get(int argc, char** argv)
{
    const auto [request, status] = prepare("get", argc, argv, get_options, print_get_help);
    if (!request) {
        return status;
    }
    // A line holds at most INF_LINE_SIZE - 1 bytes, so no value is cut here
    // that the library's line limit had not cut already.
    char value[INF_LINE_SIZE];
    const char* found =
        request->platform_file
            ? get_string_from_platform_inf(request->section_or_null(), request->key.c_str(), value, sizeof value)
            : get_string_from_inf_file(request->path.c_str(), request->section_or_null(), request->key.c_str(),
                                       value, sizeof value);
    if (found == nullptr) {
        return exit_not_found;
    }
    const std::string_view bytes(value);
    if (request->raw) {
        std::cout << bytes;
    } else {
        std::cout << without_line_end(bytes) << '\n';
    }
    std::cout.flush();
    return std::cout ? exit_found : exit_trouble;
}

int run_get_int(int argc, char** argv)
{
    const auto [request, status] = prepare("get-int", argc, argv, get_int_options, print_get_int_help);
    if (!request) {
        return status;
    }
    int32_t number = 0;
    const int32_t result =
        request->platform_file
            ? get_integer_from_platform_inf_v2(request->section_or_null(), request->key.c_str(), &number)
            : get_integer_from_inf_file_v2(request->path.c_str(), request->section_or_null(), request->key.c_str(),
                                           &number);
    if (result != 0) {
        return exit_not_found;
    }
    std::cout << number << '\n';
    std::cout.flush();
    return std::cout ? exit_found : exit_trouble;
}

}  // namespace inffile_tool
