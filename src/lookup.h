// The two searches of a file, on a file that is open already: the lookups
// open it for them, and tools that read a file once hand them its
// descriptor.
#pragma once

#include <cstddef>

namespace inffile {

// Scans fd from its current offset to the end of the key's scope as
// get_string_from_inf_file scans the file it opens: section may be null.
// True when key was found, with dst holding the last value found, cut to
// len - 1 bytes and zero-filled to len bytes; false with dst holding the
// empty string (its first byte zero, the rest as it was).  dst may be the
// buffer that holds section or key: the section's name is copied before
// the scan, and a value is kept apart from a dst that overlaps the key
// until the scan has ended.  len must not be 0.  Never opens or closes fd.
bool find_value(int fd, const char* section, const char* key, char* dst, std::size_t len) noexcept;

// Whether fd, from its current offset, holds a header of section.
bool find_header(int fd, const char* section) noexcept;

}  // namespace inffile
