// The check an edit passes before it replaces a file: the new content,
// read through the same scan as any file, answers every lookup as the old
// one did, but for those the edit meant to change.
#pragma once

#include <optional>
#include <string>

#include "edit_plan.h"
#include "file_layout.h"
#include "input.h"

namespace inffile_tool {

// Runs every lookup that dump lists for either file (each key in the
// section of each header it is under, in the longer sections that header
// opens, and without a section) on both.  Only the lookups that returned
// a key line the plan rewrites or removes, or that return one it rewrites
// or adds, may answer differently, and the request's lookup must return
// what the plan expects.  Nullopt when all is so; else says which lookup
// would be wrong.
std::optional<std::string> check_read_back(const input& old_file, const file_layout& old_layout,
                                           const input& new_file, const file_layout& new_layout,
                                           const edit_plan& plan, const edit_request& request);

}  // namespace inffile_tool
