// Finding a byte in a run of bytes a machine word at a time, in portable
// C++: the scan the board runs, which has no vector instructions.
//
// A word holds sizeof(Word) bytes.  Comparing a word with a pattern that
// repeats the wanted byte gives zero bytes where they are equal, and
// (x ^ pattern) - ones sets the top bit of every zero byte.  It sets it for
// the bytes of 0x81 and above too, and may for the byte above a zero one,
// but it never misses a zero byte: a block of words it does not flag holds
// no wanted byte, and in a flagged word only the bytes it flags are
// compared.  Text is mostly below 0x80, so false flags are rare while the
// wanted byte is below 0x80 too; for a wanted byte of 0x80 or above every
// word of plain text is flagged, which is why the reader never looks for
// one where it has a choice.
//
// Which bit of a word holds the first byte in memory depends on the
// processor's byte order, so first_byte() asks std::endian: the board is
// big-endian, the host little-endian, and the tests run on both.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

// What a plain find takes: every match.  A type of its own, so that the
// scan knows at compile time that there is nothing to ask.
struct accept_every_match {
    constexpr bool operator()(const char*) const noexcept { return true; }
};

template <class Word>
struct word_scan {
    static constexpr Word ones = static_cast<Word>(~Word{0}) / 0xff;  // 0x01 in every byte
    static constexpr Word tops = ones << 7;                            // 0x80 in every byte
    // Words compared before a branch: fewer branches, and the loads of one
    // block go on while the compares of the last run.
    static constexpr std::size_t words_per_block = 4;
    static constexpr std::size_t block = words_per_block * sizeof(Word);

    static constexpr Word repeated(char byte) noexcept
    {
        return ones * static_cast<unsigned char>(byte);
    }

    // value, kept in a register (an empty GNU asm statement, which GCC and
    // Clang both take).  A compiler that sees a constant builds it
    // anew in every use from halves (two instructions each on the board),
    // where a register holds it for one; and one that sees a pointer keeps a
    // copy of it for every offset it is used at.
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

    // The index in memory of the first byte whose top bit mask sets, and
    // mask without it.
    static constexpr std::size_t first_byte(Word mask) noexcept
    {
        if constexpr (std::endian::native == std::endian::big) {
            return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
        } else {
            return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
        }
    }

    static constexpr Word without_first_byte(Word mask) noexcept
    {
        if constexpr (std::endian::native == std::endian::big) {
            // Shifted out and back, which needs no constant in a register.
            // A mask's bits are the top bits of bytes, so the first is
            // never the last bit and the shift is less than a word.
            const auto through_first = static_cast<unsigned>(std::countl_zero(mask)) + 1;
            return static_cast<Word>(static_cast<Word>(mask << through_first) >> through_first);
        } else {
            return mask & (mask - 1);
        }
    }

    // The bytes a scan before a sentinel reads past its end.
    static constexpr std::size_t sentinel_size = block;

    // The first byte in [from, end) that is first or, when either, second,
    // and that accept(at) takes; nullptr when there is none.  accept is
    // called for the matching bytes in order, and the scan goes on after
    // those it refuses without starting over.  It is taken by reference, so
    // that what it remembers is the caller's.
    //
    // Before a sentinel, the caller has set the sentinel_size bytes from end
    // on to first: the scan then stops at them, and its loop over whole
    // blocks need not ask where the run ends.  Without one, it goes a word
    // at a time, then a byte.
    template <bool either, class Accept, bool before_sentinel = false>
    static const char* find_accepted(const char* from, const char* end, char first, char second,
                                     Accept&& accept) noexcept
    {
        const auto matches = [&](char byte) {
            if constexpr (either) {
                return byte == first || byte == second;
            } else {
                return byte == first;
            }
        };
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
        const auto flags_of = [&](Word word) {
            Word flags = (word ^ pattern_first) - one_in_each;
            if constexpr (either) {
                flags |= (word ^ pattern_second) - one_in_each;
            }
            return flags;
        };
        const auto may_hold = [&](const char* at) { return flags_of(load(at)); };
        // The bytes of the word at at that its flags mark, in order, no
        // further than the first match accepted: accept may remember what
        // it took.  A flag may be false, so each flagged byte is compared.
        // Inlined at each use, with accept inlined into it: left out of
        // line, as GCC leaves it once accept grows, every flagged word
        // would cost a call.
        const auto accepted_in = [&](const char* at, Word flags) __attribute__((always_inline)) -> const char* {
            for (Word mask = flags & top_bits; mask != 0; mask = without_first_byte(mask)) {
                const char* byte = at + first_byte(mask);
                if (before_sentinel && byte >= end) {
                    return end;
                }
                if (matches(*byte)) {
                    if constexpr (std::is_same_v<Accept, accept_every_match>) {
                        return byte;
                    } else if (accept(byte)) {
                        return byte;
                    }
                }
            }
            return nullptr;
        };
        if constexpr (before_sentinel) {
            // The loop is turned so that the load of a block's first word
            // follows the step to it: the board's processor does both in one
            // instruction, which loads and updates the pointer.
            Word first_word = load(from);
            for (;;) {
                const Word flags0 = flags_of(first_word);
                const Word flags1 = may_hold(from + sizeof(Word));
                const Word flags2 = may_hold(from + 2 * sizeof(Word));
                const Word flags3 = may_hold(from + 3 * sizeof(Word));
                if (((flags0 | flags1 | flags2 | flags3) & top_bits) != 0) [[unlikely]] {
                    const char* const words = in_register(from);
                    const char* match = accepted_in(words, flags0);
                    if (match == nullptr) {
                        match = accepted_in(words + sizeof(Word), flags1);
                    }
                    if (match == nullptr) {
                        match = accepted_in(words + 2 * sizeof(Word), flags2);
                    }
                    if (match == nullptr) {
                        match = accepted_in(words + 3 * sizeof(Word), flags3);
                    }
                    if (match != nullptr) {
                        return match != end ? match : nullptr;
                    }
                }
                from += block;
                first_word = load(from);
            }
        }
        // A scan that must ask where the run ends goes a word at a time: the
        // reader's scans, which run long, all go before a sentinel.
        for (; static_cast<std::size_t>(end - from) >= sizeof(Word); from += sizeof(Word)) {
            if (const Word flags = may_hold(from); (flags & top_bits) != 0) {
                if (const char* match = accepted_in(in_register(from), flags)) {
                    return match;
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

    // Whether find_pair_before_sentinel compares the neighbours itself.
    // On the board a neighbour compared here costs more instructions than
    // one that accept compares among the other bytes it looks at: this
    // scan offers accept every byte first.
    static constexpr bool compares_neighbours = false;

    // find_accepted for first before a sentinel of first: the scan for
    // bytes first whose neighbour at offset is next that the SSE2 scan
    // makes, with the neighbours left to accept.
    template <class Accept>
    static const char* find_pair_before_sentinel(const char* from, const char* end, char first, char /*next*/,
                                                 std::ptrdiff_t /*offset*/, Accept&& accept) noexcept
    {
        return find_accepted<false, Accept&, true>(from, end, first, first, accept);
    }

    // The first byte in [from, end) equal to byte, or nullptr.
    static const char* find(const char* from, const char* end, char byte) noexcept
    {
        return find_accepted<false>(from, end, byte, byte, accept_every_match{});
    }

    // The same before a sentinel of byte.
    static const char* find_before_sentinel(const char* from, const char* end, char byte) noexcept
    {
        return find_accepted<false, accept_every_match, true>(from, end, byte, byte, accept_every_match{});
    }
};

}  // namespace inffile
#pragma GCC visibility pop
