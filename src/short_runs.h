// Comparing, copying, clearing and searching short runs of bytes a word at
// a time.
//
// Names, headers, values and the rest of a line are a few dozen bytes at
// most.  On the board a call into the C library's memcmp, memcpy or memset
// costs more than that many bytes do, and a byte loop four instructions a
// byte; these move a word a loop, and start anywhere.  Words go through std::memcpy of a fixed size, which the
// compiler turns into one load or store of the width the processor allows
// at any address, and the last, partial word is the one that ends the run,
// overlapping the one before, so that no byte outside the run is touched.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "word_scan.h"

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile::short_runs {

using word = std::uintptr_t;

// at, as the compiler may not follow it: kept in a register, as word_scan.h
// keeps its constants.  The loops below step through it, or the compiler
// would see in them the memcmp, memcpy and memset they replace and call
// those after all.
inline std::size_t opaque(std::size_t at) noexcept
{
    return word_scan<word>::in_register(at);
}

inline word load(const char* at) noexcept
{
    return word_scan<word>::load(at);
}

inline void store(char* at, word value) noexcept
{
    std::memcpy(at, &value, sizeof value);
}

// Whether the size bytes at a and at b are the same.
inline bool same(const char* a, const char* b, std::size_t size) noexcept
{
    if (size < sizeof(word)) {
        for (std::size_t at = 0; at < size; at = opaque(at + 1)) {
            if (a[at] != b[at]) {
                return false;
            }
        }
        return true;
    }
    const std::size_t last = size - sizeof(word);
    for (std::size_t at = 0; at < last; at = opaque(at + sizeof(word))) {
        if (load(a + at) != load(b + at)) {
            return false;
        }
    }
    return load(a + last) == load(b + last);
}

// Runs to clear longer than this are the C library's, whose loops move
// more than a word at a time.
inline constexpr std::size_t longest_short_run = 16 * sizeof(word);

// Copies size bytes from from to to; the two runs must not overlap.  Always
// a word at a time: what is copied is a value, at most a line, and most
// values are short.  A function that may call memcpy also pays, on the
// board, for finding the C library's entry points on every call.
inline void copy(char* to, const char* from, std::size_t size) noexcept
{
    if (size < sizeof(word)) {
        for (std::size_t at = 0; at < size; at = opaque(at + 1)) {
            to[at] = from[at];
        }
        return;
    }
    const std::size_t last = size - sizeof(word);
    const word last_word = load(from + last);
    for (std::size_t at = 0; at < last; at = opaque(at + sizeof(word))) {
        store(to + at, load(from + at));
    }
    store(to + last, last_word);
}

// Sets count words from to on to zero; the compiler unrolls the loop.
template <std::size_t count>
inline void clear_words(char* to) noexcept
{
    for (std::size_t at = 0; at < count; ++at) {
        store(to + at * sizeof(word), 0);
    }
}

// Sets size bytes at to to zero.  A run of up to longest_short_run bytes
// is cleared with no loop: the same number of words from its start and
// to its end, overlapping in the middle.  What follows a value in dst is
// often most of dst.
inline void clear(char* to, std::size_t size) noexcept
{
    if (size > longest_short_run) {
        std::memset(to, 0, size);
        return;
    }
    if (size < sizeof(word)) {
        for (std::size_t at = 0; at < size; at = opaque(at + 1)) {
            to[at] = '\0';
        }
        return;
    }
    char* const end = to + size;
    if (size <= 2 * sizeof(word)) {
        clear_words<1>(to);
        clear_words<1>(end - sizeof(word));
    } else if (size <= 4 * sizeof(word)) {
        clear_words<2>(to);
        clear_words<2>(end - 2 * sizeof(word));
    } else if (size <= 8 * sizeof(word)) {
        clear_words<4>(to);
        clear_words<4>(end - 4 * sizeof(word));
    } else {
        clear_words<8>(to);
        clear_words<8>(end - 8 * sizeof(word));
    }
}

// The first of the size bytes at text that is one of bytes, or nullptr.  A
// word at a time: flags_of(word) sets the top bit of every byte of the word
// that is one of them, and may of others, so a word it does not flag holds
// none, and only the bytes a flagged one marks are compared.  Where the run
// begins does not matter: there is no loop up to a word boundary, which
// would cost more than the short run itself.
template <class FlagsOf, class... Bytes>
inline const char* find_flagged(const char* text, std::size_t size, FlagsOf flags_of, Bytes... bytes) noexcept
{
    const auto is_one = [bytes...](char c) noexcept { return ((c == bytes) || ...); };
    if (size < sizeof(word)) {
        for (std::size_t at = 0; at < size; at = opaque(at + 1)) {
            if (is_one(text[at])) {
                return text + at;
            }
        }
        return nullptr;
    }
    using scan = word_scan<word>;
    const auto first_marked_in = [&](const char* run, word flags) noexcept -> const char* {
        for (word mask = flags; mask != 0; mask = scan::without_first_byte(mask)) {
            const char* const byte = run + scan::first_byte(mask);
            if (is_one(*byte)) {
                return byte;
            }
        }
        return nullptr;
    };
    const std::size_t last = size - sizeof(word);
    for (std::size_t at = 0; at < last; at = opaque(at + sizeof(word))) {
        if (const word flags = flags_of(load(text + at)); flags != 0) {
            if (const char* found = first_marked_in(text + at, flags)) {
                return found;
            }
        }
    }
    // The bytes of the last word that the loop compared already are none
    // of them.
    return first_marked_in(text + last, flags_of(load(text + last)));
}

// The constants of the tests below, in registers, as word_scan.h keeps them.
inline word in_register(word value) noexcept
{
    return word_scan<word>::in_register(value);
}

// The first of the size bytes at text that is one of bytes, or nullptr,
// by the test word_scan.h explains, one pattern a byte.
// Its constants are made where it runs (a volatile statement, which the
// compiler does not move out of a loop around it): a search inlines it on
// a rare path of its scan, and constants kept for it through the scan's
// loop would take registers that loop needs.
template <class... Bytes>
inline const char* find_any_of(const char* text, std::size_t size, Bytes... bytes) noexcept
{
    const auto made_here = [](word value) noexcept {
        asm volatile("" : "+r"(value));
        return value;
    };
    const word ones = made_here(~word{0} / 0xff);
    const word tops = made_here(ones << 7);
    const std::array<word, sizeof...(Bytes)> patterns{made_here(ones * static_cast<unsigned char>(bytes))...};
    const auto flags_of = [&](word value) noexcept {
        word flags = 0;
        for (const word pattern : patterns) {
            flags |= (value ^ pattern) - ones;
        }
        return flags & tops;
    };
    return find_flagged(text, size, flags_of, bytes...);
}

// The same for two bytes or more, all below 0x7f, by a test that asks once
// a word whether it holds a byte below the largest of them plus one: fewer
// instructions than a pattern a byte, for false alarms on the other bytes
// below it.  For runs that seldom hold those, such as a name's or a value's
// bytes, whose only such bytes are their few spaces; a whole line holds
// many more.
template <char... Bytes>
inline const char* find_first_of(const char* text, std::size_t size) noexcept
{
    static_assert(sizeof...(Bytes) >= 2, "for one byte, a pattern costs no more");
    static_assert(((static_cast<unsigned char>(Bytes) < 0x7f) && ...), "the test below misses bytes of 0x7f and above");
    constexpr word limit_byte = std::max({static_cast<word>(static_cast<unsigned char>(Bytes))...}) + 1;
    const word ones = in_register(~word{0} / 0xff);
    const word tops = in_register(ones << 7);
    const word limit = in_register(ones * limit_byte);
    // A byte below limit leaves its top bit set, where its own was clear,
    // whether or not the byte below it borrows: with limit at most 0x7f,
    // even a zero byte that lends one more stays at 0x80 or above.
    const auto flags_of = [&](word value) noexcept { return (value - limit) & ~value & tops; };
    return find_flagged(text, size, flags_of, Bytes...);
}

inline const char* find_either(const char* text, std::size_t size, char a, char b) noexcept
{
    return find_any_of(text, size, a, b);
}

// The first of the size bytes at text that is byte, or nullptr.
inline const char* find(const char* text, std::size_t size, char byte) noexcept
{
    return find_any_of(text, size, byte);
}

}  // namespace inffile::short_runs
#pragma GCC visibility pop
