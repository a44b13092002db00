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

    // The bytes a scan before a sentinel reads past its end: a block from
    // the sentinel's second byte, where a scan of pairs stops, and the
    // neighbour of that block's last byte.  (A vector more, so that the
    // window before the sentinel stays a whole number of them.)
    static constexpr std::size_t sentinel_size = block + 16;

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

    // Whether find_pair_before_sentinel compares the neighbours itself.
    static constexpr bool compares_neighbours = true;

    // The first byte in [from, end) that is first, whose neighbour at
    // offset from it (-1, 0 or 1) is next, and that accept takes, before a
    // sentinel of next and first by turns: the caller has set the
    // sentinel_size bytes from end on so, and the neighbour of each byte
    // from on is the caller's to read.  A large file holds the rarest byte
    // of a key in many blocks, and few of them hold the next byte of the
    // key beside it: the neighbours of a block are compared at once, and
    // most hits cost no branch of their own.
    template <class Accept>
    static const char* find_pair_before_sentinel(const char* from, const char* end, char first, char next,
                                                 std::ptrdiff_t offset, Accept&& accept) noexcept
    {
        const __m128i pattern_first = _mm_set1_epi8(first);
        const __m128i pattern_next = _mm_set1_epi8(next);
        for (;; from += block) {
            for (std::uint64_t found = pairs_in_block(from, offset, pattern_first, pattern_next); found != 0;
                 found &= found - 1) {
                const char* match = from + std::countr_zero(found);
                if (match >= end) {
                    return nullptr;
                }
                if (accept(match)) {
                    return match;
                }
            }
        }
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
    // Compares each byte of the block at at with first (or second), into
    // equal, a vector for each 16 bytes; whether any is either, from one
    // test.
    template <bool either>
    static bool compare_block(const char* at, __m128i pattern_first, __m128i pattern_second,
                              __m128i (&equal)[4]) noexcept
    {
        for (std::size_t part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            equal[part] = _mm_cmpeq_epi8(bytes, pattern_first);
            if constexpr (either) {
                equal[part] = _mm_or_si128(equal[part], _mm_cmpeq_epi8(bytes, pattern_second));
            }
        }
        return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(equal[0], equal[1]), _mm_or_si128(equal[2], equal[3]))) !=
               0;
    }

    // One bit for each byte of equal's vectors, in the order of memory.
    static std::uint64_t bits_of(const __m128i (&equal)[4]) noexcept
    {
        std::uint64_t bits = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(equal[part]))) << (16 * part);
        }
        return bits;
    }

    // One bit for each byte of the block at at that is first (or second),
    // in the order of memory; 0, from one test, for a block without any.
    // A function of its own, so that an unoptimised build keeps its vectors
    // in a frame that has gone before accept is called.
    template <bool either>
    static std::uint64_t matches_in_block(const char* at, __m128i pattern_first, __m128i pattern_second) noexcept
    {
        __m128i equal[4];
        if (!compare_block<either>(at, pattern_first, pattern_second, equal)) [[likely]] {
            return 0;
        }
        return bits_of(equal);
    }

    // The same for bytes first whose neighbour at offset is next.  The
    // neighbours are compared only in a block that holds first: most
    // blocks do not, and cost no more than in a scan for first alone.
    static std::uint64_t pairs_in_block(const char* at, std::ptrdiff_t offset, __m128i pattern_first,
                                        __m128i pattern_next) noexcept
    {
        __m128i equal[4];
        if (!compare_block<false>(at, pattern_first, pattern_first, equal)) [[likely]] {
            return 0;
        }
        for (std::size_t part = 0; part < 4; ++part) {
            const __m128i neighbours = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part + offset));
            equal[part] = _mm_and_si128(equal[part], _mm_cmpeq_epi8(neighbours, pattern_next));
        }
        return bits_of(equal);
    }
};

}  // namespace inffile
#pragma GCC visibility pop
