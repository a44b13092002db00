// inffile: read settings from INF files exactly as libinffile reads them,
// for start-up scripts and for whoever writes a platform file.
//
//   inffile [-f FILE] [-s SECTION] [-z] COMMAND [OPTION]... [ARGUMENT]...
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "options.h"
#include "output.h"

namespace {

using namespace inffile_tool;

struct command {
    const char* name;
    int (*run)(const invocation&);
};

constexpr command commands[] = {
    {"get", run_get},   {"get-int", run_get_int}, {"has-section", run_has_section}, {"sections", run_sections},
    {"keys", run_keys}, {"dump", run_dump},       {"lint", run_lint},       {"set", run_set},
    {"unset", run_unset},
};

void print_help()
{
    print("Usage: inffile [-f FILE] [-s SECTION] [-z] COMMAND [OPTION]... [ARGUMENT]...\n"
          "Read settings from INF files exactly as libinffile reads them.\n"
          "\n"
          "Commands:\n"
          "  get KEY...           print the value of each KEY\n"
          "  get-int KEY          print the value of KEY as an integer\n"
          "  has-section SECTION  tell whether the file holds a header for SECTION\n"
          "  sections             list the sections that have a header\n"
          "  keys                 list the keys of a section (-s SECTION)\n"
          "  dump                 list every key line as the lookups see it\n"
          "  lint [FILE]...       warn of lines the library reads differently from\n"
          "                       what their writer probably meant\n"
          "  set KEY VALUE...     edit the file so that a lookup of each KEY returns its\n"
          "                       VALUE, in one write\n"
          "  unset KEY...         remove every line a lookup of each KEY could return\n"
          "                       (--whole-section: the section -s names)\n"
          "\n"
          "Every command reads the platform file " INF_PLATFORM_FILE " unless\n"
          "-f FILE names another ('-' for standard input); get and get-int search\n"
          "the whole file unless -s SECTION names a section.  These two and -z may\n"
          "come before the command or after it, once each.\n"
          "\n"
          "  -f, --file=FILE        read FILE\n"
          "  -s, --section=SECTION  search only SECTION\n"
          "  -z, --null             end each value or name with a zero byte\n"
          "  -h, --help             print this help and exit\n"
          "  -V, --version          print the version and exit\n"
          "\n"
          "'inffile COMMAND --help' describes a command.\n"
          "\n"
          "Exit status: 0 found (lint: no warning; set, unset: done), 1 not found\n"
          "(lint: warnings; unset: nothing to remove), 2 a usage error, a file that\n"
          "cannot be read or written, output that cannot be written or a refused\n"
          "edit, 3 get-int --strict: not a decimal integer.\n");
}

int run(int argc, char** argv)
{
    // The options before the command; "+" stops at the first operand, the
    // command, and leaves what follows it to the command.
    constexpr option long_options[] = {
        {file_option.long_name, required_argument, nullptr, file_option.name},
        {section_option.long_name, required_argument, nullptr, section_option.name},
        {null_option.long_name, no_argument, nullptr, null_option.name},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // getopt names argv[0] in its messages: the tool's name, whatever path
    // started it.
    std::string name = tool_name;
    argv[0] = name.data();
    invocation call;
    opterr = 1;
    for (;;) {
        const int found = getopt_long(argc, argv, "+f:s:zhV", long_options, nullptr);
        if (found == -1) {
            break;
        }
        switch (found) {
        case 'h': print_help(); return exit_found;
        case 'V': print(std::string(tool_name) + " " + INFFILE_VERSION + "\n"); return exit_found;
        case '?': return usage_error("", "");
        default: call.before_command.emplace_back(found, optarg != nullptr ? optarg : "");
        }
    }
    if (optind >= argc) {
        return usage_error("", "missing COMMAND");
    }
    const std::string_view wanted = argv[optind];
    call.arguments.assign(argv + optind + 1, argv + argc);
    for (const command& known : commands) {
        if (wanted == known.name) {
            return known.run(call);
        }
    }
    return usage_error("", "unknown command '" + std::string(wanted) + "'");
}

// Fills each of standard input, output and error that the caller closed
// with an end of a pipe that its use cannot take: the write end for the
// input, the read end for the outputs.  Reading or writing them then fails
// as it would have (a closed standard input is not an empty one), and no
// file the tool opens takes their place: the copy of standard input would
// be read as its own input, or hold the tool's output.  A pipe, not
// /dev/null, so that it works before /dev is there.  0, or the errno of
// the call that failed.
int fill_closed_standard_descriptors()
{
    bool closed[3] = {};
    bool any = false;
    for (int fd = 0; fd < 3; ++fd) {
        closed[fd] = ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
        any = any || closed[fd];
    }
    if (!any) {
        return 0;
    }
    // The pipe's ends may land on the closed descriptors themselves: moved
    // above them first.
    int ends[2];
    if (::pipe(ends) != 0) {
        return errno;
    }
    const int read_end = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
    const int write_end = read_end >= 0 ? ::fcntl(ends[1], F_DUPFD_CLOEXEC, 3) : -1;
    int error = write_end >= 0 ? 0 : errno;
    for (int fd = 0; fd < 3 && error == 0; ++fd) {
        if (closed[fd] && ::dup2(fd == STDIN_FILENO ? write_end : read_end, fd) != fd) {
            error = errno;
        }
    }
    for (const int end : {ends[0], ends[1], read_end, write_end}) {
        // An end the pipe put on a closed standard descriptor has been
        // replaced there by the dup2.
        if (end > STDERR_FILENO) {
            ::close(end);
        }
    }
    return error;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int error = fill_closed_standard_descriptors(); error != 0) {
        print_error(std::string("cannot fill a closed standard input, output or error: ") + std::strerror(error));
        return exit_trouble;
    }
    return finish_output(run(argc, argv));
}
