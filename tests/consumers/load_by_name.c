/*
 * load_by_name - a program that does not link the library but loads it at
 * run time by the name libinffile.so, as binaries already on the board find
 * it.  It resolves every NAME given, then reads KEY in SECTION of FILE
 * through the resolved get_string_from_inf_file.  Prints the file it loaded,
 * then the value without its line terminator.
 *
 *   load_by_name FILE SECTION KEY NAME...
 */
#define _GNU_SOURCE /* dlinfo */
#include <inffile.h>

#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: load_by_name FILE SECTION KEY NAME...\n");
        return 2;
    }
    void *library = dlopen("libinffile.so", RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        fprintf(stderr, "load_by_name: %s\n", dlerror());
        return 1;
    }

    int status = 0;
    for (int i = 4; i < argc; i++) {
        if (dlsym(library, argv[i]) == NULL) {
            fprintf(stderr, "load_by_name: cannot resolve %s: %s\n", argv[i], dlerror());
            status = 1;
        }
    }

    /* dlsym gives an object pointer; copying it is the portable way to make
     * it the function pointer it is. */
    __typeof__(&get_string_from_inf_file) get_string;
    void *symbol = dlsym(library, "get_string_from_inf_file");
    if (symbol == NULL) {
        return 1;
    }
    memcpy(&get_string, &symbol, sizeof get_string);

    struct link_map *loaded = NULL;
    if (dlinfo(library, RTLD_DI_LINKMAP, &loaded) != 0) {
        fprintf(stderr, "load_by_name: %s\n", dlerror());
        return 1;
    }
    printf("%s\n", loaded->l_name);

    char value[128];
    if (get_string(argv[1], argv[2], argv[3], value, sizeof value) == NULL) {
        return 1;
    }
    value[strcspn(value, "\r\n")] = '\0';
    printf("%s\n", value);
    return status;
}
