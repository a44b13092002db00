// Every file call failing in turn: the N-th open, read or close fails, a
// lookup runs, and its result, the caller's buffers and the streams it
// opened are checked; then N + 1, until the lookup runs through without
// meeting the failure.  The file calls are those of
// support/failing_file_calls.cpp, linked in place of the library's own.
#include <gtest/gtest.h>

#include <inffile.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file.h"
#include "line_reader.h"
#include "support/failing_file_calls.h"
#include "support/scratch_files.h"

namespace {

using namespace inffile_test::file_calls;

// A line too long to be read whole and a last line without a newline, so
// reads fail inside a line, inside a skipped tail and inside the last line.
const std::string content = "x = 0\n[a]\nx = 1\n# " + std::string(300, '-') +
                            "\ny = 2\n[b]\nx = 3\nn = -7\n[c]\nz = 9";

constexpr std::size_t dst_size = 16;
constexpr char sentinel = '\x5a';

// What a string lookup gave back: its result and every byte of dst.
std::string string_outcome(const char* result, const char* dst)
{
    return std::string(result == nullptr ? "null " : result == dst ? "dst " : "other ") +
           testing::PrintToString(std::string(dst, dst_size));
}

// The outcome of a string lookup that found value, with dst of len bytes.
std::string found(const std::string& value, std::size_t len)
{
    std::string bytes = value.substr(0, len - 1);
    bytes.resize(len, '\0');
    bytes.resize(dst_size, sentinel);
    return "dst " + testing::PrintToString(bytes);
}

// ... that opened the file and found nothing.
const std::string not_found = "null " + testing::PrintToString('\0' + std::string(dst_size - 1, sentinel));

struct lookup_case {
    const char* name;
    std::function<std::string(const char* path)> run;  // platform variants ignore path
    std::string outcome;                               // when no call fails
};

std::vector<lookup_case> lookups()
{
    const auto get_string = [](const char* section, const char* key, std::size_t len) {
        return [=](const char* path) {
            char dst[dst_size];
            std::memset(dst, sentinel, sizeof dst);
            return string_outcome(get_string_from_inf_file(path, section, key, dst, len), dst);
        };
    };
    // A status and what was stored through the pointer beside it.
    const auto status_and_out = [](auto reader) {
        int32_t out = 12345;
        const int32_t status = reader(&out);
        return std::to_string(status) + " " + std::to_string(out);
    };
    return {
        {"string, section ended by a header", get_string("a", "x", dst_size), found("1\n", dst_size)},
        {"string, after the long line", get_string("a", "y", dst_size), found("2\n", dst_size)},
        {"string, the last line", get_string("c", "z", dst_size), found("9", dst_size)},
        {"string, whole file", get_string(nullptr, "x", dst_size), found("3\n", dst_size)},
        {"string, cut to len", get_string("b", "n", 3), found("-7\n", 3)},
        {"string, no such key", get_string("a", "n", dst_size), not_found},
        {"string, no such section", get_string("d", "x", dst_size), not_found},
        {"integer", [](const char* path) { return std::to_string(get_integer_from_inf_file(path, "b", "n")); },
         "-7"},
        {"integer v2",
         [&](const char* path) {
             return status_and_out([&](int32_t* v) { return get_integer_from_inf_file_v2(path, "c", "z", v); });
         },
         "0 9"},
        {"integer v2, no such key",
         [&](const char* path) {
             return status_and_out([&](int32_t* v) { return get_integer_from_inf_file_v2(path, "c", "x", v); });
         },
         "-1 12345"},
        {"platform string",
         [](const char*) {
             char dst[dst_size];
             std::memset(dst, sentinel, sizeof dst);
             return string_outcome(get_string_from_platform_inf("b", "x", dst, sizeof dst), dst);
         },
         found("3\n", dst_size)},
        {"platform integer", [](const char*) { return std::to_string(get_integer_from_platform_inf("a", "x")); },
         "1"},
        {"platform integer v2",
         [&](const char*) {
             return status_and_out([](int32_t* v) { return get_integer_from_platform_inf_v2(nullptr, "x", v); });
         },
         "0 3"},
        {"section check, found",
         [&](const char*) {
             return status_and_out([](int32_t* f) { return check_section_in_inf_file("c", f); });
         },
         "0 1"},
        {"section check, not found",
         [&](const char*) {
             return status_and_out([](int32_t* f) { return check_section_in_inf_file("d", f); });
         },
         "0 0"},
    };
}

class FileCallFailures : public testing::Test {
protected:
    // Runs c on a file holding bytes, put in place of the platform file too.
    std::string run_on(const lookup_case& c, const std::string& bytes, std::size_t read_limit = 0)
    {
        const std::string path = dir_.write("run_on.inf", bytes);
        start({.read_limit = read_limit, .platform_file = path});
        return c.run(path.c_str());
    }

