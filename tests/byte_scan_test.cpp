// The bulk scans: the build's own, and the portable word-at-a-time scan at
// the board's word width and the host's, find the byte a plain walk finds,
// at every alignment and length, and never look past the end they are given.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "byte_scan.h"
#include "word_scan.h"

namespace {

using finder = const char* (*)(const char*, const char*, char, char);

const char* plain_find(const char* from, const char* end, char first, char second)
{
    for (; from < end; ++from) {
        if (*from == first || *from == second) {
            return from;
        }
    }
    return nullptr;
}

template <class Word>
const char* word_find_either(const char* from, const char* end, char first, char second)
{
    return inffile::word_scan<Word>::find_either(from, end, first, second);
}

template <class Word>
const char* word_find(const char* from, const char* end, char first, char)
{
    return inffile::word_scan<Word>::find(from, end, first);
}

const char* build_find(const char* from, const char* end, char first, char)
{
    return inffile::find_byte(from, end, first);
}

struct named_finder {
    const char* name;
    finder find;
    bool one_byte;  // looks for first alone
};

const std::vector<named_finder> finders = {
    {"the build's find_either_byte", inffile::find_either_byte, false},
    {"the build's find_byte", build_find, true},
    {"32-bit words, either", word_find_either<std::uint32_t>, false},
    {"32-bit words, one", word_find<std::uint32_t>, true},
    {"64-bit words, either", word_find_either<std::uint64_t>, false},
    {"64-bit words, one", word_find<std::uint64_t>, true},
};

TEST(ByteScan, EveryScanFindsWhatAPlainWalkFinds)
{
    // Bytes the word test flags falsely (0x80 and above, and the byte one
    // above the wanted one next to it) among the wanted ones.
    const std::string alphabet = "ab[\n \x80\xff\x5c\x5a\x01";
    std::mt19937 random(7);
    // The scans are given windows inside a larger buffer, so that a load
    // past the end would read bytes that could match: the end is honoured.
    std::vector<char> buffer(300);
    for (int round = 0; round < 3000; ++round) {
        for (char& byte : buffer) {
            byte = alphabet[random() % alphabet.size()];
        }
        const std::size_t begin = random() % 40;
        const std::size_t length = random() % 5 == 0 ? random() % 250 : random() % 40;
        const char first = "[\n\xff"[random() % 3];
        const char second = "a\x5b"[random() % 2];
        const char* from = buffer.data() + begin;
        const char* end = from + length;
        for (const auto& [name, find, one_byte] : finders) {
            const char* expected = plain_find(from, end, first, one_byte ? first : second);
            ASSERT_EQ(find(from, end, first, second), expected)
                << name << ", round " << round << ", offset " << begin << ", length " << length;
        }
    }
}

TEST(ByteScan, AnEmptyRunHoldsNothing)
{
    const char bytes[] = "[";
    for (const auto& [name, find, one_byte] : finders) {
        EXPECT_EQ(find(bytes, bytes, '[', '['), nullptr) << name;
    }
}

}  // namespace
