// dump: every key line of a file as the lookups see it.
#include <string>

#include "commands.h"
#include "listings.h"
#include "input.h"
#include "line_end.h"
#include "output.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

using namespace std::string_literals;

// Turns one file into a report on which lookups return each key line, as text or as a JSON array.
// run_dump goes through options, lines and layout to one of two printers, and both take their
// explanation from note, so the two formats give the same reason. A key line refers to its header
// by index into layout.headers, and a header to its text by line number, so the layout and the
// lines handed to print_plain must come from the same read.
constexpr known_option dump_options[] = {file_option, {"json", json_option, false}};

void print_help()
{
    print(std::string("Usage: inffile dump [-f FILE] [--json]\n"
                 "List every key line of the file as libinffile's lookups see it, in file\n"
                 "order, one a line:\n"
                 "\n"
                 "  LINE: [SECTION] KEY = \"VALUE\"  # NOTE\n"
                 "\n"
                 "VALUE is the exact text a lookup returns, its line terminator included,\n"
                 "written with C escapes (\\n, \\r, \\t, \\\", \\\\, \\xHH).  A line before the first\n"
                 "header has no [SECTION]; a line under a header without \"]\" shows that\n"
                 "header as written.  'inffile get -s SECTION KEY' prints the value of the\n"
                 "line that has no NOTE, and 'inffile get KEY' the last line for KEY.  A NOTE\n"
                 "marks a line that a lookup in its section never returns: \"found only\n"
                 "without a section\" (before the first header, or under a second header of\n"
                 "its section), \"found by a lookup in [LONGER]\" (its header, such as\n"
                 "[a]b], repeats its section but opens the longer section a]b first) or\n"
                 "\"never returned\" (a later line sets the key again).\n"
                 "\n") +
          file_option_help +
          "      --json             print a JSON array of objects with the members line,\n"
          "                         section, header_line, key, value, found_in_section,\n"
          "                         found_without_section and note\n" +
          help_option_help + "\n-f may also be given before the command.\n" +
          "\n"
          "Exit status: 0 the file was read, 2 a usage error or a file that cannot be\n"
          "read.\n");
}

const command_spec dump_command{"dump", dump_options, print_help, operands::none};

// Why a lookup in its section does not return the line, and whether any
// lookup does; empty when its section lookup returns it.
std::string note(const listed_line& listed)
{
    if (listed.found_in_section()) {
        return "";
    }
    const key_line& entry = listed.entry;
    std::string why;
    if (!listed.header) {
        why = "before the first header";
    } else if (const header_line& header = *listed.header; !header.section) {
        why = "its header at line " + std::to_string(header.line) + " has no \"]\"";
    } else if (header.name_too_long) {
        why = "its section name at line " + std::to_string(header.line) + " is longer than " +
              std::to_string(INF_SECTION_MAX) + " bytes";
    } else if (header.repeats) {
        const std::string section = bracketed(*header.section);
        why = section + " begins again at line " + std::to_string(header.line) + ", where a lookup in " + section +
              " stops";
    }
    const auto set_again = [&] {
        return "line " + std::to_string(listed.next_setting) + " sets " + escaped(entry.key) + " again";
    };
    // Only a header that repeats its section can open a longer one first,
    // so there is always a why beside it.
    if (const auto longer = listed.found_in_longer_sections(); !longer.empty()) {
        const std::string found = "found by a lookup in " + bracketed(longer.front()) + ", which its header also opens";
        return listed.found_without_section() ? found + ", and without a section: " + why
                                              : found + ": " + why + ", and " + set_again();
    }
    if (listed.found_without_section()) {
        return "found only without a section: " + why;
    }
    return "never returned: " + (why.empty() ? set_again() : why + ", and " + set_again());
}

// The header a line is under, as dump shows it.
std::string section_shown(const header_line* header)
{
    if (!header) {
        return "";
    }
    if (header->section) {
        return bracketed(*header->section) + " ";
    }
    return escaped(without_line_end(header->text)) + " ";
}

void print_plain(const listed_line& listed)
{
    const key_line& entry = listed.entry;
    std::string shown = std::to_string(entry.line) + ": " + section_shown(listed.header) + escaped(entry.key) +
                        " = " + quoted(entry.value);
    if (const std::string text = note(listed); !text.empty()) {
        shown += "  # " + text;
    }
    print(shown + "\n");
}

void print_json(const listed_line& listed, bool first)
{
    const auto boolean = [](bool value) { return value ? "true" : "false"; };
    const key_line& entry = listed.entry;
    const header_line* header = listed.header;
    const std::string text = note(listed);
    print((first ? "\n" : ",\n") + "  {\"line\": "s + std::to_string(entry.line) +
          ", \"section\": " + (header && header->section ? json_string(*header->section) : "null") +
          ", \"header_line\": " + (header ? std::to_string(header->line) : "null") +
          ", \"key\": " + json_string(entry.key) + ", \"value\": " + json_string(entry.value) +
          ", \"found_in_section\": " + boolean(listed.found_in_section()) +
          ", \"found_without_section\": " + boolean(listed.found_without_section()) +
          ", \"note\": " + (text.empty() ? "null" : json_string(text)) + "}");
}

// Lists every key line.
bool print_listing(const input& file, bool json)
{
    if (json) {
        print("[");
    }
    bool first = true;
    const bool read = list_key_lines(file, [&](const listed_line& listed) {
        if (json) {
            print_json(listed, first);
        } else {
            print_plain(listed);
        }
        first = false;
    });
    if (read && json) {
        print(first ? "]\n" : "\n]\n");
    }
    return read;
}

}  // namespace

int run_dump(const invocation& call)
{
    const auto start = start_command(dump_command, call);
    if (!start.options) {
        return start.status;
    }
    const auto file = input::read(file_to_read(*start.options));
    if (!file || !print_listing(*file, start.options->has(json_option))) {
        return exit_trouble;
    }
    return exit_found;
}

}  // namespace inffile_tool
