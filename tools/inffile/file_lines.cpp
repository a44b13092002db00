/*
 * Reads a file by its path into numbered lines, each kept raw and normalised; one function stays
 * silent on failure, and the other wraps it with a check and a report.
 */
#include "file_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include "line_reader.h"
#include "line_rules.h"
#include "readable.h"

namespace inffile_tool {

std::optional<std::vector<file_line>> read_file_lines(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::vector<file_line> lines;
    {
        // The inner block ends the reader's life before the descriptor it uses is closed.
        inffile::line_reader reader(fd);
        inffile::raw_line line;
        while (reader.next(line)) {
            // The size before the push gives the number, so the first line is 1.
            lines.push_back({lines.size() + 1, std::string(line.bytes), std::string(inffile::normalise_line(line.bytes)),
                             line.cut});
        }
    }
    ::close(fd);
    return lines;
}

std::optional<std::vector<file_line>> read_file_lines_or_report(const std::string& path)
{
    if (!check_readable(path)) {
        return std::nullopt;
    }
    auto lines = read_file_lines(path);
    if (!lines) {
        report_unreadable(path);
    }
    return lines;
}

}  // namespace inffile_tool
