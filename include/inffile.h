/*
 * inffile.h - read settings from INF files, above all the platform file.
 *
 * An INF file is plain text: named sections ("[name]" lines) that hold
 * "key = value" lines, with "#" comments.  Every call opens the file, scans
 * it once from the top, closes it and returns; nothing is cached, nothing is
 * written, no lock is taken.  Every function is re-entrant and may be called
 * from several threads at once.  Failures are reported by results only:
 * nothing is printed or logged.  errno is as the caller left it after every
 * call, but for one that could not open its file: then it holds the reason
 * the open gave (ENOENT, EACCES, ...).
 *
 * How a file is read
 * ------------------
 * - Lines are compared byte for byte and case-sensitively; no encoding is
 *   interpreted.
 * - Only the space character is blank.  A tab, a carriage return or any
 *   other byte is an ordinary character: "key\t= 1" never matches "key".
 * - The first "#" on a line starts a comment that runs to the end of the
 *   line, inside a value too; there is no escape for it.
 * - A line is its first INF_LINE_SIZE - 1 (255) bytes, newline included.  The
 *   rest of a longer line is skipped up to and including its newline, so the
 *   tail of a long line can never be read as a line of its own.
 * - A zero byte ends the text of its line; the bytes behind it are ignored.
 * - Leading spaces are skipped.  Trailing spaces are removed only where they
 *   end the line: the newline is not removed, so spaces (and a carriage
 *   return) before it stay, and so does the newline itself.
 * - A line whose first character is "[" is a section header, with or without
 *   a "]".  It belongs to section S when it begins with "[S]"; whatever
 *   follows the "]" is ignored.
 * - A key line is the key, any spaces, "=", any spaces, then the value text:
 *   the rest of the line, its line terminator included where one is left.
 *   Lines before the first header belong to no section.
 *
 * The lookups
 * -----------
 * - With a section, only the lines after the first header of that section
 *   are searched, up to the next header line.  A second header of the same
 *   section is never searched.
 * - Without a section (NULL), the whole file is searched and headers are
 *   skipped.
 * - The scan does not stop at a match: the last matching key line wins.
 * - A section name of more than INF_SECTION_MAX (125) bytes never matches:
 *   its header text "[name]" would not fit in INF_HEADER_SIZE bytes.
 *
 * Files are opened close-on-exec, so a program that forks and runs another
 * while a lookup is under way on another thread does not hand the file on.
 * A read error ends the scan as the end of the file does; a line that was
 * only partly read when the error came is not looked at.  An open or a read
 * that a signal interrupts is not an error: it is made again.  A file that
 * never ends (a FIFO whose writer never closes it, /dev/zero, a terminal)
 * keeps a lookup reading, and so the call from returning, until it does.
 *
 * A call is not a cancellation point.  A thread cancelled while a call runs,
 * even one waiting in the open or the read of a FIFO, goes on until the call
 * returns and acts on the request at its next cancellation point after it;
 * the call closes its file first, so no descriptor is left open.
 *
 * One lookup uses at most INF_STACK_MAX bytes of the caller's stack and
 * allocates nothing on the heap.  The bound holds in every build of the
 * library with GCC or clang, optimised or not, with stack protection or
 * not; it is not promised when the library itself is built with a
 * sanitizer, whose instrumentation grows every frame (AddressSanitizer
 * builds were measured at 9,100 to 16,000 bytes, ThreadSanitizer ones at
 * up to 8,400).
 */
#ifndef INFFILE_H
#define INFFILE_H

#include <stddef.h>
#include <stdint.h>

#if defined(INFFILE_BUILDING_LIBRARY) && defined(__GNUC__)
#define INFFILE_EXPORT __attribute__((visibility("default")))
#else
#define INFFILE_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The board's platform file, read by every *_platform_inf function. */
#define INF_PLATFORM_FILE "/bootflash/platform.inf"

/* Bytes of one line that are read: INF_LINE_SIZE - 1, newline included. */
#define INF_LINE_SIZE 256

/* Room for the header text "[name]" and its terminator. */
#define INF_HEADER_SIZE 128

/* The longest section name that can be found: INF_HEADER_SIZE - 3. */
#define INF_SECTION_MAX 125

/* The buffer the integer readers take a value into: at most 63 bytes of the
 * value text are converted. */
#define INF_NUMBER_SIZE 64

/* The most stack one call uses, in bytes, in any build without a
 * sanitizer: the file is read through a window of 4.5 KiB on the stack,
 * not through a heap buffer, so a call fits a thread with a small stack. */
#define INF_STACK_MAX 8192

