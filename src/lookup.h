// The two searches of a file, on a file that is open already: the lookups
// open it for them, and tools that read a file once hand them its
// descriptor.
#pragma once

#include <cstddef>

#include "inffile.h"
#include "line_reader.h"

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

// A lookup's stack: its buffers, each checked against buffers_stack where
// it is made, and the frames of its calls down to the C library's.  An
// unoptimised build makes those many and large: clang -O0 with stack
// protection on every function takes 2.7 KB of them.  stack_test measures
// a whole call in every build.
inline constexpr std::size_t frames_stack = 3 * 1024;
inline constexpr std::size_t buffers_stack = INF_STACK_MAX - frames_stack;

// The buffers of a value lookup: the reader, its window inside it, and a
// section's header text.
inline constexpr std::size_t value_lookup_buffers = sizeof(line_reader) + INF_HEADER_SIZE;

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
#pragma GCC visibility pop
