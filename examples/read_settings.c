/*
 * read_settings - what a program on the board does at start-up: read a few
 * settings from a platform file, here the one named on the command line.
 *
 *   read_settings FILE
 */
#include <inffile.h>
#include <stdio.h>
#include <string.h>

/* Values keep their line terminator; a client that prints them drops it. */
static void drop_line_end(char *text)
{
    text[strcspn(text, "\r\n")] = '\0';
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    const char *path = argv[1];

    char name[64];
    if (get_string_from_inf_file(path, "board", "name", name, sizeof name) == NULL) {
        fprintf(stderr, "%s: no [board] name\n", path);
        return 1;
    }
    drop_line_end(name);
    printf("board:    %s\n", name);

    /* The _v2 reader tells a missing key from a value of 0. */
    int32_t ports = 0;
    if (get_integer_from_inf_file_v2(path, "ports", "count", &ports) != 0) {
        fprintf(stderr, "%s: no [ports] count\n", path);
        return 1;
    }
    printf("ports:    %d\n", (int)ports);

    /* A missing baud rate falls back to the usual one. */
    int32_t baud = get_integer_from_inf_file(path, "console", "baud");
    printf("console:  %d baud\n", (int)(baud != 0 ? baud : 9600));

    /* Without a section, the whole file is searched. */
    char image[128];
    if (get_string_from_inf_file(path, NULL, "image", image, sizeof image) != NULL) {
        drop_line_end(image);
        printf("image:    %s\n", image);
    }
    return 0;
}