/*
 * get_string_from_inf_file - copy the value text of a key into dst.
 *
 * path:    the file to read; required.
 * section: the section to search, or NULL to search the whole file.
 * key:     the key; required.  An empty key matches a line that begins "=".
 * dst:     a buffer of len bytes; required.
 * len:     the size of dst; required, not 0.
 *
 * Returns dst when a key line for key was found in scope, else NULL.
 *
 * What dst holds afterwards:
 * - untouched, when path, key or dst is NULL, len is 0, or the file cannot
 *   be opened;
 * - the empty string (only its first byte is written), when the file was
 *   opened but the section or the key is not in it;
 * - when found: the value text of the last matching line, cut to len - 1
 *   bytes, and zero bytes after it up to dst[len - 1].  All len bytes are
 *   written and the string is always terminated; len 1 gives the empty
 *   string and still counts as found.  The value keeps its line terminator:
 *   "x = 5\n" gives "5\n", and "x = 5\r\n" gives "5\r\n".  It has none
 *   where the line ends before its newline: at a comment ("x = 5 # c\n"
 *   gives "5"), a zero byte, the 255-byte cut, or the end of a file without
 *   a final newline; the spaces that then end the value are removed.
 *
 * dst may be the buffer that holds key or section: the call answers as if
 * they were apart.
 *
 * A read error counts as the end of the file: what was found before it is
 * returned, and when nothing was, dst holds the empty string as above (a
 * directory as path opens, then fails to read).
 */
INFFILE_EXPORT char *get_string_from_inf_file(const char *path, const char *section, const char *key,
                                              char *dst, size_t len);

/*
 * check_section_in_inf_file - does the platform file hold a header for a
 * section?
 *
 * section: the section name; required.
 * found:   receives the answer; required.
 *
 * Returns 0 when the platform file INF_PLATFORM_FILE was opened: *found is
 * 1 when a header of the section is in it, 0 when not (a section name longer
 * than INF_SECTION_MAX is never found).  A read error counts as the end of
 * the file: a header read before it is found, and when none was, the result
 * is 0 with *found 0.  Returns -1 when section or found is NULL or the
 * platform file cannot be opened; *found is then 0 where found is not NULL.
 * *found is written 0 before anything else is done.
 */
INFFILE_EXPORT int32_t check_section_in_inf_file(const char *section, int32_t *found);

/*
 * get_integer_from_inf_file - the value of a key as a decimal integer.
 *
 * Arguments as for get_string_from_inf_file, without the buffer.
 *
 * Returns the number, or 0 when an argument is missing, the file cannot be
 * opened, or the section or the key is not in it.  The value is converted
 * from at most INF_NUMBER_SIZE - 1 bytes of its text: leading white space
 * (space, tab, newline, vertical tab, form feed, carriage return) is skipped,
 * an optional "+" or "-" follows, then decimal digits up to the first byte
 * that is not one; the rest is ignored.  Text without digits there gives 0;
 * no base prefix is recognised ("0x10" gives 0, "010" gives 10).  A number
 * beyond the 32-bit range gives INT32_MAX or INT32_MIN.  So 0 is also what
 * a value of 0, an empty value or a value that is not a number gives: use
 * get_integer_from_inf_file_v2 to tell a missing key apart.
 */
INFFILE_EXPORT int32_t get_integer_from_inf_file(const char *path, const char *section, const char *key);

/*
 * get_integer_from_inf_file_v2 - the value of a key as a decimal integer,
 * with a status apart from it.
 *
 * Arguments as for get_integer_from_inf_file, and value: receives the
 * number; required.
 *
 * Returns 0 when the key was found, with the number (converted as for
 * get_integer_from_inf_file) stored in *value.  Returns -1, with *value
 * untouched, when an argument is missing (value NULL included: then nothing
 * is opened), the file cannot be opened, or the section or the key is not in
 * it.
 */
INFFILE_EXPORT int32_t get_integer_from_inf_file_v2(const char *path, const char *section, const char *key,
                                                    int32_t *value);

/*
 * get_string_from_platform_inf - get_string_from_inf_file on the platform
 * file INF_PLATFORM_FILE.  Results and dst as for that function.
 */
INFFILE_EXPORT char *get_string_from_platform_inf(const char *section, const char *key, char *dst, size_t len);

/*
 * get_integer_from_platform_inf - get_integer_from_inf_file on the platform
 * file INF_PLATFORM_FILE.  Results as for that function.
 */
INFFILE_EXPORT int32_t get_integer_from_platform_inf(const char *section, const char *key);

/*
 * get_integer_from_platform_inf_v2 - get_integer_from_inf_file_v2 on the
 * platform file INF_PLATFORM_FILE.  Results and *value as for that function.
 */
INFFILE_EXPORT int32_t get_integer_from_platform_inf_v2(const char *section, const char *key, int32_t *value);

/*
 * inffile_update_sprom_num_ports - does nothing.
 *
 * Kept for programs that call it.  It reads and writes no file, changes no
 * state and returns 0.
 */
INFFILE_EXPORT int inffile_update_sprom_num_ports(void);

#ifdef __cplusplus
}
#endif

#endif /* INFFILE_H */
