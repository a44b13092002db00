// get-int --strict's test of a value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace inffile_tool {

// The number text is, when it is wholly an optional sign and decimal
// digits, in the 32-bit range; nullopt for anything else ("none", "12abc",
// " 12", "12 ", "", "4294967296").
std::optional<std::int32_t> strict_int32(std::string_view text);

}  // namespace inffile_tool
