// What a running process holds in memory, read from /proc.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace inffile_tool_bench {

// Its resident size, now or at its peak (`peak`), plus its memory files
// (memfd) less the part of them it has mapped and resident, which the
// resident size counts already: a memfd's pages are memory the process
// holds whether or not it maps them.  Both are read at one moment, so a
// copy that is filled first and mapped later counts once.  Zero once the
// process has let its memory go on its way out.
std::size_t held_now(pid_t pid, bool peak);

}  // namespace inffile_tool_bench
