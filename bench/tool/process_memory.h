// What a running process holds in memory, read from /proc.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace inffile_tool_bench {

// The files in a memory-backed folder that a run's memory counts: those
// it opens there, as the new file of an edit, less the one it was given,
// whose pages were there before it ran.
struct memory_folder_files {
    dev_t device = 0;  // of the folder; 0: a folder on a disk, none counted
    ino_t given = 0;
};

// Its resident size, now or at its peak (`peak`), plus its memory files
// (memfd) and the files it holds open in the memory-backed folder, less
// the part of them it has mapped and resident, which the resident size
// counts already: their pages are memory the process holds whether or
// not it maps them.  Both are read at one moment, so a copy that is
// filled first and mapped later counts once.  Zero once the process has
// let its memory go on its way out.
std::size_t held_now(pid_t pid, bool peak, const memory_folder_files& folder_files);

}  // namespace inffile_tool_bench
