// The only calls through which the tool changes a file system: those that
// make the new file beside the old one and put it in the old one's place.
//
// Everything that replaces a file goes through this seam, so a test build
// of the tool can link its own versions of these calls and make any one of
// them fail, to show that a failure at any step leaves the old file whole
// and no temporary file behind.
#pragma once

#include <cstddef>

namespace inffile_tool::write_calls {

// Creates a file of a new name from name_template, whose last six bytes
// are "XXXXXX" and are replaced (mkostemp: O_CREAT | O_EXCL, mode 0600,
// close-on-exec).  Returns its descriptor, or -1 with errno set.
int create_temporary(char* name_template) noexcept;

// Writes up to size bytes, retrying a write that a signal interrupted.
// Returns the count written, or -1 with errno set.
long write_some(int fd, const char* bytes, std::size_t size) noexcept;

// Flushes what was written to fd, a file or a folder, to the disk.  0, or
// -1 with errno set.
int sync(int fd) noexcept;

// Renames from to to, atomically: over the file to names when replace is
// true, else only when nothing has that name yet.  0, or -1 with errno set
// (EEXIST when something took the name first).
int rename(const char* from, const char* to, bool replace) noexcept;

// Closes fd.  A file system may report a failed write only here, so the
// result counts.  0, or -1 with errno set; fd is released either way.
int close(int fd) noexcept;

}  // namespace inffile_tool::write_calls
