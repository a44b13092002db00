/*
 * golden_driver - prints what every public function returns for a fixed
 * list of lookups over the fixture files, as plain text.  Its output is
 * committed as baseline.txt, and the host build and the board build must
 * both reproduce it byte for byte: any difference is code that means
 * something else on a 32-bit big-endian machine with an unsigned char.
 *
 *   golden_driver SOURCE_DIR
 *
 * Paths in the list are relative to SOURCE_DIR and are printed as such, so
 * the output does not depend on where the tree is.  Each file is then also
 * put at INF_PLATFORM_FILE and read through the platform-file functions;
 * that needs the private /bootflash of tests/sandbox/run_with_bootflash.sh,
 * and without it the driver exits with status 77 (skipped).
 */
#include <inffile.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* dst is filled with this before each call, so every byte a lookup leaves
 * untouched shows. */
#define UNTOUCHED 0x7f

/* *value and *found start as this, so a result that leaves them shows. */
#define UNSET_VALUE INT32_C(-7777)

/* The buffer sizes each lookup is made with: room for any line; room for
 * two and for one value byte, which cuts a longer value and the line
 * terminator of a short one; and room for the terminator alone. */
static const size_t buffer_sizes[] = {INF_LINE_SIZE, 3, 2, 1};

static char name125[INF_SECTION_MAX + 1];
static char name126[INF_SECTION_MAX + 2];

struct query {
    const char *file; /* relative to SOURCE_DIR; NULL ends the list */
    const char *section;
    const char *key;
};

static const struct query queries[] = {
    {"tests/fixtures/two_sections.inf", "a", "x"},
    {"tests/fixtures/two_sections.inf", "b", "x"},
    {"tests/fixtures/two_sections.inf", NULL, "x"},
    {"tests/fixtures/two_sections.inf", "c", "x"},
    {"tests/fixtures/two_sections.inf", "a", ""},
    {"tests/fixtures/repeated_key.inf", "a", "x"},
    {"tests/fixtures/repeated_key.inf", NULL, "x"},
    {"tests/fixtures/repeated_section.inf", "a", "x"},
    {"tests/fixtures/repeated_section.inf", "b", "x"},
    {"tests/fixtures/repeated_section.inf", NULL, "x"},
    {"tests/fixtures/key_before_header.inf", NULL, "x"},
    {"tests/fixtures/key_before_header.inf", "a", "x"},
    {"tests/fixtures/key_before_header.inf", "a", "y"},
    {"tests/fixtures/key_before_header.inf", NULL, "y"},
    {"tests/fixtures/header_last_line.inf", NULL, "x"},
    {"tests/fixtures/header_last_line.inf", "a", "x"},
    {"tests/fixtures/crlf.inf", "a", "x"},
    {"tests/fixtures/crlf.inf", NULL, "x"},
    {"tests/fixtures/numbers.inf", "a", "n"},
    {"tests/fixtures/numbers.inf", "a", "m"},
    {"tests/fixtures/numbers.inf", "a", "h"},
    {"tests/fixtures/numbers.inf", "a", "o"},
    {"tests/fixtures/numbers.inf", "a", "s"},
    {"tests/fixtures/numbers.inf", "a", "t"},
    {"tests/fixtures/numbers.inf", "a", "w"},
    {"tests/fixtures/numbers.inf", "a", "e"},
    {"tests/fixtures/numbers.inf", "a", "sign"},
    {"tests/fixtures/numbers.inf", "a", "max"},
    {"tests/fixtures/numbers.inf", "a", "over"},
    {"tests/fixtures/numbers.inf", "a", "big"},
    {"tests/fixtures/numbers.inf", "a", "min"},
    {"tests/fixtures/numbers.inf", "a", "under"},
    {"tests/fixtures/numbers.inf", "a", "neg"},
    {"tests/fixtures/numbers.inf", "a", "zero"},
    {"tests/fixtures/numbers.inf", "a", "cr"},
    {"tests/fixtures/numbers.inf", "a", "space"},
    {"tests/fixtures/numbers.inf", "a", "missing"},
    {"tests/fixtures/numbers.inf", "b", "n"},
    {"tests/fixtures/numbers.inf", NULL, "n"},
    {"tests/fixtures/number_buffer_edge.inf", "a", "fits"},
    {"tests/fixtures/number_buffer_edge.inf", "a", "cut"},
    {"tests/fixtures/number_buffer_edge.inf", "a", "digits"},
    {"tests/fixtures/long_lines.inf", "a", "x"},
    {"tests/fixtures/long_lines.inf", "a", "fits"},
    {"tests/fixtures/long_lines.inf", "a", "edge"},
    {"tests/fixtures/long_lines.inf", "a", "over"},
    {"tests/fixtures/long_lines.inf", "a", "long"},
    {"tests/fixtures/long_lines.inf", "a", "y"},
    {"tests/fixtures/long_lines.inf", "b", "y"},
    {"tests/fixtures/long_lines.inf", "b", "z"},
    {"tests/fixtures/long_lines.inf", NULL, "x"},
    {"tests/fixtures/long_section_names.inf", name125, "k"},
    {"tests/fixtures/long_section_names.inf", name126, "k"},
    {"tests/fixtures/long_section_names.inf", NULL, "k"},
    {"tests/fixtures/zero_and_high_bytes.inf", "a", "z"},
    {"tests/fixtures/zero_and_high_bytes.inf", "a", "w"},
    {"tests/fixtures/zero_and_high_bytes.inf", "a", "k\xe9"},
    {"tests/fixtures/zero_and_high_bytes.inf", "a", "n"},
    {"tests/fixtures/zero_and_high_bytes.inf", "\xe9t\xe9", "k"},
    {"tests/fixtures/zero_and_high_bytes.inf", "\xc9t\xc9", "k"},
    {"tests/fixtures/bootflash/platform.inf", "board", "name"},
    {"tests/fixtures/bootflash/platform.inf", "board", "revision"},
    {"tests/fixtures/bootflash/platform.inf", "board", "serial"},
    {"tests/fixtures/bootflash/platform.inf", "boardx", "name"},
    {"tests/fixtures/bootflash/platform.inf", NULL, "name"},
    {"tests/fixtures/bootflash/platform.inf", NULL, "serial"},
    {"tests/fixtures/bootflash/platform.inf", "ports", "count"},
    {"tests/fixtures/bootflash/platform.inf", "ports", "mtu"},
    {"tests/fixtures/bootflash/platform.inf", "ports", "name"},
    {"tests/fixtures/bootflash/platform.inf", "fan", "zones"},
    {"examples/platform.inf", "board", "name"},
    {"examples/platform.inf", "board", "manufactured"},
    {"examples/platform.inf", "ports", "mtu"},
    {"examples/platform.inf", "console", "baud"},
    {"examples/platform.inf", "console", "device"},
    {"examples/platform.inf", "fan", "max_rpm"},
    {"examples/platform.inf", "boot", "watchdog_seconds"},
    {"examples/platform.inf", NULL, "image"},
    {"examples/platform.inf", "Board", "name"},
    {"tests/fixtures/no_such_file.inf", "a", "x"},
    {NULL, NULL, NULL},
};

