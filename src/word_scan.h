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
    template <class Value>
    static Value in_register(Value value) noexcept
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

    // Where the top bit of a byte is set, (x ^ pattern) - ones flags it.
    static constexpr Word may_hold(Word word, Word pattern, Word one_in_each) noexcept
    {
        return (word ^ pattern) - one_in_each;
    }

    // The first byte in [from, end) that is first or, when either, second,
    // and that accept(at) takes; nullptr when there is none.  accept is
    // called for the matching bytes in order, and the scan goes on after
    // those it refuses without starting over.
    template <bool either, class Accept>
    static const char* find_accepted(const char* from, const char* end, char first, char second,
                                     Accept accept) noexcept
    {
        const auto matches = [&](char byte) { return byte == first || (either && byte == second); };
        // Byte by byte up to a word boundary, so that every load below is
        // aligned: the board's processor may split or trap on others.
        for (; from < end && reinterpret_cast<std::uintptr_t>(from) % sizeof(Word) != 0; ++from) {
            if (matches(*from) && accept(from)) {
                return from;
            }
        }
        const Word pattern_first = in_register(repeated(first));
        const Word pattern_second = in_register(repeated(second));
        const Word one_in_each = in_register(ones);
        const Word top_bits = in_register(tops);
        const auto flags_of = [&](Word bytes) {
            Word flags = may_hold(bytes, pattern_first, one_in_each);
            if constexpr (either) {
                flags |= may_hold(bytes, pattern_second, one_in_each);
            }
            return flags & top_bits;
        };
        // The bytes of a flagged word, one by one: a word flagged only
        // falsely, or whose matches accept refuses, gives nullptr.
        const auto in_word = [&](const char* word, Word flags) -> const char* {
            if (flags != 0) {
                for (std::size_t byte = 0; byte < sizeof(Word); ++byte) {
                    if (matches(word[byte]) && accept(word + byte)) {
                        return word + byte;
                    }
                }
            }
            return nullptr;
        };
        const char* const blocks_end = from + static_cast<std::size_t>(end - from) / block * block;
        for (; from != blocks_end; from += block) {
            const Word flags0 = flags_of(load(from));
            const Word flags1 = flags_of(load(from + sizeof(Word)));
            const Word flags2 = flags_of(load(from + 2 * sizeof(Word)));
            const Word flags3 = flags_of(load(from + 3 * sizeof(Word)));
            if ((flags0 | flags1 | flags2 | flags3) != 0) [[unlikely]] {
                // In order, and no further than the first byte accepted:
                // accept may remember what it took.  The block's address is
                // taken through a register, or the compiler keeps a pointer
                // for each word in the loop above, four more additions a
                // block.
                const char* const words = in_register(from);
                const char* at = in_word(words, flags0);
                if (at == nullptr) {
                    at = in_word(words + sizeof(Word), flags1);
                }
                if (at == nullptr) {
                    at = in_word(words + 2 * sizeof(Word), flags2);
                }
                if (at == nullptr) {
                    at = in_word(words + 3 * sizeof(Word), flags3);
                }
                if (at != nullptr) {
                    return at;
                }
            }
        }
        for (; from < end; ++from) {
            if (matches(*from) && accept(from)) {
                return from;
            }
        }
        return nullptr;
    }

    // The first byte in [from, end) equal to byte, or nullptr.
    static const char* find(const char* from, const char* end, char byte) noexcept
    {
        return find_accepted<false>(from, end, byte, byte, [](const char*) { return true; });
    }
};

}  // namespace inffile
