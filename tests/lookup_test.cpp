// get_string_from_inf_file: which line a lookup finds, and what it leaves
// in the caller's buffer on every path.
#include <gtest/gtest.h>

#include <inffile.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace {

using namespace std::string_literals;
using inffile_test::bytes_of;
using inffile_test::fixture;

// The value found, or nullopt.  The buffer is large, so nothing is cut.
std::optional<std::string> lookup(const std::string& path, const char* section, const char* key)
{
    char dst[INF_LINE_SIZE];
    const char* found = get_string_from_inf_file(path.c_str(), section, key, dst, sizeof dst);
    if (found == nullptr) {
        EXPECT_EQ(dst[0], '\0') << "a lookup that opened the file clears dst";
        return std::nullopt;
    }
    EXPECT_EQ(found, dst);
    return std::string(dst);
}

struct file_case {
    const char* file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(Lookup, FindsTheRightLineInTheFixtures)
{
    const std::vector<file_case> cases = {
        {"two_sections.inf", "a", "x", "1\n"},
        {"two_sections.inf", "b", "x", "2\n"},
        {"two_sections.inf", nullptr, "x", "2\n"},  // whole file, last match
        {"two_sections.inf", "c", "x", std::nullopt},
        {"repeated_key.inf", "a", "x", "2\n"},        // the last match wins
        {"repeated_section.inf", "a", "x", "1\n"},    // the second [a] is never searched
        {"repeated_section.inf", nullptr, "x", "3\n"},
        {"key_before_header.inf", nullptr, "x", "0\n"},  // only a whole-file search sees it
        {"key_before_header.inf", "a", "x", std::nullopt},
        {"key_before_header.inf", "a", "y", "1\n"},
        {"header_last_line.inf", "a", "x", std::nullopt},  // found, but nothing follows
        {"crlf.inf", "a", "x", "1\r\n"},  // "[a]\r" still begins with "[a]"
        // Bytes of other alphabets are bytes like any other, in the lines
        // passed over and in the values.
        {"utf8_values.inf", "board", "location", "Baie 3, \xc3\xa9tag\xc3\xa8re 2 \xe2\x80\x94 c\xc3\xb4t\xc3\xa9 all\xc3\xa9" "e\n"},
        {"utf8_values.inf", "ports", "count", "24\n"},
        {"utf8_values.inf", nullptr, "description",
         "Liaison montante vers le commutateur d\xe2\x80\x99" "agr\xc3\xa9gation \xe2\x80\x94 baie B\n"},
        {"utf8_values.inf", "r\xc3\xa9seau", "name", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookup(fixture(c.file), c.section, c.key), c.expected)
            << c.file << " [" << (c.section ? c.section : "(none)") << "] " << c.key;
    }
}

struct text_case {
    std::string content;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(Lookup, AppliesTheKeyAndHeaderRules)
{
    const std::vector<text_case> cases = {
        // Value text: comments, trailing spaces, the terminator.
        {"x = 5 # c\n", nullptr, "x", "5"},
        {"x = 5   \n", nullptr, "x", "5   \n"},
        {"x = 5   ", nullptr, "x", "5"},
        {"x =\t1\n", nullptr, "x", "\t1\n"},  // only spaces are stepped over after "="
        {"x =\n", nullptr, "x", "\n"},
        {"x = # note\n", nullptr, "x", ""},
        {"x=a b  c\n", nullptr, "x", "a b  c\n"},
        {"x   =   v\n", nullptr, "x", "v\n"},
        {"  x = v\n", nullptr, "x", "v\n"},
        {"x = a=b\n", nullptr, "x", "a=b\n"},
        // Key names: their own length, byte for byte, no tab before "=".
        {"xy = 3\n", nullptr, "x", std::nullopt},
        {"x y = 3\n", nullptr, "x", std::nullopt},
        {"x\t= 1\n", nullptr, "x", std::nullopt},
        {"X = 1\n", nullptr, "x", std::nullopt},
        // The scan looks for a key's rarest byte ("b" in "ab"); one at the
        // very start of the file begins no key line for it.
        {"b = 1\nab = 2\n", nullptr, "ab", "2\n"},
        {"b = 1\nab = 2\n", nullptr, "b", "1\n"},
        {"[s]\nb = 1\nab = 2\n", "s", "ab", "2\n"},  // nor one at the section's start
        // Keys no line can set: found nowhere, whatever the file holds.
        {"  x = 1\n x# = 2\n", nullptr, " x", std::nullopt},
        {"x# = 2\n", nullptr, "x#", std::nullopt},
        {"x 1\n", nullptr, "x", std::nullopt},
        {"= e\n", nullptr, "", "e\n"},  // an empty key matches a line that begins "="
        {"x = 1\n", nullptr, "", std::nullopt},
        {"#x = 1\n", nullptr, "#x", std::nullopt},
        // Headers: "[a]" and whatever follows, but not "[ab]" or "[A]".
        {"[a] extra\nx = 1\n", "a", "x", "1\n"},
        {"   [a]\nx = 1\n", "a", "x", "1\n"},
        {"[a]b\nx = 1\n", "a", "x", "1\n"},
        {"[ab]\nx = 1\n", "a", "x", std::nullopt},
        {"[A]\nx = 1\n", "a", "x", std::nullopt},
        {"[a\nx = 1\n", "a", "x", std::nullopt},
        {"[a]\n[x = 1\nx = 2\n", "a", "x", std::nullopt},  // any "[" line ends the section
        {"[a]\n[Q = 1\n", "a", "[Q", std::nullopt},        // even one found by its key's rarest byte
        {"[a]\nx = 1\n[b]\n", nullptr, "[b]", std::nullopt},  // headers are skipped
        {"[a]\nx = 1 # [b]\nx = 2\n", "a", "x", "2\n"},     // a "[" in a comment is no header
        {"[a=b]\nk = 1\n", "a=b", "k", "1\n"},
        {"[a]b]\nk = 1\n", "a]b", "k", "1\n"},
        {"[]\nk = 1\n", "", "k", "1\n"},
        {"[a b]\nk = 1\n", "a b", "k", "1\n"},
        {"[a#b]\nk = 1\n", "a#b", "k", std::nullopt},  // "#" can never be part of a name
        {"[a#]\nk = 1\n", "a#", "k", std::nullopt},  // not even its last byte
        {"x = 0\n\0[a]\nx = 1\n"s, "a", "x", std::nullopt},  // the zero byte hides the header
        // The 255-byte cut ends the line within the header text.
        {std::string(INF_LINE_SIZE - 3, ' ') + "[a]\nx = 1\n", "a", "x", std::nullopt},
        {std::string(INF_LINE_SIZE - 4, ' ') + "[a]\nx = 1\n", "a", "x", "1\n"},
    };
    inffile_test::scratch_dir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("case.inf", c.content);
        EXPECT_EQ(lookup(path, c.section, c.key), c.expected)
            << testing::PrintToString(c.content) << " [" << (c.section ? c.section : "(none)") << "] "
            << c.key;
    }
}

// Names are compared a word at a time, and a word that differs must count
// whichever way it compares as a number: the line's above the name's,
// below it, or, with two bytes off in opposite ways, above on one byte
// order and below on the other.  Each byte of the name in turn, all but
// the rare "Q" the search looks for, in names of two words and more on
// either processor.  The wrong line comes last, so it would win.
TEST(Lookup, ANameThatDiffersInAnyWordIsNoMatch)
{
    inffile_test::scratch_dir dir;
    const std::string names[] = {"aaaaaaaaQaaaaaaa", "Qaaaaaaaaaaaaaaaaaaaaaaa", std::string(32, 'a') + "Q"};
    const std::string changes[] = {"b", "`", "b`", "`b"};  // 'a' is 0x61
    for (const std::string& name : names) {
        const std::size_t probe = name.find('Q');
        for (std::size_t at = 0; at < name.size(); ++at) {
            for (const std::string& change : changes) {
                if (at + change.size() > name.size() || (probe >= at && probe < at + change.size())) {
                    continue;
                }
                const std::string other = std::string(name).replace(at, change.size(), change);
                const std::string path = dir.write(
                    "names.inf", "[s]\n" + name + " = right\n" + other + " = wrong\n[" + other + "]\nk = wrong\n[" +
                                     name + "]\nk = right\n");
                const std::string what = other + " for " + name;
                EXPECT_EQ(lookup(path, "s", name.c_str()), "right\n") << what;
                EXPECT_EQ(lookup(path, nullptr, name.c_str()), "right\n") << what;
                EXPECT_EQ(lookup(path, name.c_str(), "k"), "right\n") << what;
            }
        }
    }
}

TEST(Lookup, TheTailOfALongLineIsNeverRead)
{
    inffile_test::scratch_dir dir;
    // A value that runs past 255 bytes keeps its first bytes; a header or
    // key line hidden in a long comment's tail is never seen.
    const std::string long_value = "x = " + std::string(300, 'v') + "\n";
    const std::string hidden = "# " + std::string(260, '-') + "\n[b]\nk = 1\n";
    const std::string path = dir.write(
        "long.inf", "[a]\n" + long_value + "# " + std::string(253, '-') + "[b]\nk = 2 # " +
                        std::string(260, '-') + "x = 3\n" + hidden);
    EXPECT_EQ(lookup(path, "a", "x"), std::string(251, 'v'));
    EXPECT_EQ(lookup(path, "a", "k"), "2");
    EXPECT_EQ(lookup(path, "b", "k"), "1\n");
    // A long line that ends the file, with no newline to skip to.
    const std::string cut_at_end = dir.write("cut_at_end.inf", "x = 1\nx" + std::string(300, 'y'));
    EXPECT_EQ(lookup(cut_at_end, nullptr, "x"), "1\n");
}

// Lines that cross the edge of the reader's window, wherever it lies: the
// tail of a long line stays skipped, and spaces that begin a line before
// the edge still count after it.  The window holds 4,608 bytes, less the
// room for the scan's sentinel: 4,592 on the board, 4,576 on the host with
// the portable scans and 4,528 with SSE2.
TEST(Lookup, LinesAcrossTheReadWindowsEdgeReadAsAnyOther)
{
    inffile_test::scratch_dir dir;
    for (const std::size_t edge :
         {4096U, 4528U, 4576U, 4592U, 4608U, 8192U, 9056U, 9152U, 9184U, 9216U, 12288U, 13312U}) {
        const std::vector<text_case> cases = {
            {std::string(edge, 'z') + "x=1\n", nullptr, "x", std::nullopt},
            {std::string(edge, 'z') + "[a]\nx=1\n", "a", "x", std::nullopt},
            {std::string(edge - 101, 'z') + "\n" + std::string(254, ' ') + "x=1\n", nullptr, "x", std::nullopt},
            {std::string(edge - 101, 'z') + "\n" + std::string(200, ' ') + "x=1\n", nullptr, "x", "1\n"},
        };
        for (const auto& c : cases) {
            const std::string path = dir.write("edge.inf", c.content);
            EXPECT_EQ(lookup(path, c.section, c.key), c.expected) << "edge " << edge << ", " << c.content.size()
                                                                  << " bytes";
        }
    }
}

// A key search passes over most lines in bulk, stopping only at those that
// begin with the key's first byte or "[".  Whether that byte sorts below
// "[" (a capital, a digit) or above it, the next header ends the section
// wherever it stands: the placements step through 20 KiB, so some lie deep
// inside the read window, whatever its size.
TEST(Lookup, TheNextHeaderEndsTheSectionWhereverItStandsInTheReadWindow)
{
    inffile_test::scratch_dir dir;
    const std::string filler = std::string(39, 'z') + "\n";
    for (const std::string key : {"K", "9k", "k"}) {
        const std::string start = "[s]\n" + key + " = 1\n";
        for (std::size_t header = start.size() + 1; header <= 20 * 1024; header += 317) {
            std::string content = start;
            while (header - content.size() > filler.size()) {
                content += filler;
            }
            content += std::string(header - content.size() - 1, 'z') + "\n";
            content += "[t]\n" + key + " = 2\n";
            const std::string path = dir.write("placed.inf", content);
            EXPECT_EQ(lookup(path, "s", key.c_str()), "1\n") << "key " << key << ", header at " << header;
        }
    }
}

TEST(Lookup, ASectionNameTooLongForTheHeaderBufferIsNeverFound)
{
    inffile_test::scratch_dir dir;
    const std::string name125(125, 's');
    const std::string name126(126, 's');
    const std::string path = dir.write(
        "long_names.inf", "[" + name125 + "]\nk = 125\n[" + name126 + "]\nk = 126\n");
    EXPECT_EQ(lookup(path, name125.c_str(), "k"), "125\n");
    EXPECT_EQ(lookup(path, name126.c_str(), "k"), std::nullopt);
}

// dst is filled with this before each call, so every byte a lookup did not
// write shows.
constexpr char sentinel = '\x5a';

TEST(LookupBuffer, IsUntouchedWhenAnArgumentIsMissingOrTheFileCannotBeOpened)
{
    const std::string path = fixture("two_sections.inf");
    inffile_test::scratch_dir dir;
    const std::string missing = dir.path() + "/missing.inf";
    const std::string untouched(16, sentinel);
    char dst[16];

    const auto call = [&](const char* p, const char* k, char* d, std::size_t len) {
        std::memset(dst, sentinel, sizeof dst);
        EXPECT_EQ(get_string_from_inf_file(p, "a", k, d, len), nullptr);
        EXPECT_EQ(bytes_of(dst, sizeof dst), untouched);
    };
    call(nullptr, "x", dst, sizeof dst);
    call(path.c_str(), nullptr, dst, sizeof dst);
    call(path.c_str(), "x", dst, 0);
    call(missing.c_str(), "x", dst, sizeof dst);
    call(std::string(8000, 'p').c_str(), "x", dst, sizeof dst);  // far beyond PATH_MAX
    EXPECT_EQ(get_string_from_inf_file(path.c_str(), "a", "x", nullptr, 16), nullptr);
}

TEST(LookupBuffer, HoldsTheEmptyStringWhenTheFileWasOpenedButNothingFound)
{
    inffile_test::scratch_dir dir;
    const std::string empty = dir.write("empty.inf", "");
    const std::string two = fixture("two_sections.inf");
    const std::string expected = '\0' + std::string(15, sentinel);  // only the first byte is written
    char dst[16];
    for (const auto& [path, section, key] : std::vector<std::tuple<std::string, const char*, const char*>>{
             {empty, "a", "x"}, {empty, nullptr, "x"}, {two, "c", "x"}, {two, "a", "y"},
             {two, nullptr, "y"}, {dir.path(), "a", "x"}}) {  // a directory opens, then fails to read
        std::memset(dst, sentinel, sizeof dst);
        EXPECT_EQ(get_string_from_inf_file(path.c_str(), section, key, dst, sizeof dst), nullptr) << path;
        EXPECT_EQ(bytes_of(dst, sizeof dst), expected) << path << " " << key;
    }
}

TEST(LookupBuffer, HoldsTheValueCutToLenMinusOneAndZeroFilledToLen)
{
    inffile_test::scratch_dir dir;
    const std::string path = dir.write("values.inf", "[a]\nx = abcdef\n[b]\nx = long value\nx = ab\n");
    char dst[16];
    const auto call = [&](const char* section, std::size_t len) {
        std::memset(dst, sentinel, sizeof dst);
        EXPECT_EQ(get_string_from_inf_file(path.c_str(), section, "x", dst, len), dst);
        return bytes_of(dst, sizeof dst);
    };
    EXPECT_EQ(call("a", 10), "abcdef\n\0\0\0"s + std::string(6, sentinel));
    EXPECT_EQ(call("a", 8), "abcdef\n\0"s + std::string(8, sentinel));  // exactly fits
    EXPECT_EQ(call("a", 7), "abcdef\0"s + std::string(9, sentinel));    // the newline is cut
    EXPECT_EQ(call("a", 4), "abc\0"s + std::string(12, sentinel));
    EXPECT_EQ(call("a", 1), "\0"s + std::string(15, sentinel));  // found, empty
    // A later, shorter value leaves nothing of the earlier one behind.
    EXPECT_EQ(call("b", 16), "ab\n"s + std::string(13, '\0'));
}

// dst may be the very buffer that holds the key or the section: the call
// answers as if they were apart.  In the fixture an empty key and an empty
// section have values of their own, so a call that cleared dst before it
// read the names would answer for those.
enum class shared_with_dst { key, section, both };

struct shared_case {
    shared_with_dst shared;
    const char* in_dst;  // the name dst holds
    const char* other;   // the name not in dst, if any: the section may be NULL
    std::optional<std::string> expected;
};

TEST(LookupBuffer, MayAlsoHoldTheKeyOrTheSection)
{
    const std::string path = fixture("empty_names.inf");
    const std::vector<shared_case> cases = {
        {shared_with_dst::key, "k", "s", "1\n"},
        {shared_with_dst::key, "k", nullptr, "1\n"},  // the whole file
        {shared_with_dst::section, "s", "k", "1\n"},
        {shared_with_dst::both, "s", nullptr, "5\n"},
        {shared_with_dst::key, "z", "s", std::nullopt},
        {shared_with_dst::section, "t", "k", std::nullopt},
    };
    for (const auto& c : cases) {
        char buffer[64];
        std::memset(buffer, sentinel, sizeof buffer);
        std::strcpy(buffer, c.in_dst);
        const char* section = c.shared == shared_with_dst::key ? c.other : buffer;
        const char* key = c.shared == shared_with_dst::section ? c.other : buffer;
        const std::string what = "dst holding \"" + std::string(c.in_dst) + "\" as the " +
                                 (c.shared == shared_with_dst::key       ? "key"
                                  : c.shared == shared_with_dst::section ? "section"
                                                                         : "section and the key");
        const char* result = get_string_from_inf_file(path.c_str(), section, key, buffer, sizeof buffer);
        if (c.expected) {
            EXPECT_EQ(result, buffer) << what;
            EXPECT_EQ(std::string(buffer), *c.expected) << what;
            EXPECT_EQ(bytes_of(buffer + c.expected->size(), sizeof buffer - c.expected->size()),
                      std::string(sizeof buffer - c.expected->size(), '\0'))
                << what << ": zero-filled to len";
        } else {
            EXPECT_EQ(result, nullptr) << what;
            EXPECT_EQ(buffer[0], '\0') << what;
        }
    }
}

// Where dst holds the key, the value is kept apart from it until the scan
// ends, across the reads of a file several windows long: the first value
// found must survive every read after it, and a later one replace it.
TEST(LookupBuffer, HoldingTheKeyKeepsAValueFoundEarlyAcrossEveryRead)
{
    inffile_test::scratch_dir dir;
    std::string filler;
    while (filler.size() < 5 * 4608) {  // five of the windows above
        filler += "x = " + std::string(filler.size() % 200, 'v') + "\n";
    }
    const std::string long_value(200, 'w');
    const struct {
        std::string content;
        const char* section;
        std::string expected;
    } cases[] = {
        {"k = " + long_value + "\n" + filler, nullptr, long_value + "\n"},
        {"[s]\nk = " + long_value + "\n" + filler + "[t]\nk = other\n", "s", long_value + "\n"},
        {"[s]\nk = early\n" + filler + "k = late\n" + filler, "s", "late\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write("kept.inf", c.content);
        char buffer[INF_LINE_SIZE];
        std::memset(buffer, sentinel, sizeof buffer);
        std::strcpy(buffer, "k");
        ASSERT_EQ(get_string_from_inf_file(path.c_str(), c.section, buffer, buffer, sizeof buffer), buffer);
        EXPECT_EQ(std::string(buffer), c.expected);
    }
}

TEST(LookupBuffer, WorksOnBinaryAndDegenerateFiles)
{
    inffile_test::scratch_dir dir;
    std::string binary;
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 131 + 7) & 0xff);
    }
    const std::vector<std::string> files = {
        dir.write("zeros.inf", std::string(10000, '\0')),
        dir.write("binary.inf", binary),
        dir.write("cr_only.inf", "[a]\rx = 1\r[b]\rx = 2\r"),
    };
    for (const auto& path : files) {
        EXPECT_EQ(lookup(path, "a", "x"), std::nullopt) << path;
        EXPECT_EQ(lookup(path, "b", "x"), std::nullopt) << path;
    }
    // With carriage returns alone the file is one line: a header of [a].
    EXPECT_EQ(lookup(files[2], nullptr, "x"), std::nullopt);
    EXPECT_EQ(lookup("/dev/null", nullptr, "x"), std::nullopt);
}

}  // namespace

