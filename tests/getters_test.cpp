// The integer readers and the call that does nothing.
#include <gtest/gtest.h>

#include <inffile.h>

#include <climits>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace {

using inffile_test::fixture;

struct integer_case {
    const char* key;
    int32_t value;
};

TEST(IntegerReaders, ConvertLikeADecimalStrtolClampedTo32Bits)
{
    const std::string path = fixture("numbers.inf");
    const std::vector<integer_case> cases = {
        {"n", 42},
        {"m", -12},  // digits up to the first that is not one
        {"h", 0},    // no base prefix
        {"o", 10},   // and no octal
        {"s", 7},
        {"t", 5},  // a tab is white space to the conversion
        {"w", 0},
        {"e", 0},
        {"sign", 0},
        {"max", INT32_MAX},
        {"over", INT32_MAX},
        {"big", INT32_MAX},
        {"min", INT32_MIN},
        {"under", INT32_MIN},
        {"neg", INT32_MIN},
        {"zero", 0},
        {"cr", 12},
        {"space", 3},
        {"vtab", 7},      // every white space byte of C's isspace
        {"formfeed", 8},
        {"return", 9},
        {"newline", 0},   // the terminator alone is no number
        {"above_min", -2147483647},  // just inside the range: no clamping
        {"above_min2", -2147483646},
        {"nines", INT32_MAX},  // 19 digits: beyond a 64-bit accumulator
        {"two64", INT32_MAX},  // 2^64: a 64-bit accumulator wraps to 0
        {"neg_nines", INT32_MIN},
        {"neg_two64", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "a", c.key), c.value) << c.key;
        int32_t value = 12345;
        EXPECT_EQ(get_integer_from_inf_file_v2(path.c_str(), "a", c.key, &value), 0) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "b", "n"), 7);
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), nullptr, "n"), 7);  // the last one in the file
}

TEST(IntegerReaders, ConvertOnlyWhatFitsTheNumberBuffer)
{
    const std::string path = fixture("number_buffer_edge.inf");
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "a", "fits"), 42);  // 63 bytes
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "a", "cut"), 4);    // the 64th byte is cut
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "a", "digits"), 4);
}

TEST(IntegerReaders, TellAMissingKeyApartOnlyInTheV2Form)
{
    const std::string path = fixture("numbers.inf");
    inffile_test::scratch_dir dir;
    const std::string missing = dir.path() + "/missing.inf";

    struct miss {
        const char* path;
        const char* section;
        const char* key;
    };
    for (const auto& m : std::vector<miss>{{path.c_str(), "a", "absent"},
                                           {path.c_str(), "c", "n"},
                                           {missing.c_str(), "a", "n"},
                                           {nullptr, "a", "n"},
                                           {path.c_str(), "a", nullptr}}) {
        EXPECT_EQ(get_integer_from_inf_file(m.path, m.section, m.key), 0);
        int32_t value = 12345;
        EXPECT_EQ(get_integer_from_inf_file_v2(m.path, m.section, m.key, &value), -1);
        EXPECT_EQ(value, 12345) << "value is untouched";
    }
    EXPECT_EQ(get_integer_from_inf_file_v2(path.c_str(), "a", "n", nullptr), -1);
}

TEST(DoNothingCall, ReturnsZero)
{
    EXPECT_EQ(inffile_update_sprom_num_ports(), 0);
}

}  // namespace
