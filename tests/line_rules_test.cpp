// The rules for a line, called directly as a tool that reads a file the way
// the lookups do calls them, without a lookup's checks before.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "line_reader.h"
#include "line_rules.h"

namespace {

using namespace std::string_literals;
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
        // Long enough to be scanned a word at a time, with bytes the word
        // test flags without their being "#" or zero: UTF-8, and the byte
        // one above "#" right behind it.
        {"name = cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e, caf\xc3\xa9 \"#\"\n", "name = cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e, caf\xc3\xa9 \""},
        {"k = 0123456789abcdef\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\xff\xff\xff\xff\n", "k = 0123456789abcdef\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\xff\xff\xff\xff\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(normalise_line(c.raw)), c.normalised) << "raw: " << testing::PrintToString(c.raw);
    }
}


struct header_case {
    std::string text;
    std::string section;
    bool belongs;
};

TEST(LineRules, AHeaderBelongsToASectionByItsFirstBytesAlone)
{
    const std::string s125(125, 's');
    const std::string s126(126, 's');
    const std::vector<header_case> cases = {
        {"[a]\n", "a", true},
        {"[a] x", "a", true},
        {"a]", "a", false},  // no "["
        {"x[a]", "a", false},
        {"[ab]", "a", false},
        {" [a]", "a", false},  // the reader has taken the spaces off already
        {"[a", "a", false},
        {"[", "", false},
        {"[]", "", true},
        {"[" + s125 + "]", s125, true},
        {"[" + s126 + "]", s126, false},  // too long for the header buffer: never found
        {"[a#]", "a#", false},             // "#" starts a comment: no header holds one
        {"[a\nb]", "a\nb", false},        // nor a newline, which ends the line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inffile::is_header_of(c.text, c.section), c.belongs) << c.text << " / " << c.section;
        EXPECT_EQ(inffile::is_header(c.text), c.text.front() == '[') << c.text;
    }
    EXPECT_FALSE(inffile::is_header(""));
}

TEST(LineRules, BlanksAreTakenOffEitherEnd)
{
    EXPECT_EQ(inffile::after_blanks("   "), "");
    EXPECT_EQ(inffile::before_blanks("   "), "");
    EXPECT_EQ(inffile::after_blanks("  a b  "), "a b  ");
    EXPECT_EQ(inffile::before_blanks("  a b  "), "  a b");
    EXPECT_EQ(inffile::after_blanks(""), "");
    EXPECT_EQ(inffile::before_blanks(""), "");
    // A view's first bytes, and what follows them, never past its end.
    EXPECT_EQ(inffile::first_bytes("abc", 2), "ab");
    EXPECT_EQ(inffile::first_bytes("abc", 5), "abc");
    EXPECT_EQ(inffile::after_bytes("abc", 2), "c");
    EXPECT_EQ(inffile::after_bytes("abc", 5), "");
}

struct key_case {
    std::string text;
    std::string key;
    std::optional<std::string> value;
};

TEST(LineRules, AKeyThatNoLineCanSetIsKnownBeforeTheScan)
{
    struct can_match_case {
        std::string key;
        bool can;
    };
    const std::vector<can_match_case> cases = {
        {"k", true},   {"", true},      {"k ", true},  // "k = 1" sets "k", not "k "; but "k  = 1"'s text holds it
        {" k", false}, {"k#", false},  {"#", false}, {"k\n", false},
        // Beside the rarest letters and other bytes, where the probe does
        // not land on the "#" or the newline.
        {"zq#jx", false}, {"Q9\nz", false}, {"q\x80#", false}, {"a_longer_key_at_its_end#", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inffile::key_can_match(c.key), c.can) << testing::PrintToString(c.key);
        // Where it cannot match, no line is a key line for it: of the lines
        // that spell it out, those a reader can hand out (a newline ends
        // one) are not.
        if (!c.can) {
            std::string_view value;
            for (const std::string& line : {c.key + " = 1\n", c.key + "=", "x = " + c.key}) {
                if (line.find('\n') + 1 < line.size()) {
                    continue;
                }
                EXPECT_FALSE(inffile::key_value(inffile::normalise_line(line), c.key, value)) << line;
            }
        }
    }
}

TEST(LineRules, AKeyLineIsTheKeySpacesAndAnEqualsSign)
{
    const std::vector<key_case> cases = {
        {"x = 1\n", "x", "1\n"},
        {"x=", "x", ""},
        {"x", "x", std::nullopt},  // nothing after the key
        {"", "", std::nullopt},
        {"= 1", "", "1"},
    };
    for (const auto& c : cases) {
        std::string_view value = "untouched";
        const bool is_key_line = inffile::key_value(c.text, c.key, value);
        EXPECT_EQ(is_key_line ? std::optional<std::string>(value) : std::nullopt, c.value) << c.text;
    }
}

