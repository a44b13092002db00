// The names and values set and unset refuse: those that no line of the
// file can hold so that a lookup reads them back exactly.  Each refusal
// comes from a rule of how a line is read, and says which.
//
// No check looks for a zero byte, which ends a line's text: the names and
// the value come from the command line, whose arguments are C strings and
// cannot hold one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace inffile_tool {

// Why key cannot be looked up from a line the tool writes; nullopt when it
// can.
std::optional<std::string> refuse_key(std::string_view key);

// Why no header the tool writes can be a header of section alone, and
// found by a lookup in it; nullopt when one can.
std::optional<std::string> refuse_section(std::string_view section);

// Why value cannot be read back from the line "KEY = value"; nullopt when
// it can.
std::optional<std::string> refuse_value(std::string_view value);

}  // namespace inffile_tool
