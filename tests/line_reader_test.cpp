// The line reader: how an open file is cut into raw lines, and which lines
// a search for a line's start passes over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "inffile.h"
#include "line_reader.h"
#include "line_rules.h"
#include "support/scratch_files.h"

namespace {

using namespace std::string_literals;
using inffile::line_reader;
using inffile::line_start;
using inffile::raw_line;
using inffile::raw_line_max;

// An open file, closed at the end of the test.
class open_file {
public:
    explicit open_file(const std::string& bytes) : fd_(::open(dir_.write("lines.inf", bytes).c_str(), O_RDONLY))
    {
        EXPECT_GE(fd_, 0);
    }
    ~open_file() { ::close(fd_); }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    int fd() const { return fd_; }

private:
    inffile_test::scratch_dir dir_;
    int fd_;
};

struct read_result {
    std::vector<std::string> lines;
    std::vector<bool> cuts;
};

read_result read_all(const std::string& bytes)
{
    const open_file file(bytes);
    line_reader reader(file.fd());
    read_result result;
    raw_line line;
    while (reader.next(line)) {
        result.lines.emplace_back(line.bytes);
        result.cuts.push_back(line.cut);
    }
    // The end of the file stays the end, and it was no read error.
    EXPECT_FALSE(reader.next(line));
    EXPECT_FALSE(reader.read_failed());
    return result;
}

TEST(ReadLine, DeliversEachLineWithItsNewlineAndTheLastOneWithout)
{
    EXPECT_TRUE(read_all("").lines.empty());
    EXPECT_EQ(read_all("\n").lines, (std::vector<std::string>{"\n"}));
    EXPECT_EQ(read_all("a\nb").lines, (std::vector<std::string>{"a\n", "b"}));
    EXPECT_EQ(read_all("a\n\nb\n").lines, (std::vector<std::string>{"a\n", "\n", "b\n"}));
    EXPECT_EQ(read_all("  x = 5   ").lines, (std::vector<std::string>{"  x = 5   "}));
    EXPECT_EQ(read_all("a\0b\nc"s).lines, (std::vector<std::string>{"a\0b\n"s, "c"}));
}

TEST(ReadLine, ReadsAtMost255BytesOfALineAndSkipsTheRest)
{
    const std::string x254(254, 'x');
    const std::string x255(255, 'x');

    // 254 bytes and the newline fit exactly.
    auto r = read_all(x254 + "\nnext\n");
    EXPECT_EQ(r.lines, (std::vector<std::string>{x254 + "\n", "next\n"}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{false, false}));

    // 255 bytes and the newline do not: the newline is the skipped tail.
    r = read_all(x255 + "\nnext\n");
    EXPECT_EQ(r.lines, (std::vector<std::string>{x255, "next\n"}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{true, false}));

    // 255 bytes that end the file are a whole line.
    r = read_all(x255);
    EXPECT_EQ(r.lines, (std::vector<std::string>{x255}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{false}));

    // A line of 256 bytes at the end of the file is cut, and nothing follows.
    r = read_all(x255 + "y");
    EXPECT_EQ(r.lines, (std::vector<std::string>{x255}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{true}));

    // A short last line without a newline after a cut one is not cut.
    r = read_all(x255 + "yy\nz");
    EXPECT_EQ(r.lines, (std::vector<std::string>{x255, "z"}));
    EXPECT_EQ(r.cuts, (std::vector<bool>{true, false}));
}

TEST(ReadLine, TheTailOfALongLineIsNeverALineOfItsOwn)
{
    // A long comment whose tail would read as a header.
    const std::string comment = "# " + std::string(253, 'c') + "[evil]x = 1\n";
    EXPECT_EQ(read_all(comment + "k = v\n").lines, (std::vector<std::string>{comment.substr(0, 255), "k = v\n"}));

    // A line of a megabyte, and lines around it that cross the window's
    // edges at every offset.
    std::string big = "first = 1\n" + std::string(1 << 20, 'z') + "\n";
    for (int i = 0; i < 500; ++i) {
        big += "k" + std::to_string(i) + " = " + std::string(static_cast<std::size_t>(i % 300), 'v') + "\n";
    }
    const auto r = read_all(big);
    ASSERT_EQ(r.lines.size(), 502U);
    EXPECT_EQ(r.lines[0], "first = 1\n");
    EXPECT_EQ(r.lines[1], std::string(255, 'z'));
    for (std::size_t i = 0; i < 500; ++i) {
        const std::string whole = "k" + std::to_string(i) + " = " + std::string(i % 300, 'v') + "\n";
        EXPECT_EQ(r.lines[i + 2], whole.substr(0, 255)) << "line " << i;
        EXPECT_EQ(r.cuts[i + 2], whole.size() > 255) << "line " << i;
    }
}

TEST(ReadLine, ReadsFromWhereTheDescriptorStandsAndLeavesItOpen)
{
    const open_file file("skipped\nkept\n");
    ASSERT_EQ(::lseek(file.fd(), 8, SEEK_SET), 8);
    {
        line_reader reader(file.fd());
        raw_line line;
        ASSERT_TRUE(reader.next(line));
        EXPECT_EQ(line.bytes, "kept\n");
    }
    EXPECT_EQ(::lseek(file.fd(), 0, SEEK_SET), 0);
}

TEST(ReadLine, AReadErrorEndsTheScanAndIsTold)
{
    // A directory opens but cannot be read.
    inffile_test::scratch_dir dir;
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    line_reader reader(fd);
    raw_line line;
    EXPECT_FALSE(reader.next(line));
    EXPECT_TRUE(reader.read_failed());
    ::close(fd);
}

// The lines a search for start (and other) must find: those whose first
// bytes other than blanks, within the line's first raw_line_max bytes, are
// start, or are other.  Found by walking the lines one by one.
std::vector<std::string> plain_search(const std::string& bytes, const std::string& start, const char* other)
{
    std::vector<std::string> found;
    const auto lines = read_all(bytes);
    for (const std::string& line : lines.lines) {
        const std::string_view text = inffile::after_blanks(line);
        if (text.starts_with(start) || (other != nullptr && text.starts_with(*other))) {
            found.push_back(line);
        }
    }
    return found;
}

// What the reader's search gives.  Each line is handed out as the bytes
// from its start, raw_line_max of them at most; the raw line is those up to
// its first newline, and it must begin so: the text of a line handed out
// for start holds the whole of start.  Every other line the search hands
// out is taken, so that it stops there and is asked again, and must go on
// after the line it stopped at; the others it must pass on from.  A
// reader made with spare bytes must leave what they hold as it was.
std::vector<std::string> reader_search(const std::string& bytes, const std::string& start, const char* other,
                                       std::size_t* handed_out = nullptr, bool with_spare = false)
{
    const open_file file(bytes);
    line_reader reader(file.fd(), with_spare);
    const std::string kept(inffile::spare_size, 'Q');  // not the probe, which the sentinel repeats
    if (with_spare) {
        std::memcpy(reader.spare(), kept.data(), kept.size());
    }
    const line_start wanted = line_start::of_c_string(start.c_str());
    std::vector<std::string> found;
    std::size_t count = 0;
    const auto take = [&](std::string_view from_line) {
        ++count;
        EXPECT_LE(from_line.size(), raw_line_max);
        const std::size_t newline = from_line.find('\n');
        const std::string_view line = newline == std::string_view::npos ? from_line : from_line.substr(0, newline + 1);
        const std::string_view text = inffile::after_blanks(line);
        EXPECT_TRUE(text.starts_with(start) || (other != nullptr && text.starts_with(*other)))
            << "handed out " << testing::PrintToString(std::string(line));
        found.emplace_back(line);
        return count % 2 == 1;
    };
    while (other != nullptr ? reader.visit_lines_beginning_with(wanted, *other, take)
                            : reader.visit_lines_beginning_with(wanted, take)) {
    }
    if (handed_out != nullptr) {
        *handed_out = count;
    }
    if (with_spare) {
        EXPECT_EQ(std::string(reader.spare(), inffile::spare_size), kept) << "the spare bytes";
    }
    return found;
}

TEST(SearchLine, PassesOverOnlyTheLinesThatDoNotBeginSo)
{
    const std::string bytes = "  [a]\n# [b]\nx = 1\n\0[c]\n key\nkex\n   \n [a] [a]\n  [d"s;
    const char bracket = '[';
    EXPECT_EQ(reader_search(bytes, "key", &bracket), (std::vector<std::string>{"  [a]\n", " key\n", " [a] [a]\n", "  [d"}));
    EXPECT_EQ(reader_search(bytes, "key", nullptr), (std::vector<std::string>{" key\n"}));
    EXPECT_EQ(reader_search(bytes, "[a]", nullptr), (std::vector<std::string>{"  [a]\n", " [a] [a]\n"}));
    // The probe byte of "ab" is its "b": one that begins the window begins
    // no line for it.
    EXPECT_EQ(reader_search("b\nab\n", "ab", &bracket), (std::vector<std::string>{"ab\n"}));
    EXPECT_EQ(reader_search("b\nab\n", "ab", nullptr), (std::vector<std::string>{"ab\n"}));
    // A line's start beyond its first raw_line_max bytes is in its tail.
    const std::string fits = std::string(raw_line_max - 4, ' ') + "key\n";
    const std::string far = fits + std::string(raw_line_max, ' ') + "key\n";
    EXPECT_EQ(reader_search(far, "key", nullptr), (std::vector<std::string>{fits}));
    // Nor is a line that the cut or the file's end ends within start.
    const std::string cut = std::string(raw_line_max - 2, ' ') + "key\n";
    EXPECT_EQ(reader_search(cut, "key", nullptr), std::vector<std::string>{});
    EXPECT_EQ(reader_search("key = 1\nke", "key", nullptr), (std::vector<std::string>{"key = 1\n"}));
}

TEST(SearchLine, StopsOnlyAtLinesThatMayBeginSo)
{
    // Lines that hold the probe byte, or the whole start, elsewhere than at
    // their start are passed over without being handed out.
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
        bytes += "other = key " + std::to_string(i) + " [x] zkey\n";
    }
    bytes += "key = last\n";
    std::size_t handed_out = 0;
    const char bracket = '[';
    EXPECT_EQ(reader_search(bytes, "key", &bracket, &handed_out), (std::vector<std::string>{"key = last\n"}));
    EXPECT_EQ(handed_out, 1U);
}

