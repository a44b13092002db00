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

}  // namespace
