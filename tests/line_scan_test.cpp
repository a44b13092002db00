// The window scans: at every width the processor runs, they find the same
// lines as a plain walk over the lines does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"
#include "line_scan.h"

namespace {

using namespace std::string_literals;

using inffile::line_scan;
using inffile::raw_line_max;
using inffile::scan_width;

std::vector<scan_width> widths_to_test()
{
    std::vector<scan_width> widths = {scan_width::bytes};
    if (inffile::widest_scan() >= scan_width::sse2) {
        widths.push_back(scan_width::sse2);
    }
    if (inffile::widest_scan() >= scan_width::avx2) {
        widths.push_back(scan_width::avx2);
    }
    return widths;
}

// The scans' rules, line by line.  wanted(first, at, end) judges a line
// whose first byte other than a space is at.
template <class Wanted>
line_scan plain_scan(std::string_view bytes, std::size_t begin, Wanted wanted)
{
    const std::size_t end = bytes.size();
    std::size_t line = begin;
    for (;;) {
        std::size_t at = line;
        while (at < end && bytes[at] == ' ') {
            ++at;
        }
        if (at == end) {
            return {line, false, end - line < raw_line_max};
        }
        if (at - line < raw_line_max && wanted(at)) {
            return {line, true, false};
        }
        const std::size_t newline = bytes.find('\n', at);
        if (newline == std::string_view::npos) {
            return {};
        }
        line = newline + 1;
    }
}

line_scan plain_line(std::string_view bytes, std::size_t begin, char first, char second)
{
    return plain_scan(bytes, begin, [&](std::size_t at) { return bytes[at] == first || bytes[at] == second; });
}

// A header is wanted when "[" section "]" matches as far as the window
// shows it; one the window cuts short is judged whole by the caller.
line_scan plain_header(std::string_view bytes, std::size_t begin, std::string_view section)
{
    const std::string header = "[" + std::string(section) + "]";
    return plain_scan(bytes, begin, [&](std::size_t at) {
        const std::string_view shown = bytes.substr(at, header.size());
        return std::string_view(header).starts_with(shown);
    });
}

bool same(const line_scan& a, const line_scan& b)
{
    if (a.found != b.found || a.undecided != b.undecided) {
        return false;
    }
    return !(a.found || a.undecided) || a.line == b.line;
}

std::string show(const line_scan& scan)
{
    return scan.found ? "found at " + std::to_string(scan.line)
           : scan.undecided ? "undecided from " + std::to_string(scan.line)
                            : "none";
}

// Windows of a few lines and of many, with the bytes the scans look for,
// runs of spaces about a line long, and lines longer than a line.
std::string random_window(std::mt19937& random)
{
    static const std::vector<std::string> pieces = {
        "\n", "\n", "\n", "[", "]", "a", "b", "ab", "[a]", "[ab]", "x = 1", "#", " ", "  ", "\0"s};
    // One draw a statement, so every compiler makes the same windows.
    const auto draw = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    std::string bytes;
    const bool large = draw(4) == 0;
    const std::size_t size = large ? draw(2000) : draw(200);
    while (bytes.size() < size) {
        if (draw(40) == 0) {
            const std::size_t run = raw_line_max - 3 + draw(6);
            const char byte = draw(3) == 0 ? 'z' : ' ';
            bytes.append(run, byte);
        } else {
            bytes += pieces[draw(pieces.size())];
        }
    }
    return bytes;
}

struct byte_pair {
    char first;
    char second;
};

TEST(LineScan, EveryWidthFindsTheLinesAPlainWalkFinds)
{
    const std::vector<byte_pair> pairs = {{'a', '['}, {'a', 'a'}, {'[', '['}, {'x', 'b'}, {'#', ' '}};
    const std::vector<std::string_view> sections = {"a", "ab", "", "b"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::string bytes = random_window(random);
        // The scan may start at any line.
        std::size_t begin = 0;
        if (random() % 2 == 0) {
            const std::size_t from = random() % (bytes.size() + 1);
            const std::size_t newline = bytes.find('\n', from);
            begin = newline == std::string::npos ? bytes.size() : newline + 1;
        }
        for (const scan_width width : widths_to_test()) {
            for (const auto& pair : pairs) {
                const line_scan expected = plain_line(bytes, begin, pair.first, pair.second);
                const line_scan got = inffile::find_line_beginning_with(bytes.data(), begin, bytes.size(),
                                                                        pair.first, pair.second, width);
                ASSERT_TRUE(same(got, expected))
                    << "width " << static_cast<int>(width) << ", bytes " << testing::PrintToString(bytes)
                    << " from " << begin << ": " << show(got) << ", not " << show(expected);
            }
            for (const auto section : sections) {
                const line_scan expected = plain_header(bytes, begin, section);
                const line_scan got =
                    inffile::find_header_of(bytes.data(), begin, bytes.size(), section, width);
                ASSERT_TRUE(same(got, expected))
                    << "width " << static_cast<int>(width) << ", section " << section << ", bytes "
                    << testing::PrintToString(bytes) << " from " << begin << ": " << show(got) << ", not "
                    << show(expected);
            }
        }
    }
}

// A scan reads nothing past the window's end: the byte behind it would
// change the answer if it did.
TEST(LineScan, NoWidthLooksBeyondTheWindow)
{
    struct edge_case {
        std::string_view tail;  // the window's last bytes, after a run of "q"
        bool header;            // scan for headers of "a", else for lines beginning with "x"
        line_scan expected;     // line counted from the window's end
    };
    const edge_case cases[] = {
        {"\n", false, {0, false, true}},   // the next line is still to be read
        {"\n[", true, {1, true, false}},   // a header the window cuts short
    };
    for (const scan_width width : widths_to_test()) {
        for (const auto& c : cases) {
            for (std::size_t size = c.tail.size(); size <= 200; ++size) {
                std::string bytes(size - c.tail.size(), 'q');
                bytes += c.tail;
                bytes += 'q';  // beyond the window
                const std::size_t end = size;
                const line_scan got = c.header ? inffile::find_header_of(bytes.data(), 0, end, "a", width)
                                               : inffile::find_line_beginning_with(bytes.data(), 0, end, 'x', 'x', width);
                const line_scan expected{end - c.expected.line, c.expected.found, c.expected.undecided};
                EXPECT_TRUE(same(got, expected)) << "width " << static_cast<int>(width) << ", tail "
                                                 << testing::PrintToString(std::string(c.tail)) << ", size " << size
                                                 << ": " << show(got) << ", not " << show(expected);
            }
        }
    }
}

}  // namespace
