#include "line_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// The C library's own view of the processor.  Its header is written for C:
// clang, unlike GCC, knows no _Bool in C++.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define INFFILE_LIBC_KNOWS_AVX2 1
#endif
#endif

#include "line_reader.h"

namespace inffile {

namespace {

// The last line of a window, from line to end, which the window does not
// finish: undecided while it is spaces alone and shorter than a line.
line_scan last_line(const char* bytes, std::size_t line, std::size_t end) noexcept
{
    if (end - line >= raw_line_max) {
        return {};
    }
    for (std::size_t at = line; at < end; ++at) {
        if (bytes[at] != ' ') {
            return {};
        }
    }
    return {line, false, true};
}

// Whether the size bytes at a and b are the same.  Section names are short,
// and a loop here runs warm, where a call to memcmp would have to bring the
// C library's code back into the instruction cache after every read.
bool same_bytes(const char* a, const char* b, std::size_t size) noexcept
{
    for (std::size_t at = 0; at < size; ++at) {
        if (a[at] != b[at]) {
            return false;
        }
    }
    return true;
}

// The widths' ways of going through a window.  For headers, each calls
// wanted(at) for the "[" bytes in order and stops at the first for which it
// is true; the vector widths call it only for those the name's first byte
// follows, as no other begins a header of the section.  For newlines, each
// gives the first after which a line may begin that a search wants: it may
// pass over a newline only when the byte after it is neither first nor
// second nor a space.

template <class Wanted>
const char* first_byte_of(char byte, const char* from, const char* end, Wanted wanted) noexcept
{
    while (const void* found = std::memchr(from, byte, static_cast<std::size_t>(end - from))) {
        const char* at = static_cast<const char*>(found);
        if (wanted(at)) {
            return at;
        }
        from = at + 1;
    }
    return nullptr;
}

template <class Wanted>
const char* first_bracket_bytes(const char* from, const char* end, char, Wanted wanted) noexcept
{
    return first_byte_of('[', from, end, wanted);
}

const char* next_newline(const char* from, const char* end, char, char) noexcept
{
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

// Calls wanted for the bytes that mask marks, lowest first.
template <class Mask, class Wanted>
const char* first_marked(const char* block, Mask mask, Wanted wanted) noexcept
{
    for (; mask != 0; mask &= mask - 1) {
        const char* at = block + __builtin_ctzll(mask);
        if (wanted(at)) {
            return at;
        }
    }
    return nullptr;
}

#if defined(__SSE2__)

// The vector widths compare a block at a time while a whole block is left,
// then give the rest to memchr.  For newlines they compare each byte and
// the one after it: "here" and "next", one byte apart.

template <class Wanted>
const char* first_bracket_sse2(const char* from, const char* end, char name_first, Wanted wanted) noexcept
{
    const __m128i bracket = _mm_set1_epi8('[');
    const __m128i name = _mm_set1_epi8(name_first);
    const auto marked = [&](const char* at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, bracket), _mm_cmpeq_epi8(next, name))));
    };
    for (; end - from > 32; from += 32) {
        const unsigned found = marked(from) | marked(from + 16) << 16;
        if (found != 0) {
            if (const char* at = first_marked(from, found, wanted)) {
                return at;
            }
        }
    }
    return first_bracket_bytes(from, end, name_first, wanted);
}

template <bool two_bytes>
const char* next_newline_sse2(const char* from, const char* end, char first, char second) noexcept
{
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i wanted_first = _mm_set1_epi8(first);
    const __m128i wanted_second = _mm_set1_epi8(second);
    const auto worth_a_look = [&](const char* at) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        __m128i begins = _mm_or_si128(_mm_cmpeq_epi8(next, wanted_first), _mm_cmpeq_epi8(next, space));
        if constexpr (two_bytes) {
            begins = _mm_or_si128(begins, _mm_cmpeq_epi8(next, wanted_second));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, newline), begins)));
    };
    for (; end - from > 32; from += 32) {
        const unsigned found = worth_a_look(from) | worth_a_look(from + 16) << 16;
        if (found != 0) {
            return from + __builtin_ctz(found);
        }
    }
    return next_newline(from, end, first, second);
}

template <class Wanted>
__attribute__((target("avx2"))) const char* first_bracket_avx2(const char* from, const char* end, char name_first,
                                                               Wanted wanted) noexcept
{
    const __m256i bracket = _mm256_set1_epi8('[');
    const __m256i name = _mm256_set1_epi8(name_first);
    for (; end - from > 64; from += 64) {
        const __m256i low = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), bracket),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 1)), name));
        const __m256i high = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)), bracket),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 33)), name));
        if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) {
            const std::uint64_t found = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                                        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
            if (const char* at = first_marked(from, found, wanted)) {
                return at;
            }
        }
    }
    return first_bracket_sse2(from, end, name_first, wanted);
}

// The newlines among the 32 bytes at at that a wanted line may follow.
template <bool two_bytes>
__attribute__((target("avx2"), always_inline)) inline __m256i worth_a_look_avx2(const char* at, __m256i newline,
                                                                               __m256i space, __m256i first,
                                                                               __m256i second) noexcept
{
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    __m256i begins = _mm256_or_si256(_mm256_cmpeq_epi8(next, first), _mm256_cmpeq_epi8(next, space));
    if constexpr (two_bytes) {
        begins = _mm256_or_si256(begins, _mm256_cmpeq_epi8(next, second));
    }
    return _mm256_and_si256(_mm256_cmpeq_epi8(here, newline), begins);
}

