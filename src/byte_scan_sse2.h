// The bulk scans 16 bytes at a time with SSE2, which every x86-64 processor
// has: on a large file the host's lookups are bound by these scans once the
// reads are paid.  They find what word_scan.h finds; the board runs that.
#pragma once

#include <emmintrin.h>

#include <cstddef>

namespace inffile {

struct sse2_scan {
    // The bytes a scan before a sentinel reads past its end, as word_scan.h
    // has it: before a sentinel, the caller has set them to first.
    static constexpr std::size_t sentinel_size = 32;

    template <bool either, class Accept, bool before_sentinel = false>
    static const char* find_accepted(const char* from, const char* end, char first, char second,
                                     Accept accept) noexcept
    {
        const __m128i pattern_first = _mm_set1_epi8(first);
        const __m128i pattern_second = _mm_set1_epi8(second);
        const auto equal = [&](const char* at) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            __m128i same = _mm_cmpeq_epi8(bytes, pattern_first);
            if constexpr (either) {
                same = _mm_or_si128(same, _mm_cmpeq_epi8(bytes, pattern_second));
            }
            return static_cast<unsigned>(_mm_movemask_epi8(same));
        };
        if constexpr (before_sentinel) {
            for (;; from += 32) {
                for (unsigned found = equal(from) | equal(from + 16) << 16; found != 0; found &= found - 1) {
                    const char* at = from + __builtin_ctz(found);
                    if (at >= end) {
                        return nullptr;
                    }
                    if (accept(at)) {
                        return at;
                    }
                }
            }
        }
        for (; end - from >= 32; from += 32) {
            for (unsigned found = equal(from) | equal(from + 16) << 16; found != 0; found &= found - 1) {
                const char* at = from + __builtin_ctz(found);
                if (accept(at)) {
                    return at;
                }
            }
        }
        for (; from < end; ++from) {
            bool matches = *from == first;
            if constexpr (either) {
                matches = matches || *from == second;
            }
            if (matches && accept(from)) {
                return from;
            }
        }
        return nullptr;
    }

    static const char* find(const char* from, const char* end, char byte) noexcept
    {
        return find_accepted<false>(from, end, byte, byte, [](const char*) { return true; });
    }
};

}  // namespace inffile
