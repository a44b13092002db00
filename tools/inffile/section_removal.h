// unset --whole-section: every header of a section goes, with every line of
// the blocks those headers open, so that no lookup in the section finds
// anything and the file holds no header of it.
#pragma once

#include <string_view>
#include <variant>

#include "edit_plan.h"
#include "input.h"

namespace inffile_tool {

// The removal from file of each header of section, as the lookups take a
// header ("[a]", "[a] note", and "[a]b]", which opens a]b as well), and of
// the lines below it up to the next header: the key lines among them in
// key_lines_before.  Status 1 without a message when there is no header of
// section; status 2 without one after a read error, said.
std::variant<edit_plan, edit_refusal> plan_section_removal(const input& file, std::string_view section);

}  // namespace inffile_tool
