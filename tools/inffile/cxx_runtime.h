// What the tool's own allocation functions (cxx_runtime.cpp) do besides
// allocating.
#pragma once

namespace inffile_tool {

// Names the file that an allocation that fails removes before the tool
// ends: a new file that an edit has written but not put in place.  nullptr
// for none.  The name is kept in a buffer of the runtime's own; one longer
// than the buffer is not kept, and the file would stay.
void remove_on_out_of_memory(const char* path) noexcept;

}  // namespace inffile_tool
