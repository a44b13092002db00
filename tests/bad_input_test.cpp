// What users will hand the library that is not an INF file, or an INF file
// at the edge of what it can hold: every reader that takes a path gives the
// documented result, the caller's buffer holds what the header promises,
// and no descriptor is left open.
#include <gtest/gtest.h>

#include <inffile.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_files.h"

namespace {

using namespace std::string_literals;

constexpr char sentinel = '\x5a';

int open_descriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

// Checks the string reader and both integer readers on one lookup.  opens:
// the file can be opened, so a lookup that finds nothing clears dst[0].
void expect_readers_give(const std::string& path, const char* section, const char* key, bool opens,
                         const std::optional<std::string>& value)
{
    char dst[INF_LINE_SIZE + 8];
    std::memset(dst, sentinel, sizeof dst);
    const char* result = get_string_from_inf_file(path.c_str(), section, key, dst, INF_LINE_SIZE);
    std::string expected_bytes;
    if (value) {
        EXPECT_EQ(result, dst);
        expected_bytes = *value + std::string(INF_LINE_SIZE - value->size(), '\0');
    } else {
        EXPECT_EQ(result, nullptr);
        expected_bytes = std::string(1, opens ? '\0' : sentinel) + std::string(INF_LINE_SIZE - 1, sentinel);
    }
    EXPECT_EQ(std::string(dst, sizeof dst), expected_bytes + std::string(8, sentinel));

    const int32_t number = value ? static_cast<int32_t>(std::strtol(value->c_str(), nullptr, 10)) : 0;
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), section, key), number);
    int32_t stored = 12345;
    EXPECT_EQ(get_integer_from_inf_file_v2(path.c_str(), section, key, &stored), value ? 0 : -1);
    EXPECT_EQ(stored, value ? number : 12345);
}

struct file_case {
    const char* what;
    std::string path;
    bool opens;
    const char* section;
    std::optional<std::string> value;  // of key "x"
};

TEST(BadInput, FilesThatAreNoINFFilesGiveTheDocumentedResults)
{
    inffile_test::scratch_dir dir;
    std::string binary;
    unsigned state = 12345;
    for (int i = 0; i < 65536; ++i) {
        state = state * 1103515245U + 12345U;
        binary += static_cast<char>(state >> 24);
    }
    const std::string megabyte =
        dir.write("megabyte.inf", "[a]\nx = " + std::string(1 << 20, 'v') + "\ny = 2\n");
    const std::string long_path = dir.path() + "/" + [] {
        std::string dots;
        for (int i = 0; i < 1500; ++i) {
            dots += "./";
        }
        return dots;
    }() + "long_path.inf";
    dir.write("long_path.inf", "[a]\nx = 1\n");

    const std::vector<file_case> cases = {
        {"a directory", dir.path(), true, "a", std::nullopt},
        {"a missing file", dir.path() + "/missing.inf", false, "a", std::nullopt},
        {"/dev/null", "/dev/null", true, nullptr, std::nullopt},
        {"a path longer than PATH_MAX", std::string(5000, 'p'), false, nullptr, std::nullopt},
        {"a long path of 3000 bytes", long_path, true, "a", "1\n"},
        {"an empty file", dir.write("empty.inf", ""), true, nullptr, std::nullopt},
        {"zero bytes", dir.write("zeros.inf", std::string(65536, '\0')), true, nullptr, std::nullopt},
        {"zero bytes, then a section", dir.write("zeros_then.inf", std::string(5000, '\0') + "\n[a]\nx = 3\n"), true,
         "a", "3\n"},
        {"binary", dir.write("binary.inf", binary), true, "a", std::nullopt},
        {"binary, then a section", dir.write("binary_then.inf", binary + "\n[a]\nx = 4\n"), true, "a", "4\n"},
        {"a line of a megabyte", megabyte, true, "a", std::string(251, 'v')},
        {"carriage returns alone: one line, a header", dir.write("cr.inf", "[a]\rx = 1\rx = 2\r"), true, "a",
         std::nullopt},
        {"a line of 300 spaces, a last line of spaces",
         dir.write("spaces.inf", "x = 5\n" + std::string(300, ' ') + "\n    "), true, nullptr, "5\n"},
    };
    const int descriptors = open_descriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_readers_give(c.path, c.section, "x", c.opens, c.value);
    }
    expect_readers_give(megabyte, "a", "y", true, "2\n");  // the line after it
    EXPECT_EQ(open_descriptors(), descriptors);
}

TEST(BadInput, AFiftyMegabyteFileIsReadToTheEnd)
{
    inffile_test::scratch_dir dir;
    // A block of a megabyte: a section, short key lines, long comments.
    std::string block = "[s]\nk = 1\n";
    while (block.size() < (1 << 20)) {
        block += "k = 2\n# " + std::string(300, '-') + "\n[t]\nk = 3\n";
    }
    std::string content;
    content.reserve(50 * block.size() + 64);
    for (int i = 0; i < 50; ++i) {
        content += block;
    }
    content += "[last]\nk = 50\n";
    const std::string path = dir.write("big.inf", content);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    ASSERT_GE(info.st_size, 50 << 20);

    const int descriptors = open_descriptors();
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "last", "k"), 50);
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), nullptr, "k"), 50);
    EXPECT_EQ(get_integer_from_inf_file(path.c_str(), "s", "k"), 2);  // the first [s] only
    int32_t value = 12345;
    EXPECT_EQ(get_integer_from_inf_file_v2(path.c_str(), "none", "k", &value), -1);
    EXPECT_EQ(value, 12345);
    EXPECT_EQ(open_descriptors(), descriptors);
}

