// The rules for a normalised line, called directly as a tool that reads a
// file the way the lookups do calls them, without a lookup's checks before.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "line_rules.h"

namespace {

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
        {" [a]", "a", false},  // the reader has taken the spaces off already
        {"[a", "a", false},
        {"[", "", false},
        {"[]", "", true},
        {"[" + s125 + "]", s125, true},
        {"[" + s126 + "]", s126, false},  // too long for the header buffer: never found
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inffile::is_header_of(c.text, c.section), c.belongs) << c.text << " / " << c.section;
        EXPECT_EQ(inffile::is_header(c.text), c.text.front() == '[') << c.text;
    }
    EXPECT_FALSE(inffile::is_header(""));
}

struct key_case {
    std::string text;
    std::string key;
    std::optional<std::string> value;
};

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

}  // namespace
