/*
 * board_read_line - the least a program on the board does to answer from a
 * file: it opens the file, writes its first line and reads it to the end.
 * report.sh counts its instructions, start-up included, beside those of the
 * tool's `inffile get` on the same file: what the tool costs over any small
 * dynamically linked C program.
 *
 *   board_read_line PATH
 */
/* O_CLOEXEC, as the benchmark's floor opens. */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: board_read_line PATH\n", stderr);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    char buffer[16 * 1024];
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count > 0) {
        const char *end = memchr(buffer, '\n', (size_t)count);
        fwrite(buffer, 1, end != NULL ? (size_t)(end - buffer) : (size_t)count, stdout);
        putchar('\n');
    }
    while (count > 0) {
        count = read(fd, buffer, sizeof buffer);
    }
    close(fd);
    if (count < 0) {
        perror(argv[1]);
        return 1;
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
