// The short-run helpers against plain byte loops, at every length up to
// past the point where they hand over to the C library and at every start
// within a word, with guard bytes around each run: a word-wide load or
// store that strays outside the run shows in them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "short_runs.h"

namespace {

namespace runs = inffile::short_runs;

constexpr std::size_t longest = runs::longest_short_run + 2 * sizeof(runs::word);
// The searches hand over to nothing at any length: runs of up to eight
// words and a few bytes show their word loop and its last word at every
// offset.
constexpr std::size_t longest_search = 8 * sizeof(runs::word) + 3;
constexpr char guard = '\x5a';

// A buffer of guard bytes with room for a run at every offset in a word.
std::string guarded()
{
    return std::string(longest + 4 * sizeof(runs::word), guard);
}

TEST(ShortRuns, SameComparesEveryByteAndNoOther)
{
    for (std::size_t size = 0; size <= longest; ++size) {
        for (std::size_t offset = 0; offset < sizeof(runs::word); ++offset) {
            std::string a = guarded();
            std::string b = guarded();
            for (std::size_t at = 0; at < size; ++at) {
                a[offset + at] = b[offset + at] = static_cast<char>('a' + at % 26);
            }
            b[offset + size] = '\x01';  // past the run: never compared
            EXPECT_TRUE(runs::same(a.data() + offset, b.data() + offset, size)) << size << " at " << offset;
            for (std::size_t differs = 0; differs < size; ++differs) {
                std::string c = b;
                c[offset + differs] = '\xff';
                // Both ways round: the word that differs is then the
                // greater one in one call and the smaller in the other.
                EXPECT_FALSE(runs::same(a.data() + offset, c.data() + offset, size))
                    << size << " at " << offset << ", byte " << differs;
                EXPECT_FALSE(runs::same(c.data() + offset, a.data() + offset, size))
                    << size << " at " << offset << ", byte " << differs << ", swapped";
            }
        }
    }
}

TEST(ShortRuns, CopyAndClearWriteTheRunAlone)
{
    for (std::size_t size = 0; size <= longest; ++size) {
        for (std::size_t offset = 0; offset < sizeof(runs::word); ++offset) {
            std::string from(size, '\0');
            for (std::size_t at = 0; at < size; ++at) {
                from[at] = static_cast<char>(0x80 + at);
            }
            std::string copied = guarded();
            runs::copy(copied.data() + offset, from.data(), size);
            std::string expected = guarded();
            expected.replace(offset, size, from);
            EXPECT_EQ(copied, expected) << size << " at " << offset;

            std::string cleared = guarded();
            runs::clear(cleared.data() + offset, size);
            expected = guarded();
            expected.replace(offset, size, std::string(size, '\0'));
            EXPECT_EQ(cleared, expected) << size << " at " << offset;
        }
    }
}

// The first of the bytes, as a loop finds it.
const char* plain_find(const std::string& text, std::size_t offset, std::size_t size, const std::string& bytes)
{
    for (std::size_t at = offset; at < offset + size; ++at) {
        if (bytes.find(text[at]) != std::string::npos) {
            return text.data() + at;
        }
    }
    return nullptr;
}

TEST(ShortRuns, FindGivesTheFirstOfTheBytesWithinTheRun)
{
    // The bytes looked for where the cheap word tests are exact, and beside
    // the ones they flag falsely: bytes of 0x80 and above, the byte one
    // above a wanted one, and the bytes below the largest wanted one.
    const std::vector<std::string> fillers = {"abcdefgh", "\x80\xff\xfe\x81", "$\x0b\x01$", " = value",
                                              "\"!\x1f\x7f"};
    for (const std::string& filler : fillers) {
        for (std::size_t size = 0; size <= longest_search; ++size) {
            for (std::size_t offset = 0; offset < sizeof(runs::word); ++offset) {
                for (std::size_t place = 0; place <= size; ++place) {
                    std::string text = guarded();
                    for (std::size_t at = 0; at < size; ++at) {
                        text[offset + at] = filler[at % filler.size()];
                    }
                    if (place < size) {
                        text[offset + place] = "\n#\0"[place % 3];
                    }
                    text[offset + size] = '\n';  // past the run: never found
                    const char* run = text.data() + offset;
                    const char* const found = runs::find_first_of<'\n', '#', '\0'>(run, size);
                    EXPECT_EQ(found, plain_find(text, offset, size, std::string("\n#\0", 3)))
                        << size << " at " << offset << ", placed at " << place;
                    EXPECT_EQ(runs::find_either(run, size, '#', '\0'),
                              plain_find(text, offset, size, std::string("#\0", 2)));
                    EXPECT_EQ(runs::find(run, size, '\n'), plain_find(text, offset, size, "\n"));
                    EXPECT_EQ((runs::find_first_of<'#', '\n'>(run, size)), plain_find(text, offset, size, "#\n"));
                }
            }
        }
    }
}

}  // namespace
