// The bulk scans with SSE2, which every x86-64 processor has: on a large
// file the host's lookups are bound by these scans once the reads are paid.
// They find what word_scan.h finds; the board runs that.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

struct sse2_scan {
    // Bytes compared before a branch: four vectors.  A settings file holds
    // a "[" every hundred bytes or so, and a branch taken that often, at no
    // pattern the processor can learn, is mostly mispredicted when taken:
    // the fewer such branches the better.
    static constexpr std::size_t block = 64;

    // The bytes a scan before a sentinel reads past its end, as word_scan.h
    // has it: before a sentinel, the caller has set them to first.
    static constexpr std::size_t sentinel_size = block;

    template <bool either, class Accept, bool before_sentinel = false>
    static const char* find_accepted(const char* from, const char* end, char first, char second,
                                     Accept&& accept) noexcept
    {
        const __m128i pattern_first = _mm_set1_epi8(first);
        const __m128i pattern_second = _mm_set1_epi8(second);
        for (;; from += block) {
            // Before a sentinel, the blocks run on until the sentinel's.
            if constexpr (!before_sentinel) {
                if (end - from < static_cast<std::ptrdiff_t>(block)) {
                    break;
                }
            }
            for (std::uint64_t found = matches_in_block<either>(from, pattern_first, pattern_second); found != 0;
                 found &= found - 1) {
                const char* match = from + std::countr_zero(found);
                if (before_sentinel && match >= end) {
                    return nullptr;
                }
                if (accept(match)) {
                    return match;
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

    static const char* find_before_sentinel(const char* from, const char* end, char byte) noexcept
    {
        const auto every = [](const char*) { return true; };
        return find_accepted<false, decltype(every)&, true>(from, end, byte, byte, every);
    }

private:
    // One bit for each byte of the block at at that is first (or second),
    // in the order of memory; 0, from one test, for a block without any.
    // A function of its own, so that an unoptimised build keeps its vectors
    // in a frame that has gone before accept is called.
    template <bool either>
    static std::uint64_t matches_in_block(const char* at, __m128i pattern_first, __m128i pattern_second) noexcept
    {
        const auto same = [&](std::size_t offset) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
            __m128i equal = _mm_cmpeq_epi8(bytes, pattern_first);
            if constexpr (either) {
                equal = _mm_or_si128(equal, _mm_cmpeq_epi8(bytes, pattern_second));
            }
            return equal;
        };
        const __m128i same0 = same(0);
        const __m128i same1 = same(16);
        const __m128i same2 = same(32);
        const __m128i same3 = same(48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(same0, same1), _mm_or_si128(same2, same3))) == 0) [[likely]] {
            return 0;
        }
        const auto bits = [](__m128i equal) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(equal)));
        };
        return bits(same0) | bits(same1) << 16 | bits(same2) << 32 | bits(same3) << 48;
    }
};

}  // namespace inffile
#pragma GCC visibility pop
