#include "line_reader.h"

#include <cstring>

#include "byte_scan.h"
#include "file.h"

namespace inffile {

namespace {

// How seldom a byte stands in a settings file, roughly: the higher, the
// rarer; letters rank as in English text.  Blanks, "=" and newlines stand
// on nearly every line, and a byte of 0x80 or above makes the word test
// flag every word of plain text, so none of them is looked for while a
// start holds anything else.
constexpr unsigned char rarity_of(unsigned char c) noexcept
{
    constexpr char letters_most_common_first[] = "etaoinsrlcdumhpgbfyvwkxzjq";
    if (c >= 'a' && c <= 'z') {
        unsigned char rank = 1;
        while (static_cast<unsigned char>(letters_most_common_first[rank - 1]) != c) {
            ++rank;
        }
        return rank;
    }
    if (c >= '2' && c <= '9') {
        return 20;
    }
    if (c >= 'A' && c <= 'Z') {
        return 30;
    }
    switch (c) {
    case ' ':
    case '=':
    case '\n':
        return 0;
    case '0':
    case '1':
    case '_':
    case '.':
    case '-':
    case '/':
    case ':':
    case '#':
        return 8;
    default:
        return c >= 0x80 ? 0 : 28;
    }
}

// The same for every byte, worked out once by the compiler.
struct rarity_table {
    unsigned char of[256];
};

constexpr rarity_table make_rarity_table() noexcept
{
    rarity_table table{};
    for (unsigned c = 0; c < 256; ++c) {
        table.of[c] = rarity_of(static_cast<unsigned char>(c));
    }
    return table;
}

constexpr rarity_table rarity = make_rarity_table();

unsigned rarity_of_byte(char byte) noexcept
{
    return rarity.of[static_cast<unsigned char>(byte)];
}

}  // namespace

line_start line_start::of_c_string(const char* text) noexcept
{
    if (text[0] == '\0') {
        return {std::string_view(text, 0), 0};
    }
    unsigned rarest = rarity_of_byte(text[0]);
    const char* rarest_at = text;
    const char* at = text + 1;
    for (; *at != '\0'; ++at) {
        const unsigned rarity_here = rarity_of_byte(*at);
        if (rarity_here > rarest) {
            rarest = rarity_here;
            rarest_at = at;
        }
    }
    return {std::string_view(text, static_cast<std::size_t>(at - text)), static_cast<std::size_t>(rarest_at - text)};
}

// Moves the bytes not handed out yet to the front of the window and reads
// more behind them.  False when the file gave nothing more.
bool line_reader::refill() noexcept
{
    if (drained_) {
        return false;
    }
    const std::size_t kept = end_ - begin_;
    if (kept > 0 && begin_ > 0) {
        std::memmove(window_, window_ + begin_, kept);
    }
    begin_ = 0;
    end_ = kept;
    const long count = file::read_some(fd_, window_ + end_, read_limit_ - end_);
    if (count <= 0) {
        drained_ = true;
        failed_ = count < 0;
        return false;
    }
    end_ += static_cast<std::size_t>(count);
    return true;
}

// Passes over the tail of a line up to and including its newline.  False
// when the file ends first.  The tail may be long: the scan runs before a
// sentinel, a block at a time.
bool line_reader::skip_rest_of_line() noexcept
{
    for (;;) {
        place_sentinel('\n', '\n');
        if (const char* newline = byte_scan::find_before_sentinel(window_ + begin_, window_ + end_, '\n')) {
            begin_ = static_cast<std::size_t>(newline - window_) + 1;
            in_long_line_ = false;
            return true;
        }
        begin_ = end_;
        if (!refill()) {
            return false;
        }
    }
}

}  // namespace inffile
