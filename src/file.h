// The only calls through which the library touches the file system.
//
// Everything above this seam works on a descriptor and these three calls, so
// a test build can link its own versions of them and make any one call fail.
#pragma once

#include <cstddef>

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile::file {

// Opens path for reading, close-on-exec, retrying an open that a signal
// interrupted.  Returns the descriptor, or -1.
int open_for_reading(const char* path) noexcept;

// Reads up to size bytes into buffer, retrying a read that a signal
// interrupted.  Returns the count read, 0 at the end of the file, or -1 on
// any other error.
long read_some(int fd, char* buffer, std::size_t size) noexcept;

// Closes fd.  A failure to close a file that was only read loses nothing.
void close(int fd) noexcept;

}  // namespace inffile::file
#pragma GCC visibility pop
