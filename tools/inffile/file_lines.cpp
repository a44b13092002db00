#include "file_lines.h"

#include "line_reader.h"
#include "readable.h"

namespace inffile_tool {

std::optional<std::vector<file_line>> read_file_lines(const std::string& path)
{
    inffile::inf_stream stream;
    if (!stream.open(path.c_str())) {
        return std::nullopt;
    }
    std::vector<file_line> lines;
    inffile::inf_line line;
    while (inffile::inf_read_line(stream, line)) {
        lines.push_back({lines.size() + 1, std::string(line.raw), std::string(line.text), line.cut});
    }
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
