// Bytes of a file written so that a person, or a JSON reader, sees exactly
// what is there: a tab, a carriage return or a trailing space must show.
#pragma once

#include <string>
#include <string_view>

namespace inffile_tool {

// The bytes as a C string literal would write them, without the quotes:
// "\\", "\"", "\n", "\r", "\t", other control bytes and bytes that are not
// UTF-8 as "\xHH"; printable ASCII and well-formed UTF-8 as they are.
std::string escaped(std::string_view bytes);

// escaped() in double quotes.
std::string quoted(std::string_view bytes);

// A section name as its header writes it: "[" escaped() "]".
std::string bracketed(std::string_view section);

// The bytes as a JSON string, quotes included.  Well-formed UTF-8 passes
// through.  JSON holds text, not bytes, so a byte that is not part of
// well-formed UTF-8 is written as the lone surrogate escape \udcXX, XX its
// number (the convention Python calls surrogateescape): unlike any real
// character it cannot be mistaken for text that was in the file, and a
// reader can turn it back into the byte.
std::string json_string(std::string_view bytes);

}  // namespace inffile_tool
