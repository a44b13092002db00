// Running the command-line tool as a process, the way a start-up script
// runs it.
//
// The tool is started through the launcher in INFFILE_TOOL_LAUNCHER (words
// separated by spaces; empty on the host, an emulator where the tool is
// built for another machine).
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace inffile_test {

// The words that start program: the launcher's, then program.
inline std::vector<std::string> tool_command(const std::string& program = INFFILE_TOOL)
{
    std::vector<std::string> command;
    if (const char* launcher = std::getenv("INFFILE_TOOL_LAUNCHER")) {
        std::istringstream words(launcher);
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
    }
    command.push_back(program);
    return command;
}

// Whether the tool runs under an emulator, where tools that watch its
// system calls would watch the emulator's.
inline bool tool_is_emulated()
{
    const char* launcher = std::getenv("INFFILE_TOOL_LAUNCHER");
    return launcher != nullptr && *launcher != '\0';
}

// A command line as a message shows it.
inline std::string shown(const std::vector<std::string>& arguments)
{
    std::string line = "inffile";
    for (const std::string& argument : arguments) {
        line += " '" + argument + "'";
    }
    return line;
}

}  // namespace inffile_test