    // What c must give when a read fails after the first offset bytes of
    // content: what those bytes give, less a last line that was only partly
    // read.  A line of more than 255 bytes was already looked at, as the
    // cut line it is, before the rest of it came.
    std::string after_read_error_at(const lookup_case& c, long offset)
    {
        std::string kept = content.substr(0, static_cast<std::size_t>(offset));
        const std::size_t newline = kept.rfind('\n');
        const std::size_t partial = kept.size() - (newline == std::string::npos ? 0 : newline + 1);
        if (partial <= INF_LINE_SIZE - 1) {
            kept.resize(kept.size() - partial);
        }
        return run_on(c, kept);
    }

    // The outcome when the file cannot be opened at all.
    std::string unopened(const lookup_case& c)
    {
        const std::string missing = dir_.path() + "/missing.inf";
        start({.platform_file = missing});
        return c.run(missing.c_str());
    }

    void fail_each(call kind, std::size_t read_limit)
    {
        for (const auto& c : lookups()) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(run_on(c, content, read_limit), c.outcome);
            const std::string path = dir_.write("faults.inf", content);
            for (int n = 1;; ++n) {
                SCOPED_TRACE("call " + std::to_string(n));
                ASSERT_LT(n, 10000) << "the lookup never completes";
                start({.failing = kind, .failing_number = n, .read_limit = read_limit, .platform_file = path});
                const std::string outcome = c.run(path.c_str());
                const tally calls = counted();
                EXPECT_EQ(calls.closes, calls.opened) << "every stream opened is closed";
                if (!calls.failed) {
                    EXPECT_EQ(outcome, c.outcome);
                    break;
                }
                switch (kind) {
                case call::open:
                    EXPECT_EQ(outcome, unopened(c));
                    break;
                case call::read:
                    EXPECT_EQ(outcome, after_read_error_at(c, calls.failed_at)) << "after byte " << calls.failed_at;
                    break;
                case call::close:
                    EXPECT_EQ(outcome, c.outcome);  // a file that was only read loses nothing
                    break;
                }
            }
        }
    }

    inffile_test::scratch_dir dir_;
};

TEST_F(FileCallFailures, AFailedOpenIsAFileThatCannotBeOpened)
{
    fail_each(call::open, 0);
}

TEST_F(FileCallFailures, AFailedReadEndsTheFileThereAndDropsAPartLine)
{
    fail_each(call::read, 0);
    fail_each(call::read, 7);  // many reads: every line and the long one broken across them
}

TEST_F(FileCallFailures, AFailedCloseChangesNothing)
{
    fail_each(call::close, 0);
}

TEST_F(FileCallFailures, ShortReadsChangeNothing)
{
    for (const std::size_t limit : {1, 2, 3, 255, 256}) {
        for (const auto& c : lookups()) {
            EXPECT_EQ(run_on(c, content, limit), c.outcome) << c.name << ", reads of " << limit;
        }
    }
}

// A line that begins the window and that a short read ends before its
// newline is read on, also when that read holds none of the bytes the
// search looks for: reads of two bytes give "ab", then "k=", then "1\n",
// and "abk" is looked for by its "k".
TEST_F(FileCallFailures, ALineThatAShortReadBreaksOffIsReadOn)
{
    const struct {
        const char* content;
        const char* section;
        const char* key;
    } cases[] = {
        {"abk=1\n", nullptr, "abk"},
        {"abk=1\n[s]\n", nullptr, "abk"},
        {"[s]\nabk=1\n", "s", "abk"},  // the line after the header begins the window too
        {"  [s]\nk=1\n", "s", "k"},     // blanks alone before the header's "["
    };
    for (const std::size_t limit : {1, 2, 3}) {
        for (const auto& c : cases) {
            const std::string path = dir_.write("short_reads.inf", c.content);
            start({.read_limit = limit, .platform_file = {}});
            char dst[dst_size];
            EXPECT_EQ(get_string_from_inf_file(path.c_str(), c.section, c.key, dst, sizeof dst), dst)
                << testing::PrintToString(std::string(c.content)) << ", reads of " << limit;
            EXPECT_STREQ(dst, "1\n");
        }
    }
}

