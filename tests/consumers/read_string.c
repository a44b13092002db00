/*
 * read_string - a C client: prints the value of KEY in SECTION of FILE
 * without its line terminator.  Exit 1 when it is not found.
 *
 *   read_string FILE SECTION KEY
 */
#include <inffile.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    char value[128];

    if (argc != 4) {
        fprintf(stderr, "usage: read_string FILE SECTION KEY\n");
        return 2;
    }
    if (get_string_from_inf_file(argv[1], argv[2], argv[3], value, sizeof value) == NULL) {
        return 1;
    }
    value[strcspn(value, "\r\n")] = '\0';
    puts(value);
    return 0;
}