template <bool two_bytes>
__attribute__((target("avx2"))) const char* next_newline_avx2(const char* from, const char* end, char first,
                                                              char second) noexcept
{
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i wanted_first = _mm256_set1_epi8(first);
    const __m256i wanted_second = _mm256_set1_epi8(second);
    for (; end - from > 64; from += 64) {
        const __m256i low = worth_a_look_avx2<two_bytes>(from, newline, space, wanted_first, wanted_second);
        const __m256i high = worth_a_look_avx2<two_bytes>(from + 32, newline, space, wanted_first, wanted_second);
        if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) != 0) {
            const std::uint64_t found = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                                        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
            return from + __builtin_ctzll(found);
        }
    }
    if (end - from > 32) {
        const auto found = static_cast<unsigned>(_mm256_movemask_epi8(
            worth_a_look_avx2<two_bytes>(from, newline, space, wanted_first, wanted_second)));
        if (found != 0) {
            return from + __builtin_ctz(found);
        }
        from += 32;
    }
    return next_newline(from, end, first, second);
}

#endif

// What a line is to a search for first or second.  open: the window ends
// before the line's first byte other than a space.
enum class verdict { wanted, passed, open };

verdict judge_line(const char* bytes, std::size_t line, std::size_t end, char first, char second) noexcept
{
    std::size_t at = line;
    while (at < end && bytes[at] == ' ') {
        ++at;
    }
    if (at == end) {
        return verdict::open;
    }
    return at - line < raw_line_max && (bytes[at] == first || bytes[at] == second) ? verdict::wanted
                                                                                   : verdict::passed;
}

// Scans for lines that begin with first or second.  next_newline(from,
// end, first, second) gives the first newline in [from, end) after which a
// wanted line may begin, or nullptr.
template <class NextNewline>
line_scan find_line(const char* bytes, std::size_t begin, std::size_t end, char first, char second,
                    NextNewline next_newline) noexcept
{
    std::size_t line = begin;
    for (;;) {
        const verdict judged = judge_line(bytes, line, end, first, second);
        if (judged == verdict::wanted) {
            return {line, true, false};
        }
        if (judged == verdict::open) {
            return last_line(bytes, line, end);
        }
        const char* newline = next_newline(bytes + line, bytes + end, first, second);
        if (newline == nullptr) {
            return {};
        }
        line = static_cast<std::size_t>(newline - bytes) + 1;
    }
}

// Scans for the headers of section, going through the "[" bytes with
// first_bracket.
template <class FirstBracket>
line_scan find_header(const char* bytes, std::size_t begin, std::size_t end, std::string_view section,
                      FirstBracket first_bracket) noexcept
{
    std::size_t line = begin;
    // A header of the section has "]" or the name's first byte after "[".
    const char name_first = section.empty() ? ']' : section.front();
    const char* found = first_bracket(bytes + begin, bytes + end, name_first, [&](const char* at) {
        const auto bracket = static_cast<std::size_t>(at - bytes);
        // The name first, as it tells most headers apart at once: every
        // byte of it and of the "]" that the window shows must match.
        const std::size_t name = bracket + 1;
        const std::size_t shown = std::min(section.size(), end - name);
        if (!same_bytes(bytes + name, section.data(), shown) ||
            (name + section.size() < end && bytes[name + section.size()] != ']')) {
            return false;
        }
        // A header when nothing but spaces stands before it on its line.
        line = bracket;
        while (line > begin && bytes[line - 1] == ' ') {
            --line;
        }
        return (line == begin || bytes[line - 1] == '\n') && bracket - line < raw_line_max;
    });
    if (found != nullptr) {
        return {line, true, false};
    }
    // The window's last line is short next to the window: look for its
    // start from the end byte by byte.
    std::size_t last = end;
    while (last > begin && bytes[last - 1] != '\n') {
        --last;
    }
    return last_line(bytes, last, end);
}

}  // namespace

scan_width widest_scan() noexcept
{
#if defined(__SSE2__) && defined(INFFILE_LIBC_KNOWS_AVX2)
    // Which way this goes depends on the processor the tests run on, so one
    // machine takes only one of them; line_scan_test runs every width.
    return CPU_FEATURE_ACTIVE(AVX2) ? scan_width::avx2 : scan_width::sse2;  // GCOVR_EXCL_BR_LINE
#elif defined(__SSE2__)
    return scan_width::sse2;
#else
    return scan_width::bytes;
#endif
}

line_scan find_line_beginning_with(const char* bytes, std::size_t begin, std::size_t end, char first,
                                   char second, scan_width width) noexcept
{
#if defined(__SSE2__)
    const bool two_bytes = first != second;
    if (width == scan_width::avx2) {
        return two_bytes ? find_line(bytes, begin, end, first, second,
                                     next_newline_avx2<true>)
                         : find_line(bytes, begin, end, first, second,
                                     next_newline_avx2<false>);
    }
    if (width == scan_width::sse2) {
        return two_bytes ? find_line(bytes, begin, end, first, second,
                                     next_newline_sse2<true>)
                         : find_line(bytes, begin, end, first, second,
                                     next_newline_sse2<false>);
    }
#else
    static_cast<void>(width);
#endif
    return find_line(bytes, begin, end, first, second,
                     next_newline);
}

line_scan find_header_of(const char* bytes, std::size_t begin, std::size_t end, std::string_view section,
                         scan_width width) noexcept
{
#if defined(__SSE2__)
    if (width == scan_width::avx2) {
        return find_header(bytes, begin, end, section,
                           [](auto... arguments) { return first_bracket_avx2(arguments...); });
    }
    if (width == scan_width::sse2) {
        return find_header(bytes, begin, end, section,
                           [](auto... arguments) { return first_bracket_sse2(arguments...); });
    }
#else
    static_cast<void>(width);
#endif
    return find_header(bytes, begin, end, section,
                       [](auto... arguments) { return first_bracket_bytes(arguments...); });
}

}  // namespace inffile
