// Finding a byte in a run of bytes a machine word at a time, in portable
// C++: the scan the board runs, which has no vector instructions.
//
// A word holds sizeof(Word) bytes.  Comparing a word with a pattern that
// repeats the wanted byte gives zero bytes where they are equal, and
// (x ^ pattern) - ones sets the top bit of every zero byte of x ^ pattern.
// It sets it for the bytes of 0x81 and above too, and may for the byte above
// a zero one, so a flagged word is looked at byte by byte; but it never
// misses a zero byte, so a word it does not flag holds no wanted byte.  The
// test means the same on a big-endian and a little-endian processor: it
// only ever asks whether a word is flagged, never which of its bytes is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace inffile {

template <class Word>
struct word_scan {
    static constexpr Word ones = static_cast<Word>(~Word{0}) / 0xff;  // 0x01 in every byte
    static constexpr Word tops = ones << 7;                            // 0x80 in every byte
    // Words compared before a branch: fewer branches, and the loads of one
    // block go on while the compares of the last run.
    static constexpr std::size_t block = 4 * sizeof(Word);

    static constexpr Word repeated(char byte) noexcept
    {
        return ones * static_cast<unsigned char>(byte);
    }

    // value, kept in a register.  A compiler that sees a constant builds it
    // anew in every use from halves (two instructions each on the board),
    // where a register holds it for one.
    static Word in_register(Word value) noexcept
    {
        asm("" : "+r"(value));
        return value;
    }

    static Word load(const char* at) noexcept
    {
        Word word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }

    // Where a flag of (x ^ pattern) - ones may stand, before the top bits
    // are picked out.
    static constexpr Word may_hold(Word word, Word pattern, Word one_in_each) noexcept
    {
        return (word ^ pattern) - one_in_each;
    }

    // The first byte of the block at from that is first or second, or
    // nullptr; a word flagged only falsely is passed over.
    static const char* in_block(const char* from, char first, char second, Word flags[4], Word top_bits) noexcept
    {
        for (std::size_t word = 0; word < 4; ++word) {
            if ((flags[word] & top_bits) != 0) {
                const char* at = from + word * sizeof(Word);
                for (std::size_t byte = 0; byte < sizeof(Word); ++byte) {
                    if (at[byte] == first || at[byte] == second) {
                        return at + byte;
                    }
                }
            }
        }
        return nullptr;
    }

    // The first of first or second in [from, end), or nullptr.
    static const char* find_either(const char* from, const char* end, char first, char second) noexcept
    {
        // Byte by byte up to a word boundary, so that every load below is
        // aligned: the board's processor may split or trap on others.
        while (from < end && reinterpret_cast<std::uintptr_t>(from) % sizeof(Word) != 0) {
            if (*from == first || *from == second) {
                return from;
            }
            ++from;
        }
        const Word pattern_first = in_register(repeated(first));
        const Word pattern_second = in_register(repeated(second));
        const Word one_in_each = in_register(ones);
        const Word top_bits = in_register(tops);
        for (; static_cast<std::size_t>(end - from) >= block; from += block) {
            Word flags[4];
            for (std::size_t word = 0; word < 4; ++word) {
                const Word bytes = load(from + word * sizeof(Word));
                flags[word] = may_hold(bytes, pattern_first, one_in_each) | may_hold(bytes, pattern_second, one_in_each);
            }
            if (((flags[0] | flags[1] | flags[2] | flags[3]) & top_bits) != 0) {
                if (const char* at = in_block(from, first, second, flags, top_bits)) {
                    return at;
                }
            }
        }
        for (; from < end; ++from) {
            if (*from == first || *from == second) {
                return from;
            }
        }
        return nullptr;
    }

    // The first byte in [from, end), or nullptr.  The same walk as
    // find_either with half the compares.
    static const char* find(const char* from, const char* end, char byte) noexcept
    {
        while (from < end && reinterpret_cast<std::uintptr_t>(from) % sizeof(Word) != 0) {
            if (*from == byte) {
                return from;
            }
            ++from;
        }
        const Word pattern = in_register(repeated(byte));
        const Word one_in_each = in_register(ones);
        const Word top_bits = in_register(tops);
        for (; static_cast<std::size_t>(end - from) >= block; from += block) {
            Word flags[4];
            for (std::size_t word = 0; word < 4; ++word) {
                flags[word] = may_hold(load(from + word * sizeof(Word)), pattern, one_in_each);
            }
            if (((flags[0] | flags[1] | flags[2] | flags[3]) & top_bits) != 0) {
                if (const char* at = in_block(from, byte, byte, flags, top_bits)) {
                    return at;
                }
            }
        }
        for (; from < end; ++from) {
            if (*from == byte) {
                return from;
            }
        }
        return nullptr;
    }
};

}  // namespace inffile
