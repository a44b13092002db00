// The bulk scans under the line reader: where in a run of bytes the next
// byte of interest stands.  A lookup spends its time on a large file here,
// passing over the lines it does not need.
//
// byte_scan::find_accepted<either>(from, end, first, second, accept) gives
// the first byte in [from, end) that is first (or second, when either) and
// that accept takes; byte_scan::find(from, end, byte) the first that is
// byte; byte_scan::find_before_sentinel(from, end, byte) the same when the
// caller has set the sentinel_size bytes from end on to byte; and
// byte_scan::find_pair_before_sentinel(from, end, first, next, offset,
// accept) the first byte first that accept takes: when byte_scan::
// compares_neighbours, accept is offered only those whose neighbour at
// offset is next, and the sentinel is next and first by turns; otherwise
// every byte first, before a sentinel of first.  All give nullptr when
// there is none.
//
// The board, and every build without INFFILE_X86_SCANS, runs the portable
// word-at-a-time scan; an x86-64 build with it runs the SSE2 one.  Both are
// tested on the host.
#pragma once

#if defined(INFFILE_X86_SCANS)
#include "byte_scan_sse2.h"
#else
#include <cstdint>

#include "word_scan.h"
#endif

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

#if defined(INFFILE_X86_SCANS)
using byte_scan = sse2_scan;
#else
// The widest word the processor loads and subtracts in one instruction.
using byte_scan = word_scan<std::uintptr_t>;
#endif

}  // namespace inffile
#pragma GCC visibility pop
