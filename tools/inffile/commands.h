// The tool's commands and the exit status they share.
#pragma once

namespace inffile_tool {

// The exit status, the same for every command, so a start-up script can
// tell "not there" from "could not look".
enum exit_status : int {
    exit_found = 0,      // found, or the file lints clean
    exit_not_found = 1,  // not found, or lint warned
    exit_trouble = 2,    // a usage error, or a file that cannot be read
};

// Each command takes the arguments after its name, with argv[0] the
// tool's name, and returns the exit status.
int run_get(int argc, char** argv);
int run_get_int(int argc, char** argv);
int run_has_section(int argc, char** argv);
int run_dump(int argc, char** argv);
int run_lint(int argc, char** argv);

}  // namespace inffile_tool
