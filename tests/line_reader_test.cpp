// The line reader: how raw lines are cut from a file and normalised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_reader.h"
#include "support/scratch_files.h"

namespace {

using namespace std::string_literals;
using inffile::inf_line;
using inffile::inf_read_line;
using inffile::inf_stream;
using inffile::normalise_line;

struct normalise_case {
    std::string raw;
    std::string normalised;
};

TEST(NormaliseLine, FollowsTheBlankCommentAndTerminatorRules)
{
    const std::vector<normalise_case> cases = {
        {"   abc   \n", "abc   \n"},  // spaces before the newline stay
        {"   abc   ", "abc"},         // a last line without newline is trimmed
        {"abc # c  \n", "abc"},       // the comment takes the newline with it
        {"    # c\n", ""},
        {"\n", "\n"},
        {"   \n", "\n"},
        {"  a b  c  #", "a b  c"},  // interior spaces stay
        {"\tabc\n", "\tabc\n"},     // a tab is not blank
        {"key = 1\r\n", "key = 1\r\n"},
        {"key = a#b\n", "key = a"},
        {"", ""},
        {"     ", ""},
        {"#", ""},
        {"a\0 [b]\n"s, "a"},  // a zero byte ends the text
        {"\0abc\n"s, ""},
        {"abc\t \n", "abc\t \n"},
        {"abc \t", "abc \t"},  // only trailing spaces go, not a tab before them
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(normalise_line(c.raw)), c.normalised) << "raw: " << testing::PrintToString(c.raw);
    }
}

struct read_result {
    std::vector<std::string> texts;
    std::vector<bool> cuts;
};

read_result read_all(const std::string& bytes)
{
    inffile_test::scratch_dir dir;
    const std::string path = dir.write("lines.inf", bytes);
    inf_stream stream;
    read_result result;
    if (!stream.open(path.c_str())) {
        ADD_FAILURE() << "cannot open " << path;
        return result;
    }
    inf_line line;
    while (inf_read_line(stream, line)) {
        result.texts.emplace_back(line.text);
        result.cuts.push_back(line.cut);
    }
    // The end of the file stays the end.
    EXPECT_FALSE(inf_read_line(stream, line));
    return result;
}

TEST(ReadLine, DeliversEachLineWithItsNewlineAndTheLastOneWithout)
{
    EXPECT_TRUE(read_all("").texts.empty());
    EXPECT_EQ(read_all("\n").texts, (std::vector<std::string>{"\n"}));
    EXPECT_EQ(read_all("a\nb").texts, (std::vector<std::string>{"a\n", "b"}));
    EXPECT_EQ(read_all("a\n\nb\n").texts, (std::vector<std::string>{"a\n", "\n", "b\n"}));
    EXPECT_EQ(read_all("x = 5   ").texts, (std::vector<std::string>{"x = 5"}));
}

TEST(ReadLine, ReadsAtMost255BytesOfALineAndSkipsTheRest)
{
    const std::string x254(254, 'x');
    const std::string x255(255, 'x');

    // 254 bytes and the newline fit exactly.
    auto r = read_all(x254 + "\nnext\n");
    EXPECT_EQ(r.texts, (std::vector<std::string>{x254 + "\n", "next\n"}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{false, false}));

    // 255 bytes and the newline do not: the newline is the skipped tail.
    r = read_all(x255 + "\nnext\n");
    EXPECT_EQ(r.texts, (std::vector<std::string>{x255, "next\n"}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{true, false}));

    // 255 bytes that end the file are a whole line.
    r = read_all(x255);
    EXPECT_EQ(r.texts, (std::vector<std::string>{x255}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{false}));

    // A line of 256 bytes at the end of the file is cut, and nothing follows.
    r = read_all(x255 + "y");
    EXPECT_EQ(r.texts, (std::vector<std::string>{x255}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{true}));
}

TEST(ReadLine, TheTailOfALongLineIsNeverALineOfItsOwn)
{
    // A long comment whose tail would read as a header.
    const std::string comment = "# " + std::string(253, 'c') + "[evil]x = 1\n";
    EXPECT_EQ(read_all(comment + "k = v\n").texts, (std::vector<std::string>{"", "k = v\n"}));

    // A zero byte early in the line ends its text but not the physical line:
    // the tail is still skipped.
    const std::string with_zero = "a\0"s + std::string(298, 'b') + "[evil]\n";
    EXPECT_EQ(read_all(with_zero + "k = v\n").texts, (std::vector<std::string>{"a", "k = v\n"}));

    // A line of a megabyte, and lines around it that cross the read-ahead
    // window's edges at every offset.
    std::string big = "first = 1\n" + std::string(1 << 20, 'z') + "\n";
    for (int i = 0; i < 500; ++i) {
        big += "k" + std::to_string(i) + " = " + std::string(static_cast<std::size_t>(i % 300), 'v') + "\n";
    }
    const auto r = read_all(big);
    ASSERT_EQ(r.texts.size(), 502U);
    EXPECT_EQ(r.texts[0], "first = 1\n");
    EXPECT_EQ(r.texts[1], std::string(255, 'z'));
    for (std::size_t i = 0; i < 500; ++i) {
        const std::string whole =
            "k" + std::to_string(i) + " = " + std::string(i % 300, 'v') + "\n";
        EXPECT_EQ(r.texts[i + 2], whole.substr(0, 255)) << "line " << i;
        EXPECT_EQ(r.cuts[i + 2], whole.size() > 255) << "line " << i;
    }
}

TEST(ReadLine, TheFilteredReadPassesOverOnlyLinesThatCannotBeginWithTheBytes)
{
    inffile_test::scratch_dir dir;
    const std::string path =
        dir.write("mixed.inf", "  [a]\n# [b]\nx = 1\n\0[c]\n k\n   \n  [d"s);
    inf_stream stream;
    ASSERT_TRUE(stream.open(path.c_str()));
    inf_line line;
    std::vector<std::string> seen;
    while (inf_read_line(stream, line, '[', 'k')) {
        seen.emplace_back(line.text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"[a]\n", "k\n", "[d"}));
}

TEST(ReadLine, OpenFailsForAMissingFile)
{
    inffile_test::scratch_dir dir;
    inf_stream stream;
    EXPECT_FALSE(stream.open((dir.path() + "/missing.inf").c_str()));
}

}  // namespace
