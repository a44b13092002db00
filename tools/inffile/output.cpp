#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace inffile_tool {

namespace {

// The reason of the first write to standard output that failed; stdio
// keeps only that one did.
int write_error = 0;

void write_to(std::FILE* stream, std::string_view text)
{
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size() && stream == stdout &&
        write_error == 0) {
        write_error = errno != 0 ? errno : EIO;
    }
}

}  // namespace

void print(std::string_view text)
{
    write_to(stdout, text);
}

void print_to_error(std::string_view text)
{
    write_to(stderr, text);
}

void print_error(std::string_view message)
{
    write_to(stderr, tool_name);
    write_to(stderr, ": ");
    write_to(stderr, message);
    write_to(stderr, "\n");
}

void print_file_error(std::string_view what, std::string_view name, int error)
{
    print_error("cannot " + std::string(what) + " '" + std::string(name) + "': " + std::strerror(error));
}

int finish_output(int status)
{
    errno = 0;
    if (std::fflush(stdout) != 0 && write_error == 0) {
        write_error = errno != 0 ? errno : EIO;
    }
    errno = 0;
    if (std::fclose(stdout) != 0 && write_error == 0) {
        write_error = errno != 0 ? errno : EIO;
    }
    if (write_error != 0) {
        print_error("write error: " + std::string(std::strerror(write_error)));
        return exit_trouble;
    }
    return status;
}

}  // namespace inffile_tool