/* Prints bytes as they would be written in a C string, so the baseline is
 * plain text: printable ASCII as itself, the rest escaped.  A run of eight
 * or more equal bytes is written once with its count, as in "\0{61}". */
static void print_bytes(const char *bytes, size_t size)
{
    putchar('"');
    size_t i = 0;
    while (i < size) {
        const unsigned char byte = (unsigned char)bytes[i];
        size_t run = 1;
        while (i + run < size && (unsigned char)bytes[i + run] == byte) {
            ++run;
        }
        const size_t written = run >= 8 ? 1 : run;
        for (size_t n = 0; n < written; ++n) {
            switch (byte) {
            case '\0': fputs("\\0", stdout); break;
            case '\n': fputs("\\n", stdout); break;
            case '\r': fputs("\\r", stdout); break;
            case '\t': fputs("\\t", stdout); break;
            case '\\': fputs("\\\\", stdout); break;
            case '"': fputs("\\\"", stdout); break;
            case '{': fputs("\\{", stdout); break;
            default:
                if (byte >= 0x20 && byte < 0x7f) {
                    putchar(byte);
                } else {
                    printf("\\x%02x", (unsigned)byte);
                }
            }
        }
        if (written != run) {
            printf("{%zu}", run);
        }
        i += run;
    }
    putchar('"');
}

static const char *pointer_name(const char *result, const char *dst)
{
    return result == NULL ? "NULL" : result == dst ? "dst" : "another pointer";
}

static void print_section_name(const char *section)
{
    if (section == NULL) {
        fputs("(all)", stdout);
    } else {
        print_bytes(section, strlen(section));
    }
}

/* One line per lookup: each buffer size, then the integer readers, then on
 * the platform file the section check.  path NULL reads the platform file
 * through its own functions. */
static void print_lookup(const char *path, const char *section, const char *key)
{
    print_section_name(section);
    putchar(' ');
    print_bytes(key, strlen(key));
    for (size_t i = 0; i < sizeof buffer_sizes / sizeof buffer_sizes[0]; ++i) {
        const size_t len = buffer_sizes[i];
        char dst[INF_LINE_SIZE];
        memset(dst, UNTOUCHED, sizeof dst);
        const char *result = path != NULL ? get_string_from_inf_file(path, section, key, dst, len)
                                          : get_string_from_platform_inf(section, key, dst, len);
        printf(" | %zu %s ", len, pointer_name(result, dst));
        print_bytes(dst, len);
    }

    const int32_t number = path != NULL ? get_integer_from_inf_file(path, section, key)
                                        : get_integer_from_platform_inf(section, key);
    int32_t value = UNSET_VALUE;
    const int32_t status = path != NULL ? get_integer_from_inf_file_v2(path, section, key, &value)
                                        : get_integer_from_platform_inf_v2(section, key, &value);
    printf(" | int %" PRId32 " | v2 %" PRId32 " %" PRId32, number, status, value);

    if (path == NULL && section != NULL) {
        int32_t found = UNSET_VALUE;
        const int32_t checked = check_section_in_inf_file(section, &found);
        printf(" | section %" PRId32 " %" PRId32, checked, found);
    }
    putchar('\n');
}