// Random files of short lines, long runs of blanks, long lines and the
// bytes searched for, so that lines cross the window's edges at every
// offset; the search must find what the walk finds.
TEST(SearchLine, FindsWhatAWalkOverEveryLineFinds)
{
    static const std::vector<std::string> pieces = {
        "\n", "\n", "\n", "[", "]", "k", "e", "y", "ke", "key", "[a]", "[ab]", "x = 1", "#", " ", "  ", "\0"s, "\xe9"};
    std::mt19937 random(20261224);
    const auto draw = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    const char bracket = '[';
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        const std::size_t size = draw(4) == 0 ? 20000 + draw(20000) : draw(600);
        while (bytes.size() < size) {
            if (draw(30) == 0) {
                bytes.append(raw_line_max - 3 + draw(6), draw(3) == 0 ? 'z' : ' ');
            } else {
                bytes += pieces[draw(pieces.size())];
            }
        }
        for (const std::string start : {"key", "e", "[a]", "]"}) {
            for (const char* other : {static_cast<const char*>(nullptr), &bracket}) {
                EXPECT_EQ(reader_search(bytes, start, other), plain_search(bytes, start, other))
                    << "round " << round << ", start " << start << (other != nullptr ? " or [" : "");
            }
        }
    }
}

// The search stops at a copy of the byte it looks for placed right after
// the bytes read, which must stay inside the reader even when a read fills
// its window: bytes just past the reader are left as they were.
TEST(SearchLine, KeepsItsSentinelInsideTheReader)
{
    struct guarded_reader {
        explicit guarded_reader(int fd) : reader(fd) {}
        line_reader reader;
        unsigned char guard[64];
    };
    std::string bytes = "key = first\n";
    while (bytes.size() < 5 * inffile::window_size) {
        bytes += "x = " + std::string(40, 'v') + "\n";
    }
    bytes += "key = last\n";
    for (const char* other : {static_cast<const char*>(nullptr), "["}) {
        const open_file file(bytes);
        guarded_reader guarded(file.fd());
        std::fill(std::begin(guarded.guard), std::end(guarded.guard), 0xa5);
        std::size_t found = 0;
        const auto take = [&](std::string_view line) {
            found += line.starts_with("key = last");
            return line.starts_with("key = last");
        };
        const line_start wanted = line_start::of_c_string("key");
        const auto search = [&] {
            return other != nullptr ? guarded.reader.visit_lines_beginning_with(wanted, *other, take)
                                    : guarded.reader.visit_lines_beginning_with(wanted, take);
        };
        EXPECT_TRUE(search());
        EXPECT_FALSE(search());
        EXPECT_EQ(found, 1U);
        for (const unsigned char byte : guarded.guard) {
            ASSERT_EQ(byte, 0xa5);
        }
    }
}

