/*
 * board_lookups - makes the same lookup COUNT times on one file, for
 * report.sh, which counts the instructions the board executes under
 * qemu-ppc.  It is the board's own kind of program: C, libc and
 * libinffile, nothing else, so that what is counted is what a daemon on the
 * board pays.
 *
 *   board_lookups PATH COUNT floor
 *   board_lookups PATH COUNT SECTION KEY EXPECTED
 *
 * "floor" opens the file, reads it to the end into a 16 KiB buffer and
 * closes it, as the benchmark's floor does.  A SECTION of "-" searches the
 * whole file; an EXPECTED of "-" means the key is not found.  Each lookup's
 * result is checked, and the value of the last one is compared with
 * EXPECTED, its line end dropped; a wrong answer exits 1 with a message on
 * standard error.  Nothing is printed otherwise: standard output is left to
 * whoever counts.
 *
 * Checking costs instructions, so the checks are the same in number
 * whatever COUNT is, but for one comparison per lookup: the difference of
 * two runs' counts is then the lookups' own cost.
 */
/* O_CLOEXEC, as the benchmark's floor opens. */
#define _POSIX_C_SOURCE 200809L

#include <inffile.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* As large as the benchmark's value buffer, so the zero fill is the same. */
enum { value_size = 64 };

/* The benchmark's floor: what any reader of the whole file must pay. */
static int read_whole_file(const char *path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    char buffer[16 * 1024];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    close(fd);
    return 0;
}

static int usage(void)
{
    fputs("usage: board_lookups PATH COUNT floor\n"
          "       board_lookups PATH COUNT SECTION KEY EXPECTED\n",
          stderr);
    return 2;
}

/* The value as the library returns it keeps its line end; EXPECTED has none. */
static int is_expected_value(const char *value, const char *expected)
{
    const size_t length = strcspn(value, "\r\n");
    return strlen(expected) == length && memcmp(value, expected, length) == 0 &&
           strspn(value + length, "\r\n") == strlen(value + length);
}

static int make_floor_reads(const char *path, long count)
{
    for (long i = 0; i < count; ++i) {
        if (read_whole_file(path) != 0) {
            fprintf(stderr, "board_lookups: cannot open %s\n", path);
            return 1;
        }
    }
    return 0;
}

static int make_lookups(const char *path, long count, const char *section, const char *key,
                        const char *expected)
{
    char value[value_size];
    const int expect_found = expected != NULL;
    for (long i = 0; i < count; ++i) {
        const int found = get_string_from_inf_file(path, section, key, value, sizeof value) != NULL;
        if (found != expect_found) {
            fprintf(stderr, "board_lookups: lookup %ld of [%s] %s in %s: %s, expected %s\n", i + 1,
                    section != NULL ? section : "(whole file)", key, path,
                    found ? "found" : "not found", found ? "not found" : "found");
            return 1;
        }
    }
    if (expected != NULL && !is_expected_value(value, expected)) {
        fprintf(stderr, "board_lookups: [%s] %s in %s is \"%s\", expected \"%s\"\n",
                section != NULL ? section : "(whole file)", key, path, value, expected);
        return 1;
    }
    if (expected == NULL && value[0] != '\0') {
        fprintf(stderr, "board_lookups: [%s] %s in %s not found but left \"%s\"\n",
                section != NULL ? section : "(whole file)", key, path, value);
        return 1;
    }
    return 0;
}

static const char *argument_or_null(const char *text)
{
    return strcmp(text, "-") == 0 ? NULL : text;
}

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 6) {
        return usage();
    }
    const char *path = argv[1];
    char *end = NULL;
    const long count = strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || count < 1) {
        return usage();
    }
    if (argc == 4) {
        return strcmp(argv[3], "floor") == 0 ? make_floor_reads(path, count) : usage();
    }
    return make_lookups(path, count, argument_or_null(argv[3]), argv[4], argument_or_null(argv[5]));
}
