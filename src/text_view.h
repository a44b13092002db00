// Cutting string views without substr(), whose range check throws: where the
// optimiser does not prove it dead (a debug or size-optimised build) it would
// pull the C++ runtime into the library.
#pragma once

#include <cstddef>
#include <string_view>

#pragma GCC visibility push(hidden)  // as every header of src/: CMakeLists.txt says why
namespace inffile {

// The first count bytes of text, or all of it when it is shorter.
constexpr std::string_view first_bytes(std::string_view text, std::size_t count) noexcept
{
    return {text.data(), count < text.size() ? count : text.size()};
}

// What follows the first count bytes of text; empty when it is shorter.
constexpr std::string_view after_bytes(std::string_view text, std::size_t count) noexcept
{
    const std::size_t skipped = count < text.size() ? count : text.size();
    return {text.data() + skipped, text.size() - skipped};
}

}  // namespace inffile
#pragma GCC visibility pop