// A reader made with spare bytes reads and scans around them: whatever its
// caller keeps there survives every read, and the reader hands out the
// same lines as one without them, in a window a line's worth smaller.
TEST(SearchLine, LeavesItsSpareBytesToTheCaller)
{
    std::string bytes;
    for (int line = 0; bytes.size() < 4 * inffile::window_size; ++line) {
        bytes += (line % 7 == 0 ? "key = " : line % 11 == 0 ? "[s]" : "x = ") + std::to_string(line) +
                 std::string(static_cast<std::size_t>(line % 300), 'v') + "\n";
    }
    {
        const open_file file(bytes);
        line_reader reader(file.fd(), true);
        const std::string kept(inffile::spare_size, 'Q');  // not the probe, which the sentinel repeats
        std::memcpy(reader.spare(), kept.data(), kept.size());
        std::vector<std::string> lines;
        raw_line line;
        while (reader.next(line)) {
            lines.emplace_back(line.bytes);
        }
        EXPECT_EQ(lines, read_all(bytes).lines);
        EXPECT_EQ(std::string(reader.spare(), inffile::spare_size), kept);
    }
    const char bracket = '[';
    for (const char* other : {static_cast<const char*>(nullptr), &bracket}) {
        EXPECT_EQ(reader_search(bytes, "key", other, nullptr, true), plain_search(bytes, "key", other));
    }
}

