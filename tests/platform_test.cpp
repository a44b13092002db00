// The platform-file variants and the section check, against a real file at
// /bootflash/platform.inf.  Runs inside the private mount namespace that
// sandbox/run_with_bootflash.sh makes, where /bootflash is a scratch tmpfs.
#include <gtest/gtest.h>

#include <inffile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/bootflash.h"
#include "support/descriptors.h"
#include "support/scratch_files.h"

namespace {

using inffile_test::fixture;

// Each test starts from a fresh copy of the fixture's platform file, so a test may overwrite or
// remove the file without changing what the next one sees.
class PlatformFile : public inffile_test::bootflash_test {
protected:
    void SetUp() override
    {
        bootflash_test::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one must ask
        // before it writes anything.
        if (!IsSkipped()) {
            put(inffile_test::read_file(fixture("bootflash/platform.inf")));
        }
    }

    // The value found, or nullopt when the getter returns null, which keeps an absent key apart
    // from an empty value.
    static std::optional<std::string> platform_string(const char* section, const char* key)
    {
        char dst[INF_LINE_SIZE];
        if (get_string_from_platform_inf(section, key, dst, sizeof dst) == nullptr) {
            return std::nullopt;
        }
        return std::string(dst);
    }

    // {result, *found}
    static std::pair<int32_t, int32_t> check(const char* section)
    {
        // 7 is neither answer the check gives, so a call that left found unwritten would show in
        // the pair.
        int32_t found = 7;
        const int32_t result = check_section_in_inf_file(section, &found);
        return {result, found};
    }
};

TEST_F(PlatformFile, GettersReadThePlatformFile)
{
    EXPECT_EQ(platform_string("board", "name"), "MC-2400\n");  // "  [board]  " is its header
    EXPECT_EQ(platform_string(nullptr, "name"), "other\n");    // the whole file, last match
    EXPECT_EQ(platform_string(nullptr, "serial"), "LC24-00731\n");
    EXPECT_EQ(platform_string("ports", "mtu"), "9000");
    // The whole-file search above does find this key, so nullopt here shows that a search stays
    // within its section.
    EXPECT_EQ(platform_string("ports", "name"), std::nullopt);
    EXPECT_EQ(platform_string("fan", "zones"), std::nullopt);

    EXPECT_EQ(get_integer_from_platform_inf("ports", "count"), 24);
    EXPECT_EQ(get_integer_from_platform_inf("board", "revision"), 3);
    // An absent key reads as 0, the same as a stored zero; only the v2 getter below tells them
    // apart, by its status.
    EXPECT_EQ(get_integer_from_platform_inf("board", "absent"), 0);

    int32_t value = 12345;
    EXPECT_EQ(get_integer_from_platform_inf_v2("ports", "mtu", &value), 0);
    EXPECT_EQ(value, 9000);
    // Set again so that the failed call below is seen to leave the caller's value alone.
    value = 12345;
    EXPECT_EQ(get_integer_from_platform_inf_v2("ports", "absent", &value), -1);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(get_integer_from_platform_inf_v2("ports", "mtu", nullptr), -1);
}

TEST_F(PlatformFile, VariantsGiveWhatTheirPathTakingCounterpartsGive)
{
    // Null searches the whole file, and "boardx" must not be taken for "board", whose name it
    // begins with.
    const char* sections[] = {nullptr, "board", "boardx", "ports", "none"};
    const char* keys[] = {"name", "serial", "count", "mtu", "revision", "", "absent"};
    for (const char* section : sections) {
        for (const char* key : keys) {
            char a[32];
            char b[32];
            // Both buffers start with the same bytes, so comparing all 32 also shows any
            // difference past the terminator.
            std::memset(a, 1, sizeof a);
            std::memset(b, 1, sizeof b);
            const char* ra = get_string_from_platform_inf(section, key, a, sizeof a);
            const char* rb = get_string_from_inf_file(INF_PLATFORM_FILE, section, key, b, sizeof b);
            // The pointers lead to different buffers, so only their being null can be compared.
            EXPECT_EQ(ra == nullptr, rb == nullptr);
            EXPECT_EQ(std::string(a, sizeof a), std::string(b, sizeof b));
            EXPECT_EQ(get_integer_from_platform_inf(section, key),
                      get_integer_from_inf_file(INF_PLATFORM_FILE, section, key));
            int32_t va = 99;
            int32_t vb = 99;
            EXPECT_EQ(get_integer_from_platform_inf_v2(section, key, &va),
                      get_integer_from_inf_file_v2(INF_PLATFORM_FILE, section, key, &vb));
            EXPECT_EQ(va, vb);
        }
    }
}

TEST_F(PlatformFile, SectionCheckFindsHeadersByTheHeaderRule)
{
    EXPECT_EQ(check("board"), std::make_pair(0, 1));
    EXPECT_EQ(check("ports"), std::make_pair(0, 1));
    EXPECT_EQ(check("fan"), std::make_pair(0, 0));
    EXPECT_EQ(check("Board"), std::make_pair(0, 0));
    // The check fails for want of a name, yet still sets found to 0.
    EXPECT_EQ(check(nullptr), std::make_pair(-1, 0));
    EXPECT_EQ(check_section_in_inf_file("board", nullptr), -1);

    // Each put replaces the whole content: the header written here is gone by the "[boardx]" case.
    put("  [board]  \n");
    EXPECT_EQ(check("board"), std::make_pair(0, 1));
    put("[boardx]\n");
    EXPECT_EQ(check("board"), std::make_pair(0, 0));
    put("name = x\n[board]");  // a header as the last line still counts here
    EXPECT_EQ(check("board"), std::make_pair(0, 1));
    put("");
    EXPECT_EQ(check("board"), std::make_pair(0, 0));
}

// With descriptor 0 free, the platform file opens as descriptor 0: a valid
// one, which the section check and the getters read and close.
TEST_F(PlatformFile, OpensAsDescriptorZeroWhenThatIsFree)
{
    const inffile_test::standard_input_closed closed;
    ASSERT_TRUE(inffile_test::descriptor_is_free(0));
    EXPECT_EQ(check("board"), std::make_pair(0, 1));
    EXPECT_TRUE(inffile_test::descriptor_is_free(0));
    EXPECT_EQ(check("fan"), std::make_pair(0, 0));
    EXPECT_TRUE(inffile_test::descriptor_is_free(0));
    EXPECT_EQ(platform_string("ports", "mtu"), "9000");
    EXPECT_TRUE(inffile_test::descriptor_is_free(0));
    int32_t value = 0;
    EXPECT_EQ(get_integer_from_platform_inf_v2("ports", "count", &value), 0);
    EXPECT_EQ(value, 24);
    EXPECT_TRUE(inffile_test::descriptor_is_free(0));
}

TEST_F(PlatformFile, SectionCheckNeverMatchesANameTooLongForTheHeaderBuffer)
{
    // The longest name that fits: 125 bytes, two brackets and the terminator make 128.
    const std::string name125(125, 's');
    put("[" + name125 + "]\n");
    EXPECT_EQ(check(name125.c_str()), std::make_pair(0, 1));
    // The header text of a 127-byte name, cut to fit 128 bytes, would be
    // "[" and its first 126 bytes: the very line that ends this file.
    const std::string name127 = std::string(126, 's') + "t";
    put("[" + std::string(126, 's'));
    EXPECT_EQ(check(name127.c_str()), std::make_pair(0, 0));
}

TEST_F(PlatformFile, AMissingPlatformFileIsReportedInEveryResultStyle)
{
    std::remove(INF_PLATFORM_FILE);
    EXPECT_EQ(check("board"), std::make_pair(-1, 0));

    char dst[8];
    // No terminator is written here, so the comparison below gives the length itself and covers
    // all eight bytes. A file that cannot be opened leaves dst as it was, without even an empty
    // string.
    std::memset(dst, 'z', sizeof dst);
    EXPECT_EQ(get_string_from_platform_inf("board", "name", dst, sizeof dst), nullptr);
    EXPECT_EQ(std::string(dst, sizeof dst), std::string(8, 'z'));
    EXPECT_EQ(get_integer_from_platform_inf("ports", "count"), 0);
    int32_t value = 12345;
    EXPECT_EQ(get_integer_from_platform_inf_v2("ports", "count", &value), -1);
    EXPECT_EQ(value, 12345);
}

}  // namespace
