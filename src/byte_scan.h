// The bulk scans under the line reader: where in a run of bytes the next
// byte of interest stands.  A lookup spends its time on a large file here,
// passing over the lines it does not need.
//
// Every build has the portable word-at-a-time scans (byte_scan_portable.cpp),
// and the board runs them.  An x86 build may run SSE2 scans in their place
// (INFFILE_X86_SCANS, byte_scan_sse2.cpp); both find the same bytes.
#pragma once

namespace inffile {

// The first byte in [from, end) equal to byte, or nullptr.
const char* find_byte(const char* from, const char* end, char byte) noexcept;

// The first byte in [from, end) equal to first or second, or nullptr.
const char* find_either_byte(const char* from, const char* end, char first, char second) noexcept;

}  // namespace inffile