// The end of a full window, as the lookups meet it: the first read of a
// file longer than the window fills it, and the scan's sentinel lies in
// the last bytes of the reader.  A read past them is seen by
// AddressSanitizer alone; the answers must be right everywhere.

// bytes and lines of filler after them, up to exactly size bytes: no "[",
// "k" or "Q" in them.
std::string filled_to(std::string bytes, std::size_t size)
{
    while (bytes.size() < size) {
        const std::size_t line = std::min<std::size_t>(size - bytes.size(), 60);
        bytes += std::string(line - 1, 'z') + "\n";
    }
    return bytes;
}

// The value a lookup finds, or nullopt.  With the key in dst, the reader
// keeps its spare bytes at the end of the window for the value, and its
// reads end before them.
std::optional<std::string> value_of(const std::string& path, const char* section, const char* key,
                                    bool key_in_dst = false)
{
    char dst[INF_LINE_SIZE];
    const char* looked_up = key;
    if (key_in_dst) {
        looked_up = std::strcpy(dst, key);
    }
    if (get_string_from_inf_file(path.c_str(), section, looked_up, dst, sizeof dst) == nullptr) {
        return std::nullopt;
    }
    return std::string(dst);
}

// A scan that finds nothing up to the sentinel, begun at every offset that
// a block of up to 128 bytes can stand at against the window's end: the
// key scan after a header of each length.  Among them, one whose last
// block ends exactly at the window's end, so that the next is the
// sentinel's own, to the end of its room.
TEST(FullWindow, AScanReachesItsSentinelFromAnyOffsetAndReadsNothingPastIt)
{
    inffile_test::scratch_dir dir;
    for (std::size_t header = 4; header < 4 + 128; ++header) {
        const std::string path = dir.write(
            "full.inf", filled_to("[s]" + std::string(header - 4, '-') + "\n", inffile::window_size + 100) + "k = 1\n");
        EXPECT_EQ(value_of(path, "s", "k"), "1\n") << "a header of " << header << " bytes";
        EXPECT_EQ(value_of(path, "s", "k", true), "1\n") << "a header of " << header << " bytes, the key in dst";
        if (header == 4) {
            EXPECT_EQ(value_of(path, nullptr, "k"), "1\n");
            EXPECT_EQ(value_of(path, "t", "k"), std::nullopt);
        }
    }
}

// A key longer than the sentinel, on a line that begins in the window's
// last bytes: only what the window shows of it is compared.  The key is
// made of the byte it is looked for by, the one the sentinel repeats, so a
// comparison that ran on past the window would find the same bytes there
// up to the end of the reader, and past it.
TEST(FullWindow, ALongKeyItEndsInIsComparedWithinIt)
{
    inffile_test::scratch_dir dir;
    for (const std::string& key : {std::string(200, 'Q'), std::string(8, 'a') + std::string(192, 'Q')}) {
        for (std::size_t shown = 1; shown <= key.size(); ++shown) {
            const std::string path =
                dir.write("full.inf", filled_to("[s]\n", inffile::window_size - shown) + key + " = 1\nz\n");
            EXPECT_EQ(value_of(path, "s", key.c_str()), "1\n") << shown << " bytes of " << key;
            EXPECT_EQ(value_of(path, nullptr, key.c_str()), "1\n") << shown << " bytes of " << key;
        }
    }
}

}  // namespace
