#include "options.h"

#include <getopt.h>

#include "commands.h"
#include "output.h"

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

std::optional<std::string> parsed_options::value(int name) const
{
    for (const auto& [given_name, value] : given) {
        if (given_name == name) {
            return value;
        }
    }
    return std::nullopt;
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

const known_option* find_option(std::span<const known_option> options, int name)
{
    for (const known_option& known : options) {
        if (known.name == name) {
            return &known;
        }
    }
    return nullptr;
}

// The option as a person would write it: "-f", or "--raw" for one without
// a letter.
std::string spelled(const known_option& option)
{
    return option.name < 256 ? "-" + std::string(1, static_cast<char>(option.name))
                             : "--" + std::string(option.long_name);
}

int check_operands(const command_spec& command, const std::vector<std::string>& given)
{
    std::size_t most = 0;
    switch (command.count) {
    case operands::none: break;
    case operands::one: most = 1; break;
    case operands::two: most = 2; break;
    case operands::one_or_more:
    case operands::pairs:
    case operands::any: most = given.size(); break;
    }
    const bool need_one = command.count != operands::none && command.count != operands::any;
    if (need_one && given.empty()) {
        return usage_error(command.name, "missing " + std::string(command.operand));
    }
    const bool odd = given.size() % 2 == 1;
    if ((command.count == operands::two && given.size() == 1) || (command.count == operands::pairs && odd)) {
        return usage_error(command.name, "missing " + std::string(command.second_operand));
    }
    if (given.size() > most) {
        return usage_error(command.name, "extra operand '" + given[most] + "'");
    }
    return exit_found;
}

}  // namespace

int usage_error(std::string_view command, std::string_view message)
{
    if (!message.empty()) {
        print_error(message);
    }
    print_to_error(std::string("Try '") + tool_name + (command.empty() ? "" : " ") + std::string(command) +
                   " --help' for more information.\n");
    return exit_trouble;
}

command_start start_command(const command_spec& command, const invocation& call)
{
    std::string short_options = "h";
    std::vector<option> long_options;
    long_options.push_back({"help", no_argument, nullptr, 'h'});
    for (const known_option& known : command.options) {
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
    std::string name = tool_name;
    std::vector<std::string> arguments = call.arguments;
    std::vector<char*> argv{name.data()};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);

    parsed_options parsed;
    for (const given_option& given : call.before_command) {
        if (find_option(command.options, given.first) == nullptr) {
            // main takes no other options before the command.
            for (const known_option& global : before_command_options) {
                if (global.name == given.first) {
                    return {std::nullopt,
                            usage_error(command.name, spelled(global) + " does not apply to " + command.name)};
                }
            }
        }
        parsed.given.push_back(given);
    }
    // optind 0 starts getopt afresh.
    optind = 0;
    opterr = 1;
    bool help = false;
    for (;;) {
        const int found = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
        if (found == -1) {
            break;
        }
        if (found == '?') {
            return {std::nullopt, usage_error(command.name, "")};
        }
        if (found == 'h') {
            help = true;
        } else {
            parsed.given.emplace_back(found, optarg != nullptr ? optarg : "");
        }
    }
    if (help) {
        command.print_help();
        return {std::nullopt, exit_found};
    }
    for (const known_option& known : command.options) {
        std::size_t times = 0;
        for (const given_option& given : parsed.given) {
            times += given.first == known.name ? 1 : 0;
        }
        if (times > 1 && !known.repeatable) {
            return {std::nullopt, usage_error(command.name, spelled(known) + " given more than once")};
        }
    }
    for (int index = optind; index < argc; ++index) {
        parsed.operands.emplace_back(argv[static_cast<std::size_t>(index)]);
    }
    if (const int status = check_operands(command, parsed.operands); status != exit_found) {
        return {std::nullopt, status};
    }
    return {std::move(parsed), exit_found};
}

std::string file_to_read(const parsed_options& options)
{
    return options.value('f').value_or(INF_PLATFORM_FILE);
}

}  // namespace inffile_tool
