// The bulk scans a word at a time: what every processor without a scan of
// its own runs, the board's among them.
#include <cstdint>

#include "byte_scan.h"
#include "word_scan.h"

namespace inffile {

// The widest word the processor loads and subtracts in one instruction.
using native_word_scan = word_scan<std::uintptr_t>;

const char* find_byte(const char* from, const char* end, char byte) noexcept
{
    return native_word_scan::find(from, end, byte);
}

const char* find_either_byte(const char* from, const char* end, char first, char second) noexcept
{
    return native_word_scan::find_either(from, end, first, second);
}

}  // namespace inffile
