// Converting a value text to a number, the same way on every host.
#pragma once

#include <cstdint>

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

// The signed decimal number at the start of text, after white space: an
// optional sign, then digits up to the first byte that is not one.  0 when
// there are no digits; INT32_MAX or INT32_MIN for a number beyond them.
// Unlike strtol this never depends on the width of long or on the locale.
std::int32_t decimal_to_int32(const char* text) noexcept;

}  // namespace inffile
#pragma GCC visibility pop