namespace {

// errno after a call: the caller's own, unless the file could not be
// opened, when it tells why.  EDOM stands for whatever the caller had.
TEST(LookupErrno, IsTheCallersButWhereTheFileCannotBeOpened)
{
    const inffile_test::scratch_dir dir;
    const std::string file = dir.write("two.inf", "[a]\nx = 1\n");
    const std::string missing = dir.path() + "/missing.inf";
    const std::string through_file = file + "/x";
    struct errno_case {
        const char* what;
        const char* path;
        const char* section;
        const char* key;
        int expected;
    };
    const std::vector<errno_case> cases = {
        {"found", file.c_str(), "a", "x", EDOM},
        {"key absent", file.c_str(), "a", "y", EDOM},
        {"section absent", file.c_str(), "b", "x", EDOM},
        {"whole file", file.c_str(), nullptr, "x", EDOM},
        {"a directory, which opens and fails to read", dir.path().c_str(), nullptr, "x", EDOM},
        {"no key", file.c_str(), "a", nullptr, EDOM},
        {"no path", nullptr, "a", "x", EDOM},
        {"a missing file", missing.c_str(), "a", "x", ENOENT},
        {"a path through a file", through_file.c_str(), "a", "x", ENOTDIR},
    };
    char dst[16];
    int32_t value = 0;
    for (const auto& c : cases) {
        errno = EDOM;
        get_string_from_inf_file(c.path, c.section, c.key, dst, sizeof dst);
        EXPECT_EQ(errno, c.expected) << c.what << ": string";
        errno = EDOM;
        get_integer_from_inf_file(c.path, c.section, c.key);
        EXPECT_EQ(errno, c.expected) << c.what << ": integer";
        errno = EDOM;
        get_integer_from_inf_file_v2(c.path, c.section, c.key, &value);
        EXPECT_EQ(errno, c.expected) << c.what << ": integer with a status";
    }
}

}  // namespace
