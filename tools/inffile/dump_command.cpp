// dump: every key line of a file as the lookups see it.
#include <string>

#include "commands.h"
#include "file_layout.h"
#include "input.h"
#include "line_end.h"
#include "output.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

using namespace std::string_literals;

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

// Why a lookup in its section does not return entry, and whether any lookup
// does; empty when its section lookup returns it.
std::string note(const file_layout& layout, const key_line& entry)
{
    if (entry.found_in_section) {
        return "";
    }
    std::string why;
    if (!entry.header) {
        why = "before the first header";
    } else if (const header_line& header = layout.headers[*entry.header]; !header.section) {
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
        return "line " + std::to_string(*entry.set_again_in_file) + " sets " + escaped(entry.key) + " again";
    };
    // Only a header that repeats its section can open a longer one first,
    // so there is always a why beside it.
    if (entry.found_in_longer_section) {
        const std::string found =
            "found by a lookup in " + bracketed(*entry.found_in_longer_section) + ", which its header also opens";
        return entry.found_without_section ? found + ", and without a section: " + why
                                           : found + ": " + why + ", and " + set_again();
    }
    if (entry.found_without_section) {
        return "found only without a section: " + why;
    }
    return "never returned: " + (why.empty() ? set_again() : why + ", and " + set_again());
}

// The header a line is under, as dump shows it.
std::string section_shown(const file_layout& layout, const std::vector<file_line>& lines, const key_line& entry)
{
    if (!entry.header) {
        return "";
    }
    const header_line& header = layout.headers[*entry.header];
    if (header.section) {
        return bracketed(*header.section) + " ";
    }
    return escaped(without_line_end(lines[header.line - 1].text)) + " ";
}

void print_plain(const file_layout& layout, const std::vector<file_line>& lines)
{
    for (const key_line& entry : layout.keys) {
        std::string shown = std::to_string(entry.line) + ": " + section_shown(layout, lines, entry) +
                            escaped(entry.key) + " = " + quoted(entry.value);
        if (const std::string text = note(layout, entry); !text.empty()) {
            shown += "  # " + text;
        }
        print(shown + "\n");
    }
}

void print_json(const file_layout& layout)
{
    const auto boolean = [](bool value) { return value ? "true" : "false"; };
    print("[");
    const char* separator = "\n";
    for (const key_line& entry : layout.keys) {
        const header_line* header = entry.header ? &layout.headers[*entry.header] : nullptr;
        const std::string text = note(layout, entry);
        print(separator + "  {\"line\": "s + std::to_string(entry.line) +
              ", \"section\": " + (header && header->section ? json_string(*header->section) : "null") +
              ", \"header_line\": " + (header ? std::to_string(header->line) : "null") +
              ", \"key\": " + json_string(entry.key) + ", \"value\": " + json_string(entry.value) +
              ", \"found_in_section\": " + boolean(entry.found_in_section) +
              ", \"found_without_section\": " + boolean(entry.found_without_section) +
              ", \"note\": " + (text.empty() ? "null" : json_string(text)) + "}");
        separator = ",\n";
    }
    print(layout.keys.empty() ? "]\n" : "\n]\n");
}

}  // namespace

int run_dump(const invocation& call)
{
    const auto start = start_command(dump_command, call);
    if (!start.options) {
        return start.status;
    }
    const auto file = input::read(file_to_read(*start.options));
    const auto lines = file ? file->lines() : std::nullopt;
    if (!lines) {
        return exit_trouble;
    }
    const file_layout layout = lay_out(*lines);
    if (start.options->has(json_option)) {
        print_json(layout);
    } else {
        print_plain(layout, *lines);
    }
    return exit_found;
}

}  // namespace inffile_tool
