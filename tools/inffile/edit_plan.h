// What set and unset change in a file, worked out from how the lookups
// read it: the line a lookup returns is the one rewritten, every line it
// could return is the one removed, and a new line goes where the lookup
// will find it without any other value changing.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "input.h"

namespace inffile_tool {

struct edit_request {
    std::optional<std::string> section;  // none: the lookup without a section
    std::string key;
    std::optional<std::string> value;  // none: unset
};

// A whole line, its terminator included, and its number in its file.
struct numbered_line {
    std::size_t number = 0;
    std::string_view bytes;
};

struct edit_plan {
    // The new file: these pieces one after another, views of the old
    // content and of the lines in written.
    std::vector<std::string_view> content;
    // The lines and terminators the edit writes: a deque, whose elements
    // stay in place as it grows and when it is moved.
    std::deque<std::string> written;
    std::vector<numbered_line> removed;  // lines of the old file that go, in order
    std::vector<numbered_line> added;    // lines of the new file that come, in order
    // The key lines that the edit rewrites or removes, by their number in
    // the old file, and that it rewrites or adds, by their number in the
    // new one, in order: only the lookups that return them may answer
    // differently.
    std::vector<std::size_t> key_lines_before;
    std::vector<std::size_t> key_lines_after;
    // What the request's lookup must return in the new file: the value and
    // the line's terminator where it keeps one; none after unset.
    std::optional<std::string> expected;
};

// An edit that is not made: status 1 with no message when unset finds
// nothing to remove, status 2 with the reason when set cannot write a line
// that reads back; status 2 with no message after a read error, said on
// standard error.
struct edit_refusal {
    int status = 0;
    std::string message;
};

// The edit of file.  The key, section and value must have passed the
// checks of edit_refusals.h.
std::variant<edit_plan, edit_refusal> plan_edit(const input& file, const edit_request& request);

}  // namespace inffile_tool
