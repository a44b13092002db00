// Whether a file can be read, with the system's reason when it cannot.
//
// The library answers "not found" for a file it cannot open or read, and
// leaves errno alone; a person at a shell wants to know why.  So the tool
// reads the file itself first.
#pragma once

#include <string>

namespace inffile_tool {

// True when path opens and reads to its end.  When not, prints
// "inffile: cannot open 'path': reason" (or "cannot read") on standard
// error and returns false.
bool check_readable(const std::string& path);

// Prints the message for a file that could be read a moment ago and no
// longer can, where the library does not say why.
void report_unreadable(const std::string& path);

}  // namespace inffile_tool
