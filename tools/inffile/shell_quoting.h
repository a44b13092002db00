// Output a POSIX shell can eval: NAME='value' lines.
#pragma once

#include <string>
#include <string_view>

namespace inffile_tool {

// The shell variable a key is written to: the key with every byte that is
// not an ASCII letter, digit or "_" replaced by "_", and a "_" in front of
// one that would begin with a digit or be empty.  "mac-addr" is mac_addr.
std::string shell_name(std::string_view key);

// bytes in single quotes, each "'" written as '\'' : inside single quotes
// a shell takes every other byte as it is.
std::string shell_quoted(std::string_view bytes);

}  // namespace inffile_tool
