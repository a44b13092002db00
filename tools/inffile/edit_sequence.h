// An edit of several keys of one section, made as one: each change is
// planned and checked on the content the changes before it left, in the
// order given, so the placement rules are those of one set, and the file
// is replaced once, by the content after the last, or not at all.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

namespace inffile_tool {

struct key_change {
    std::string key;
    std::optional<std::string> value;  // none: unset
};

struct edit_changes {
    std::optional<std::string> section;  // none: the lookup without a section
    std::vector<key_change> changes;     // no key twice; empty for a section's removal
    bool whole_section = false;          // unset --whole-section: remove the section
};

// A line of the old file that the edit removes, or of the new file that it
// adds, with its number there.
struct changed_line {
    std::size_t number = 0;
    std::string bytes;
};

struct planned_changes {
    // exit_found with the new content (none when nothing changes), or the
    // status of an edit that is not made, its reason said on standard error
    // (nothing said when unset finds nothing to remove).
    int status = 0;
    std::optional<input> content;
    std::vector<changed_line> removed;  // by their number in the old file, in order
    std::vector<changed_line> added;    // by their number in the new file, in order
};

// Where each change's new content is held, to be read back as a file.
class content_sink {
public:
    // The bytes of pieces, one after another; last for the content the
    // edit is to write, that of the last change that changes anything.
    // Nullopt after saying why on standard error.
    virtual std::optional<input> hold(std::span<const std::string_view> pieces, bool last) = 0;

protected:
    ~content_sink() = default;
};

// Why the request cannot be made whatever the file holds: a key, section
// name or value that no line can hold so that it reads back (see
// edit_refusals.h), among several changes named with the key and value
// it is refused for; nullopt when it can be.
std::optional<std::string> refuse_request(const edit_changes& request);

// Plans every change on old_file, which it lets go of once the first is
// made.  Any change refused refuses them all.  unset finds nothing to
// remove (exit_not_found) only when none of its keys has a line to remove.
planned_changes plan_changes(input old_file, const edit_changes& request, content_sink& sink);

}  // namespace inffile_tool
