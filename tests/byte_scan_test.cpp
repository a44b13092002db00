// The bulk scans: the portable word-at-a-time scan at the board's word
// width and the host's, and the SSE2 scan where the host has it, find the
// byte a plain walk finds, at every alignment and length, go on past the
// bytes their caller refuses, and never look past the end they are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "word_scan.h"
#if defined(__SSE2__)
#include "byte_scan_sse2.h"
#endif

namespace {

// Finds first or second in [from, end), taking only the bytes whose offset
// from base is odd when odd_only: a caller that refuses some hits.
using finder = const char* (*)(const char* base, const char* from, const char* end, char first, char second,
                               bool odd_only);

const char* plain_find(const char* base, const char* from, const char* end, char first, char second, bool odd_only)
{
    for (; from < end; ++from) {
        if ((*from == first || *from == second) && (!odd_only || (from - base) % 2 == 1)) {
            return from;
        }
    }
    return nullptr;
}

template <class Scan>
const char* scan_either(const char* base, const char* from, const char* end, char first, char second, bool odd_only)
{
    return Scan::template find_accepted<true>(from, end, first, second, [&](const char* at) {
        return !odd_only || (at - base) % 2 == 1;
    });
}

template <class Scan>
const char* scan_one(const char* base, const char* from, const char* end, char first, char, bool odd_only)
{
    if (!odd_only) {
        return Scan::find(from, end, first);
    }
    return Scan::template find_accepted<false>(from, end, first, first,
                                               [&](const char* at) { return (at - base) % 2 == 1; });
}

struct named_finder {
    const char* name;
    finder find;
    bool one_byte;  // looks for first alone
};

const std::vector<named_finder> finders = {
    {"the build's scan, either", scan_either<inffile::byte_scan>, false},
    {"the build's scan, one", scan_one<inffile::byte_scan>, true},
    {"32-bit words, either", scan_either<inffile::word_scan<std::uint32_t>>, false},
    {"32-bit words, one", scan_one<inffile::word_scan<std::uint32_t>>, true},
    {"64-bit words, either", scan_either<inffile::word_scan<std::uint64_t>>, false},
    {"64-bit words, one", scan_one<inffile::word_scan<std::uint64_t>>, true},
#if defined(__SSE2__)
    {"SSE2, either", scan_either<inffile::sse2_scan>, false},
    {"SSE2, one", scan_one<inffile::sse2_scan>, true},
#endif
};

TEST(ByteScan, EveryScanFindsWhatAPlainWalkFinds)
{
    // Bytes the word test flags falsely (0x80 and above, and the byte one
    // above the wanted one next to it) among the wanted ones.
    const std::string alphabet = "ab[\n \x80\xff\x5c\x5a\x01";
    std::mt19937 random(7);
    // The scans are given runs inside a larger buffer, so that a load past
    // the end would read bytes that could match: the end is honoured.
    std::vector<char> buffer(300);
    for (int round = 0; round < 3000; ++round) {
        for (char& byte : buffer) {
            byte = alphabet[random() % alphabet.size()];
        }
        const std::size_t begin = random() % 40;
        const std::size_t length = random() % 5 == 0 ? random() % 250 : random() % 40;
        const char first = "[\n\xff"[random() % 3];
        const char second = "a\x5b"[random() % 2];
        const bool odd_only = random() % 2 == 0;
        const char* base = buffer.data();
        const char* from = base + begin;
        const char* end = from + length;
        for (const auto& [name, find, one_byte] : finders) {
            const char* expected = plain_find(base, from, end, first, one_byte ? first : second, odd_only);
            ASSERT_EQ(find(base, from, end, first, second, odd_only), expected)
                << name << ", round " << round << ", offset " << begin << ", length " << length
                << (odd_only ? ", odd offsets only" : "");
        }
    }
}

TEST(ByteScan, AnEmptyRunHoldsNothing)
{
    const char bytes[] = "[";
    for (const auto& [name, find, one_byte] : finders) {
        EXPECT_EQ(find(bytes, bytes, bytes, '[', '[', false), nullptr) << name;
    }
}

// The scans for a byte with a given neighbour: each hands accept every
// byte whose neighbour is the one given, in order, up to the one it takes;
// a scan that compares neighbours (SSE2), before a sentinel of the
// neighbour and the byte by turns, nothing else; the others, before a
// sentinel of the byte, every byte.
struct pair_scan {
    const char* name;
    std::size_t sentinel_size;
    bool compares_neighbours;
    const char* (*find)(const char* from, const char* end, char first, char next, std::ptrdiff_t offset,
                        std::vector<const char*>& offered, const char* taken);
};

template <class Scan>
const char* scan_pair(const char* from, const char* end, char first, char next, std::ptrdiff_t offset,
                      std::vector<const char*>& offered, const char* taken)
{
    return Scan::find_pair_before_sentinel(from, end, first, next, offset, [&](const char* at) {
        offered.push_back(at);
        return at == taken;
    });
}

template <class Scan>
constexpr pair_scan pair_scan_of(const char* name)
{
    return {name, Scan::sentinel_size, Scan::compares_neighbours, scan_pair<Scan>};
}

const std::vector<pair_scan> pair_scans = {
    pair_scan_of<inffile::word_scan<std::uint32_t>>("32-bit words"),
    pair_scan_of<inffile::word_scan<std::uint64_t>>("64-bit words"),
#if defined(__SSE2__)
    pair_scan_of<inffile::sse2_scan>("SSE2"),
#endif
};

TEST(ByteScan, APairScanOffersEveryByteWithItsNeighbourUpToTheOneTaken)
{
    // Mostly bytes that no scan flags, so that some blocks hold none of
    // those it looks at.
    const std::string alphabet = std::string(24, 'z') + "gge\n\x80\xff";
    std::mt19937 random(11);
    std::vector<char> buffer(400);
    for (int round = 0; round < 3000; ++round) {
        for (char& byte : buffer) {
            byte = alphabet[random() % alphabet.size()];
        }
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(random() % 3) - 1;
        const char first = 'g';
        const char next = offset == 0 ? first : "ge\n"[random() % 3];
        // The neighbour before the first byte scanned is the caller's to read.
        char* const from = buffer.data() + 1 + random() % 40;
        char* const end = from + (random() % 5 == 0 ? random() % 250 : random() % 60);
        // The neighbour after the last byte is the sentinel's first.
        *end = next;
        std::vector<const char*> every;
        std::vector<const char*> with_neighbour;
        for (const char* byte = from; byte < end; ++byte) {
            if (*byte == first) {
                every.push_back(byte);
                if (byte[offset] == next) {
                    with_neighbour.push_back(byte);
                }
            }
        }
        // Each round takes none of them, or one with its neighbour.
        const char* taken = nullptr;
        if (!with_neighbour.empty() && random() % 2 == 0) {
            taken = with_neighbour[random() % with_neighbour.size()];
        }
        for (const auto& scan : pair_scans) {
            for (std::size_t i = 0; i < scan.sentinel_size; ++i) {
                end[i] = scan.compares_neighbours && i % 2 == 0 ? next : first;
            }
            std::vector<const char*> expected;
            for (const char* byte : scan.compares_neighbours ? with_neighbour : every) {
                expected.push_back(byte);
                if (byte == taken) {
                    break;
                }
            }
            std::vector<const char*> offered;
            ASSERT_EQ(scan.find(from, end, first, next, offset, offered, taken), taken)
                << scan.name << ", round " << round;
            ASSERT_EQ(offered, expected) << scan.name << ", round " << round << ", offset " << offset;
        }
    }
}

}  // namespace
