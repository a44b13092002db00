#include "options.h"

#include <getopt.h>

#include <iostream>

#include "commands.h"
#include "inffile.h"

namespace inffile_tool {

bool parsed_options::has(int name) const
{
    for (const auto& [given_name, value] : given) {
        if (given_name == name) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> parsed_options::last(int name) const
{
    std::optional<std::string> found;
    for (const auto& [given_name, value] : given) {
        if (given_name == name) {
            found = value;
        }
    }
    return found;
}

std::vector<std::string> parsed_options::all(int name) const
{
    std::vector<std::string> values;
    for (const auto& [given_name, value] : given) {
        if (given_name == name) {
            values.push_back(value);
        }
    }
    return values;
}

namespace {

std::optional<parsed_options> parse_options(std::string_view command, int argc, char** argv,
                                            std::span<const known_option> known_options)
{
    std::string short_options = "h";
    std::vector<option> long_options;
    long_options.push_back({"help", no_argument, nullptr, 'h'});
    for (const known_option& known : known_options) {
        if (known.name < 256) {
            short_options += static_cast<char>(known.name);
            if (known.takes_value) {
                short_options += ':';
            }
        }
        long_options.push_back({known.long_name, known.takes_value ? required_argument : no_argument, nullptr,
                                known.name});
    }
    long_options.push_back({nullptr, 0, nullptr, 0});

    // getopt reports a bad option itself, naming argv[0]: the tool's name.
    // optind 0 starts it afresh.
    optind = 0;
    opterr = 1;
    parsed_options parsed;
    for (;;) {
        const int name = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr);
        if (name == -1) {
            break;
        }
        if (name == '?') {
            usage_error(command, "");
            return std::nullopt;
        }
        if (name == 'h') {
            parsed.help = true;
        } else {
            parsed.given.emplace_back(name, optarg != nullptr ? optarg : "");
        }
    }
    for (int index = optind; index < argc; ++index) {
        parsed.operands.emplace_back(argv[index]);
    }
    return parsed;
}

}  // namespace

int usage_error(std::string_view command, std::string_view message)
{
    if (!message.empty()) {
        std::cerr << tool_name << ": " << message << '\n';
    }
    std::cerr << "Try '" << tool_name << ' ' << command << " --help' for more information.\n";
    return exit_trouble;
}

command_start start_command(std::string_view command, int argc, char** argv,
                            std::span<const known_option> known_options, void (*print_help)())
{
    auto options = parse_options(command, argc, argv, known_options);
    if (!options) {
        return exit_trouble;
    }
    if (options->help) {
        print_help();
        return exit_found;
    }
    return std::move(*options);
}

std::string file_to_read(const parsed_options& options)
{
    return options.last('f').value_or(INF_PLATFORM_FILE);
}

std::optional<std::string> one_operand(std::string_view command, const parsed_options& options,
                                       std::string_view what)
{
    if (options.operands.empty()) {
        usage_error(command, "missing " + std::string(what));
        return std::nullopt;
    }
    if (options.operands.size() > 1) {
        usage_error(command, "extra operand '" + options.operands[1] + "'");
        return std::nullopt;
    }
    return options.operands.front();
}

}  // namespace inffile_tool
