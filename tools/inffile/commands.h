// The tool's commands and the exit status they share.
#pragma once

#include "options.h"

namespace inffile_tool {

// The exit status, the same for every command, so a start-up script can
// tell "not there" from "could not look".
enum exit_status : int {
    exit_found = 0,        // found, or the file lints clean
    exit_not_found = 1,    // not found, or lint warned
    exit_trouble = 2,      // a usage error, a file that cannot be read or written, output that cannot be written, a refused edit
    exit_not_integer = 3,  // get-int --strict: the value is not wholly a 32-bit decimal integer
};

// Each command takes its arguments and returns the exit status; main
// flushes what it printed.
int run_get(const invocation& call);
int run_get_int(const invocation& call);
int run_has_section(const invocation& call);
int run_sections(const invocation& call);
int run_keys(const invocation& call);
int run_dump(const invocation& call);
int run_lint(const invocation& call);
int run_set(const invocation& call);
int run_unset(const invocation& call);

}  // namespace inffile_tool
