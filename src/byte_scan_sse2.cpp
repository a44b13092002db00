// The bulk scans 16 bytes at a time with SSE2, which every x86-64 processor
// has.  On a large file the host's lookups are bound by these scans once the
// reads are paid; the board runs byte_scan_portable.cpp instead.
#include <emmintrin.h>

#include "byte_scan.h"

namespace inffile {

namespace {

// The bytes of the 16 at at that equal pattern, one bit each, lowest first.
unsigned equal_bytes(const char* at, __m128i pattern) noexcept
{
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, pattern)));
}

const char* by_bytes(const char* from, const char* end, char first, char second) noexcept
{
    for (; from < end; ++from) {
        if (*from == first || *from == second) {
            return from;
        }
    }
    return nullptr;
}

}  // namespace

const char* find_either_byte(const char* from, const char* end, char first, char second) noexcept
{
    const __m128i pattern_first = _mm_set1_epi8(first);
    const __m128i pattern_second = _mm_set1_epi8(second);
    for (; end - from >= 32; from += 32) {
        const unsigned found = (equal_bytes(from, pattern_first) | equal_bytes(from, pattern_second)) |
                               (equal_bytes(from + 16, pattern_first) | equal_bytes(from + 16, pattern_second))
                                   << 16;
        if (found != 0) {
            return from + __builtin_ctz(found);
        }
    }
    return by_bytes(from, end, first, second);
}

const char* find_byte(const char* from, const char* end, char byte) noexcept
{
    return find_either_byte(from, end, byte, byte);
}

}  // namespace inffile