// The reader's own line by line reading, which the tool's listings use: a
// failed read ends the lines there, and a line it broke off is not handed
// out, but a long line's first bytes were handed out before its tail came.
TEST_F(FileCallFailures, AFailedReadEndsTheLinesThereAndDropsAPartLine)
{
    const auto lines_of = [](const std::string& path) {
        const int fd = inffile::file::open_for_reading(path.c_str());
        inffile::line_reader reader(fd);
        std::vector<std::string> lines;
        inffile::raw_line line;
        while (reader.next(line)) {
            lines.emplace_back(line.bytes);
        }
        inffile::file::close(fd);
        return lines;
    };
    const std::string path = dir_.write("lines.inf", content);
    for (const std::size_t limit : {0, 7}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("read " + std::to_string(n) + ", reads of " + std::to_string(limit));
            ASSERT_LT(n, 10000) << "the reading never completes";
            start({.failing = call::read, .failing_number = n, .read_limit = limit, .platform_file = {}});
            const std::vector<std::string> lines = lines_of(path);
            const tally calls = counted();
            if (!calls.failed) {
                // The long line handed out once, cut; the last without a newline.
                EXPECT_EQ(lines.size(), 10U);
                EXPECT_EQ(lines.back(), "z = 9");
                break;
            }
            std::string kept = content.substr(0, static_cast<std::size_t>(calls.failed_at));
            const std::size_t partial = kept.size() - (kept.rfind('\n') + 1);
            if (partial <= inffile::raw_line_max) {
                kept.resize(kept.size() - partial);
            }
            start({.read_limit = limit, .platform_file = {}});
            EXPECT_EQ(lines, lines_of(dir_.write("kept.inf", kept))) << "after byte " << calls.failed_at;
        }
    }
}

// A missing argument is refused before anything is opened, the platform
// file included (here a file of the test's, so an open would be counted).
TEST_F(FileCallFailures, AMissingArgumentOpensNothing)
{
    inffile_test::scratch_dir dir;
    const std::string path = dir.write("a.inf", content);
    const char* file = path.c_str();
    char dst[dst_size];
    int32_t out = 0;
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"string, no path", [&] { return get_string_from_inf_file(nullptr, "a", "x", dst, sizeof dst) == nullptr; }},
        {"string, no key", [&] { return get_string_from_inf_file(file, "a", nullptr, dst, sizeof dst) == nullptr; }},
        {"string, no dst", [&] { return get_string_from_inf_file(file, "a", "x", nullptr, sizeof dst) == nullptr; }},
        {"string, len 0", [&] { return get_string_from_inf_file(file, "a", "x", dst, 0) == nullptr; }},
        {"platform string, no key",
         [&] { return get_string_from_platform_inf("a", nullptr, dst, sizeof dst) == nullptr; }},
        {"integer, no key", [&] { return get_integer_from_inf_file(file, "a", nullptr) == 0; }},
        {"integer, no value", [&] { return get_integer_from_inf_file_v2(file, "a", "x", nullptr) == -1; }},
        {"platform integer, no value", [&] { return get_integer_from_platform_inf_v2("a", "x", nullptr) == -1; }},
        {"section, no found", [&] { return check_section_in_inf_file("a", nullptr) == -1; }},
        {"section, no section", [&] { return check_section_in_inf_file(nullptr, &out) == -1 && out == 0; }},
    };
    for (const auto& [what, refused] : calls) {
        out = 7;
        start({call::open, 0, 0, path});
        EXPECT_TRUE(refused()) << what;
        EXPECT_EQ(counted().opens, 0) << what;
    }
}

}  // namespace
