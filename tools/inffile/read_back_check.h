// The check an edit passes before it replaces a file: the new content,
// read through the same scan as any file, answers every lookup as the old
// one did, but for those the edit meant to change.
#pragma once

#include <optional>
#include <string>

#include "edit_plan.h"
#include "input.h"

namespace inffile_tool {

// Compares the answer of every lookup that dump lists for either file
// (each key in the section of each header it is under, in the longer
// sections that header opens, and without a section) between the two, as
// their layouts give them.  Only the lookups that returned a key line the
// plan rewrites or removes, or that return one it rewrites or adds, may
// answer differently, and the request's lookup, run through the library's
// own scan, must return what the plan expects.  Nullopt when all is so;
// else says which lookup would be wrong, or is empty after a read error,
// said on standard error.
//
// One pass over each file, side by side: a section lookup's answer is the
// last line for its key in the first block of its section, so the blocks
// of the two files are compared pair by pair while their headers agree,
// which they do up to the end of the shorter file for every edit the plan
// makes; any blocks after that are gathered and compared by section.
std::optional<std::string> check_read_back(const input& old_file, const input& new_file, const edit_plan& plan,
                                           const edit_request& request);

// The same comparison alone, for an edit that asks no lookup of its own
// (the removal of a section).
std::optional<std::string> check_other_lookups(const input& old_file, const input& new_file, const edit_plan& plan);

}  // namespace inffile_tool