// The lookups judge a raw line without normalising it, and may hand the
// rules bytes that run on past the line's newline.  Whatever follows the
// newline, the answers must be those for the normalised line.
TEST(LineRules, ARawLineIsJudgedAsItsNormalisedText)
{
    const std::vector<std::string> lines = {
        "key = 1\n", "  key = 1\n", "key=1\n", "key   =   a b  \n", "key = a # c\n", "key = a#\n", "key #= 1\n",
        "key\n= 1\n", "key = \n", "key =", "key = 1", "key = a  ", "key = a\0b\n"s, "ke\0y = 1\n"s, "keyx = 1\n",
        "key\t= 1\n", "= 1\n", " = 1\n", "[a]\n", "  [a] x\n", "[a#]\n", "[a\n", "[ab]\n", "[]\n", "#[a]\n", "\0[a]\n"s,
        "key = " + std::string(300, 'v') + "\n",
    };
    const std::vector<std::string> keys = {"key", "", "k"};
    // Sections that section_can_match takes: the lookups refuse the others
    // before they judge a line.
    const std::vector<std::string> sections = {"a", "", "ab"};
    for (const std::string& line : lines) {
        // The raw line as a reader cuts it, and as the bytes from its start
        // when the lines after it follow (a line without a newline is the
        // last).
        const bool ends = line.find('\n') != std::string::npos;
        const std::string cut = line.substr(0, ends ? std::min(line.find('\n') + 1, inffile::raw_line_max) : line.size());
        const std::string ahead = (ends ? line + "[a]\nkey = 2\n" : line).substr(0, inffile::raw_line_max);
        const std::string_view normalised = normalise_line(cut);
        for (const std::string& raw : {cut, ahead}) {
            EXPECT_EQ(inffile::is_header_line(raw), inffile::is_header(normalised)) << testing::PrintToString(raw);
            for (const std::string& section : sections) {
                std::string header(section.size() + 2, '\0');
                header.replace(1, section.size(), section);
                const std::string_view header_text = inffile::header_text_around(header.data(), section.size());
                EXPECT_EQ(inffile::begins_with(inffile::after_blanks(raw), header_text),
                          inffile::is_header_of(normalised, section))
                    << testing::PrintToString(raw) << " / " << section;
            }
            for (const std::string& key : keys) {
                std::string_view expected;
                std::string_view value;
                const bool is_key_line = inffile::key_value(normalised, key, expected);
                // The lookups hand over only lines whose text begins with
                // the key.
                const bool begins_with_key = inffile::begins_with(inffile::after_blanks(raw), key);
                ASSERT_EQ(begins_with_key && inffile::key_line_value_after_key(raw, key.size(), value), is_key_line)
                    << testing::PrintToString(raw) << " / " << key;
                if (is_key_line) {
                    EXPECT_EQ(value, expected) << testing::PrintToString(raw) << " / " << key;
                }
            }
        }
    }
}

}  // namespace

// What a tool that lists a file asks of a line: where its text ends, where
// its comment begins, the key it sets and the sections a header opens.
TEST(LineRules, TheTextOfARawLineEndsAtAZeroByteAndItsCommentAtTheFirstHash)
{
    struct text_case {
        std::string raw;
        std::string text;
        std::size_t comment;
    };
    const std::vector<text_case> cases = {
        {"key = 1\n", "key = 1\n", std::string::npos},
        {"key = a#b # c\n", "key = a#b # c\n", 7},
        {"#\n", "#\n", 0},
        {"a\0#b\n"s, "a", std::string::npos},  // the "#" behind a zero byte is never read
        {"a#\0b\n"s, "a#", 1},
        {"", "", std::string::npos},
    };
    for (const text_case& c : cases) {
        EXPECT_EQ(std::string(inffile::before_zero_byte(c.raw)), c.text) << testing::PrintToString(c.raw);
        EXPECT_EQ(inffile::comment_start(c.raw), c.comment) << testing::PrintToString(c.raw);
        // normalise_line cuts the text there.
        const std::string_view cut = inffile::first_bytes(inffile::before_zero_byte(c.raw), c.comment);
        EXPECT_EQ(normalise_line(c.raw), normalise_line(cut)) << testing::PrintToString(c.raw);
    }
}

TEST(LineRules, AKeyLineSetsTheKeyBeforeItsFirstEqualsSign)
{
    const std::vector<key_case> cases = {
        {"x = 1\n", "x", "1\n"},
        {"x  =1", "x", "1"},
        {"a b = c = d\n", "a b", "c = d\n"},
        {"= 1", "", "1"},
        {"x\t= 1", "x\t", "1"},
        {"[x] = 1\n", "", std::nullopt},  // a header
        {"x\n", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string_view key = "untouched";
        if (!c.value) {
            EXPECT_FALSE(inffile::key_of_line(c.text, key)) << c.text;
            continue;
        }
        ASSERT_TRUE(inffile::key_of_line(c.text, key)) << c.text;
        EXPECT_EQ(key, c.key) << c.text;
        // The lookup for that key returns the line's value.
        std::string_view value;
        EXPECT_TRUE(inffile::key_value(c.text, key, value)) << c.text;
        EXPECT_EQ(value, *c.value) << c.text;
    }
}

TEST(LineRules, AHeaderOpensTheNameBeforeEachOfItsClosingBrackets)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"[a]\n", {"a"}},
        {"[a]b]c\n", {"a", "a]b"}},
        {"[]]\n", {"", "]"}},
        {"[a\n", {}},
        {"[", {}},
    };
    for (const auto& [text, names] : cases) {
        std::vector<std::string> opened;
        std::string_view name;
        for (std::size_t at = 1; inffile::section_ending_from(text, at, name); at = name.size() + 2) {
            opened.emplace_back(name);
            EXPECT_TRUE(inffile::is_header_of(text, name)) << text << " / " << name;
        }
        EXPECT_EQ(opened, names) << text;
    }
}
