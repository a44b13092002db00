// What --dry-run checks beyond the plan, so that it fails wherever the
// edit would for a reason known without writing.  Opening the file has
// checked already that it is a regular file with one link that this
// editor may write, and that its folder is there; what is left is whether
// the folder lets this editor make the new file: its mode, and whether its
// file system is mounted read-only.
//
// What only the edit finds out is in the manual: a full disk or quota, an
// owner, group or extended attribute the new file could not be given, a
// sticky folder's rule for renaming over another user's file, a file that
// is a mount point of its own, and whatever a security module refuses.
#pragma once

#include "edited_file.h"

namespace inffile_tool {

// Whether the new file could be made in the file's folder; false after
// saying why in the words of the edit's own failure.
bool new_file_can_be_made(const edited_file& file);

}  // namespace inffile_tool
