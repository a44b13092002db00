#include "lint_rules.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "file_layout.h"
#include "line_warnings.h"
#include "output.h"
#include "quoting.h"

namespace inffile_tool {

namespace {

using namespace std::string_literals;

// The header must have a section: callers test header.section first, or are in a branch where it
// is known to be set.
std::string section_name(const header_line& header)
{
    return bracketed(*header.section);
}

// The warnings of each line: those of its own bytes (line_warnings.h), and
// those of where it stands, which only the lines around it tell.
class linter {
public:
    explicit linter(std::string_view path) : path_(path) {}

    std::optional<std::size_t> run(const input& file)
    {
        line_cursor lines = file.lines();
        file_line line;
        while (lines.next(line)) {
            byte_warnings(line, found_);
            flush(line);
            switch (walk_.add(line)) {
            case layout_walk::kind::header:
                last_in_block_.clear();
                check_header(walk_.last_header(), line);
                break;
            case layout_walk::kind::key: check_key(walk_.key(), line); break;
            case layout_walk::kind::other:
                other_warnings(line, found_);
                flush(line);
                break;
            }
        }
        if (lines.read_failed()) {
            file.read_error();
            return std::nullopt;
        }
        return warnings_;
    }

private:
    void warn(const file_line& line, const std::string& message)
    {
        print(std::string(path_) + ":" + std::to_string(line.number) + ": warning: " + message + "\n");
        ++warnings_;
    }

    // Prints the warnings of the line's own bytes found so far.
    void flush(const file_line& line)
    {
        for (const line_warning& found : found_) {
            warn(line, found.message);
        }
        found_.clear();
    }

    void check_header(const header_line& header, const file_line& line)
    {
        header_warnings(header, line, found_);
        flush(line);
        if (header.section && !header.name_too_long && header.repeats) {
            const std::string found_by =
                header.also_first.empty()
                    ? "only without a section"
                    : "only by a lookup in " + sections_listed(header.also_first, " or ") + " or without a section";
            warn(line, "section " + section_name(header) + " already began at line " + std::to_string(*header.repeats) +
                           ": a lookup in " + section_name(header) + " stops at this header, so the keys below it are "
                           "found " + found_by);
        }
        if (line.last) {
            warn(line, header.section ? "the file ends with this header: section " + section_name(header) +
                                            " holds no keys"
                                      : "the file ends with this header: it holds no keys"s);
        }
    }

    void check_key(const key_line& entry, const file_line& line)
    {
        const std::string key = quoted(entry.key);
        if (!walk_.header()) {
            warn(line, "a key line before the first header: only a lookup without a section finds " + key);
        }
        if (const auto [before, first] = last_in_block_.try_emplace(entry.key, line.number); !first) {
            const header_line* header = walk_.header();
            const std::string where = !header                ? " before the first header"
                                      : header->section ? " in " + section_name(*header)
                                                        : ""s;
            warn(line, key + " is set again" + where + " (also at line " + std::to_string(before->second) +
                           "): a lookup returns only the last one");
            before->second = line.number;
        }
        key_warnings(entry, line, found_);
        flush(line);
    }

    std::string_view path_;
    layout_walk walk_;
    std::vector<line_warning> found_;  // of the line's own bytes, to be printed
    // Each key of the block the lines are in now, and its last line so far.
    std::map<std::string_view, std::size_t> last_in_block_;
    std::size_t warnings_ = 0;
};

}  // namespace

std::optional<std::size_t> lint_lines(const input& file, std::string_view path)
{
    return linter(path).run(file);
}

}  // namespace inffile_tool