// The board is 32 bits wide: a file of 2 GiB or more opens there only with
// large-file support.  The file is sparse, so it costs no disk, and the
// section ends before its hole, so only its start is read.
TEST(BadInput, AFileOfMoreThanTwoGibibytesOpens)
{
    inffile_test::scratch_dir dir;
    const std::string folder = dir.path() + "/large";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/sparse.inf";
    const std::string start = "[a]\nx = 1\n[b]\n";
    const int fd = open64(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    // A file system that fills a hole with zeros would write gigabytes: try
    // a hole of a megabyte first.
    constexpr off64_t probe = off64_t{1} << 20;
    constexpr off64_t size = (off64_t{1} << 31) + 1;
    struct stat64 info {};
    if (ftruncate64(fd, probe) != 0 || fstat64(fd, &info) != 0 || info.st_blocks * 512 >= probe) {
        close(fd);
        GTEST_SKIP() << "the file system of " << folder << " does not keep files sparse";
    }
    if (ftruncate64(fd, size) != 0) {
        const int error = errno;
        close(fd);
        GTEST_SKIP() << "the file system of " << folder << " cannot hold a file of " << size
                     << " bytes: " << std::strerror(error);
    }
    close(fd);
    ASSERT_EQ(stat64(path.c_str(), &info), 0);
    ASSERT_EQ(info.st_size, size);

    const int descriptors = open_descriptors();
    char dst[8] = {};
    EXPECT_EQ(get_string_from_inf_file(path.c_str(), "a", "x", dst, sizeof dst), dst);
    EXPECT_STREQ(dst, "1\n");
    int32_t value = 0;
    EXPECT_EQ(get_integer_from_inf_file_v2(path.c_str(), "a", "x", &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(open_descriptors(), descriptors);
}

struct name_case {
    std::string content;
    std::string section;  // "-": none
    std::string key;
    std::optional<std::string> value;
};

TEST(BadInput, AwkwardSectionAndKeyNamesFollowTheLineRules)
{
    const std::string k253(253, 'k');
    const std::vector<name_case> cases = {
        // Keys with the bytes the format gives a meaning to.
        {"a=b = 1\n", "-", "a=b", "1\n"},
        {"a=b = 1\n", "-", "a", "b = 1\n"},
        {"a] = 1\n", "-", "a]", "1\n"},
        {"[a]\n[a] = 1\n", "a", "[a]", std::nullopt},  // a line that begins "[" is a header
        {"a#b = 1\n", "-", "a#b", std::nullopt},
        {"a b = 1\n", "-", "a b", "1\n"},
        {"x = 1\n", "-", "x ", "1\n"},         // its trailing space is one of those before "="
        {"  x = 1\n", "-", " x", std::nullopt},  // leading spaces are gone from every line
        {"x\n", "-", "x\n", std::nullopt},
        {"x # no value\n", "-", "x", std::nullopt},
        {"=1\n", "-", "", "1\n"},
        // Keys at the length of a line: 253 bytes, "=" and the newline fill it.
        {k253 + "=\n", "-", k253, "\n"},
        {k253 + "k=\n", "-", k253 + "k", ""},  // the newline is the cut tail
        {k253 + "kk=\n", "-", k253 + "kk", std::nullopt},
        {"x = 1\n", "-", std::string(1000, 'x'), std::nullopt},
        // Sections.
        {"[]\nx = 1\n", "", "x", "1\n"},
        {"[]]\nx = 1\n", "]", "x", "1\n"},
        {"[[a]\nx = 1\n", "[a", "x", "1\n"},
        {"[ a ]\nx = 1\n", " a ", "x", "1\n"},
        {"[a]\nx = 1\n", " a", "x", std::nullopt},
        {"[a=1]\nx = 1\n", "a=1", "x", "1\n"},
        {"[a]\nx = 1\n", "a\n", "x", std::nullopt},
        {"[\nx = 1\n", "a", "x", std::nullopt},  // a header shorter than "[a]"
        {"[" + std::string(125, 's') + "]\nx = 1\n", std::string(125, 's'), "x", "1\n"},
        {"[" + std::string(1000, 's') + "]\nx = 1\n", std::string(1000, 's'), "x", std::nullopt},
    };
    inffile_test::scratch_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.content) + " [" + c.section + "] " + testing::PrintToString(c.key));
        const std::string path = dir.write("names.inf", c.content);
        expect_readers_give(path, c.section == "-" ? nullptr : c.section.c_str(), c.key.c_str(), true, c.value);
    }
}

}  // namespace