/* The calls with an argument missing: nothing may be opened or written. */
static void print_missing_arguments(const char *path)
{
    char dst[4];
    memset(dst, UNTOUCHED, sizeof dst);
    int32_t value = UNSET_VALUE;
    int32_t found = UNSET_VALUE;

    printf("string, no path: %s", pointer_name(get_string_from_inf_file(NULL, "a", "x", dst, sizeof dst), dst));
    printf(" | no key: %s", pointer_name(get_string_from_inf_file(path, "a", NULL, dst, sizeof dst), dst));
    printf(" | no dst: %s", pointer_name(get_string_from_inf_file(path, "a", "x", NULL, sizeof dst), dst));
    printf(" | len 0: %s ", pointer_name(get_string_from_inf_file(path, "a", "x", dst, 0), dst));
    print_bytes(dst, sizeof dst);
    printf("\nplatform string, no key: %s", pointer_name(get_string_from_platform_inf("a", NULL, dst, sizeof dst), dst));
    printf(" | no dst: %s", pointer_name(get_string_from_platform_inf("a", "x", NULL, sizeof dst), dst));
    printf(" | len 0: %s ", pointer_name(get_string_from_platform_inf("a", "x", dst, 0), dst));
    print_bytes(dst, sizeof dst);
    printf("\nint, no path: %" PRId32, get_integer_from_inf_file(NULL, "a", "x"));
    printf(" | no key: %" PRId32, get_integer_from_inf_file(path, "a", NULL));
    printf(" | platform, no key: %" PRId32 "\n", get_integer_from_platform_inf("a", NULL));
    printf("v2, no path: %" PRId32, get_integer_from_inf_file_v2(NULL, "a", "x", &value));
    printf(" | no key: %" PRId32, get_integer_from_inf_file_v2(path, "a", NULL, &value));
    printf(" | no value: %" PRId32, get_integer_from_inf_file_v2(path, "a", "x", NULL));
    printf(" | platform, no key: %" PRId32, get_integer_from_platform_inf_v2("a", NULL, &value));
    printf(" | platform, no value: %" PRId32, get_integer_from_platform_inf_v2("a", "x", NULL));
    printf(" | value %" PRId32 "\n", value);
    printf("section, no section: %" PRId32, check_section_in_inf_file(NULL, &found));
    printf(" found %" PRId32, found);
    printf(" | no found: %" PRId32 "\n", check_section_in_inf_file("a", NULL));
    printf("update_sprom_num_ports: %d\n", inffile_update_sprom_num_ports());
}

/* Copies a file to the platform file's place; a missing file removes it. */
static int put_platform_file(const char *path)
{
    remove(INF_PLATFORM_FILE);
    FILE *in = fopen(path, "rb");
    if (in == NULL) {
        return 1;
    }
    FILE *out = fopen(INF_PLATFORM_FILE, "wb");
    int ok = out != NULL;
    char block[4096];
    size_t n;
    while (ok && (n = fread(block, 1, sizeof block, in)) > 0) {
        ok = fwrite(block, 1, n, out) == n;
    }
    ok = ok && !ferror(in);
    if (out != NULL && fclose(out) != 0) {
        ok = 0;
    }
    fclose(in);
    return ok;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s SOURCE_DIR\n", argv[0]);
        return 2;
    }
    const char *sandboxed = getenv("INFFILE_SANDBOX");
    if (sandboxed == NULL || strcmp(sandboxed, "1") != 0) {
        const char *why = getenv("INFFILE_NO_SANDBOX");
        fprintf(stderr, "golden_driver: skipped: no private /bootflash to put a platform file in (%s)\n",
                why != NULL ? why : "not started by run_with_bootflash.sh");
        return 77;
    }
    memset(name125, 's', sizeof name125 - 1);
    memset(name126, 's', sizeof name126 - 1);

    const char *previous = NULL;
    for (const struct query *q = queries; q->file != NULL; ++q) {
        char path[4096];
        if ((size_t)snprintf(path, sizeof path, "%s/%s", argv[1], q->file) >= sizeof path) {
            fprintf(stderr, "golden_driver: path too long: %s/%s\n", argv[1], q->file);
            return 2;
        }
        if (previous == NULL || strcmp(previous, q->file) != 0) {
            printf("%s== %s\n", previous == NULL ? "" : "\n", q->file);
            if (q == queries) {
                print_missing_arguments(path);
            }
            previous = q->file;
        }
        print_lookup(path, q->section, q->key);
        if (!put_platform_file(path)) {
            fprintf(stderr, "golden_driver: cannot copy %s to %s\n", path, INF_PLATFORM_FILE);
            return 2;
        }
        fputs("  platform file: ", stdout);
        print_lookup(NULL, q->section, q->key);
    }
    remove(INF_PLATFORM_FILE);
    return 0;
}
