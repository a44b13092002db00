// get and get-int: values as the library's own getters return them.
#include <map>
#include <string>
#include <string_view>

#include "commands.h"
#include "decimal.h"
#include "inffile.h"
#include "input.h"
#include "line_end.h"
#include "output.h"
#include "quoting.h"
#include "shell_quoting.h"
#include "strict_integer.h"

namespace inffile_tool {

namespace {

// The last field tells whether an option takes a value: --raw stands alone, while --default and
// --format need one.
constexpr known_option get_options[] = {
    file_option, section_option, null_option, {"raw", raw_option, false}, {"default", default_option, true},
    {"format", format_option, true},
};
constexpr known_option get_int_options[] = {
    file_option, section_option, null_option, {"default", default_option, true}, {"strict", strict_option, false},
};

void print_get_help()
{
    print(std::string("Usage: inffile get [-f FILE] [-s SECTION] [OPTION]... KEY...\n"
                      "Print the value of each KEY as libinffile returns it, in the order given.\n"
                      "\n") +
          file_option_help + section_option_help +
          "      --default=VALUE    print VALUE for a KEY that is not found\n"
          "      --format=FORMAT    plain (the default), or sh: a NAME='VALUE' line for\n"
          "                         each KEY, for eval; NAME is KEY with each byte that\n"
          "                         is not a letter, digit or _ written as _, and a _\n"
          "                         in front of one that begins with a digit\n"
          "      --raw              print the bytes exactly as the library returns them,\n"
          "                         the line terminator included, and nothing else; with\n"
          "                         several KEYs, -z too\n" +
          null_option_help + help_option_help +
          "\n"
          "The last key line for KEY in scope wins, and a second header of a section\n"
          "is never searched.  Without --raw the value's line terminator (\"\\n\" or\n"
          "\"\\r\\n\") is removed and one newline printed.  Nothing is printed for a KEY\n"
          "that is not found, but 'unset NAME' with --format=sh.\n" +
          before_command_help +
          "\n"
          "Keep the output of --format=sh in a variable before eval, so that a file\n"
          "that cannot be read (exit status 2) stops the script:\n"
          "\n"
          "  vars=$(inffile -s net get --format=sh --default= host port) || exit\n"
          "  eval \"$vars\"\n"
          "\n"
          "eval \"$(inffile ...)\" cannot stop it: the status of a command substitution\n"
          "is lost among another command's arguments, and eval of the empty output\n"
          "succeeds, leaving the variables as they were.\n"
          "\n"
          "Exit status: 0 every KEY found, 1 any KEY not found, 2 a usage error, a\n"
          "file that cannot be read or output that cannot be written.\n");
}

// The 63 in this text is INF_NUMBER_SIZE - 1 written out by hand, so it must be changed together
// with that constant.
void print_get_int_help()
{
    print(std::string("Usage: inffile get-int [-f FILE] [-s SECTION] [OPTION]... KEY\n"
                      "Print the value of KEY as a decimal integer, converted as libinffile's\n"
                      "integer readers convert it: leading white space skipped, an optional sign,\n"
                      "the digits up to the first byte that is not one (\"12abc\" gives 12, \"0x10\"\n"
                      "gives 0), and INT32_MAX or INT32_MIN beyond the 32-bit range.\n"
                      "\n") +
          file_option_help + section_option_help +
          "      --default=NUMBER   print NUMBER when KEY is not found\n"
          "      --strict           fail with exit status 3 unless the value, its line\n"
          "                         terminator removed, is wholly an optional sign and\n"
          "                         decimal digits in the 32-bit range, and the integer\n"
          "                         readers, which convert its first 63 bytes, read it\n"
          "                         as that number\n" +
          null_option_help + help_option_help + "\n" + before_command_help +
          "\n"
          "Exit status: 0 found, 1 not found, 2 a usage error, a file that cannot be\n"
          "read or output that cannot be written, 3 with --strict a value that is\n"
          "not a decimal integer.\n");
}

const command_spec get_command{"get", get_options, print_get_help, operands::one_or_more, "KEY"};
// Asking for exactly one operand is what lets run_get_int take operands.front() without testing
// for an empty list.
const command_spec get_int_command{"get-int", get_int_options, print_get_int_help, operands::one, "KEY"};

// The length is given because a view made from "\0" alone would count up to the first zero and be
// empty, and -z would then print nothing.
constexpr std::string_view zero_byte("\0", 1);

// Both results view storage that lasts for the whole run, so the view can be returned.
std::string_view end_of_value(const parsed_options& options)
{
    return options.has('z') ? zero_byte : "\n";
}

// Prints text and what ends it: a zero byte with -z, else a newline, or
// nothing after the exact bytes of --raw.
void print_value(std::string_view text, bool raw, bool null)
{
    print(text);
    // The zero byte is tested first, so --raw with -z still ends each value; that is what makes
    // --raw usable with several keys.
    if (null) {
        print(zero_byte);
    } else if (!raw) {
        print("\n");
    }
}

// Prints one shell statement per key and relies on run_get having refused names that clash, the
// name _, --raw and -z. The key 2-x, for example, is written under the name _2_x.
int get_sh(const parsed_options& options, const input& file)
{
    const auto fallback = options.value(default_option);
    int status = exit_found;
    for (const std::string& key : options.operands) {
        const std::string name = shell_name(key);
        if (const auto value = file.value(options.value('s'), key, INF_LINE_SIZE)) {
            print(name + "=" + shell_quoted(without_line_end(*value)) + "\n");
        } else if (fallback) {
            print(name + "=" + shell_quoted(*fallback) + "\n");
        } else {
            // Unsetting the name keeps a variable left from before the eval from being taken for
            // the file's value. The status stays at not found even when later keys are found.
            print("unset " + name + "\n");
            status = exit_not_found;
        }
    }
    return status;
}

}  // namespace

// Usage errors are all settled before the file is read and before any value is printed, so a wrong
// call leaves no partial output for a script to eval.
int run_get(const invocation& call)
{
    const auto start = start_command(get_command, call);
    // Without options the command ends here, with the status start_command settled on.
    if (!start.options) {
        return start.status;
    }
    const parsed_options& options = *start.options;
    const std::string format = options.value(format_option).value_or("plain");
    if (format != "plain" && format != "sh") {
        return usage_error("get", "unknown format '" + format + "': plain or sh");
    }
    const bool raw = options.has(raw_option);
    const bool null = options.has('z');
    if (format == "sh") {
        if (raw || null) {
            return usage_error("get", "--format=sh takes neither --raw nor -z");
        }
        // Two keys written to one variable would leave a script one value.
        std::map<std::string, std::string> keys_of;
        for (const std::string& key : options.operands) {
            const std::string name = shell_name(key);
            if (name == "_") {
                // bash sets $_ itself after every command, so the value
                // would be gone before the script could read it.
                return usage_error("get", "key " + quoted(key) + " would set _, which the shell sets itself");
            }
            // The keys a-b and a.b both become a_b and are refused. The same key given twice
            // passes, because both lines then set the same value.
            const auto [earlier, added] = keys_of.try_emplace(name, key);
            if (!added && earlier->second != key) {
                return usage_error("get", "keys " + quoted(earlier->second) + " and " + quoted(key) +
                                              " would both set " + earlier->first);
            }
        }
    } else if (raw && !null && options.operands.size() > 1) {
        // Raw values have nothing between them, so with several keys the reader could not tell
        // where one stops and the next starts.
        return usage_error("get", "--raw takes one KEY, or -z to end each value");
    }
    // One copy serves all the keys, so the answers agree with each other even if the file is
    // replaced meanwhile.
    const auto file = input::read(file_to_read(options));
    if (!file) {
        return exit_trouble;
    }
    if (format == "sh") {
        return get_sh(options, *file);
    }
    const auto fallback = options.value(default_option);
    int status = exit_found;
    // A key that is missing and has no default prints nothing, so there can be fewer values than
    // keys. The loop still goes on to the remaining keys, and the status reports the gap.
    for (const std::string& key : options.operands) {
        // A line holds at most INF_LINE_SIZE - 1 bytes, so no value is cut
        // here that the line limit had not cut already.
        if (const auto value = file->value(options.value('s'), key, INF_LINE_SIZE)) {
            print_value(raw ? std::string_view(*value) : without_line_end(*value), raw, null);
        } else if (fallback) {
            // The default follows the same ending rules as a found value: with --raw and no -z it
            // is printed without a newline.
            print_value(*fallback, raw, null);
        } else {
            status = exit_not_found;
        }
    }
    return status;
}

// Looks the key up at the size the integer readers use and converts that text. With --strict it
// looks the key up again at full line size and demands that both readings give the same number.
int run_get_int(const invocation& call)
{
    const auto start = start_command(get_int_command, call);
    if (!start.options) {
        return start.status;
    }
    const parsed_options& options = *start.options;
    const auto fallback = options.value(default_option);
    // The default is checked before the lookup, so a bad one is refused even when the key is in
    // the file and the default would not be needed.
    if (fallback && !strict_int32(*fallback)) {
        return usage_error("get-int", "--default takes a decimal integer, not " + quoted(*fallback));
    }
    const auto file = input::read(file_to_read(options));
    if (!file) {
        return exit_trouble;
    }
    const std::string& key = options.operands.front();
    const auto section = options.value('s');
    // The integer readers convert what fits their buffer of INF_NUMBER_SIZE.
    const auto number = file->value(section, key, INF_NUMBER_SIZE);
    // The default stands in for a missing key, not for a value that fails to be a number: a key
    // that is found goes on to the conversion below.
    if (!number) {
        if (!fallback) {
            return exit_not_found;
        }
        // The text is printed as it was typed, not converted and printed again, so a default of +5
        // comes out as +5.
        print(*fallback);
        print(end_of_value(options));
        return exit_found;
    }
    if (options.has(strict_option)) {
        // number may have been cut to the smaller buffer, so strictness has to be judged on the
        // whole value. Both lookups scan the same copy and therefore stop at the same key line.
        const std::string whole = file->value(section, key, INF_LINE_SIZE).value_or("");
        const auto strict = strict_int32(without_line_end(whole));
        if (!strict) {
            print_error("the value of " + quoted(key) + " is not a decimal integer in the 32-bit range: " +
                        quoted(whole));
            // This status differs from not found, so a script can tell a malformed value from a
            // missing key.
            return exit_not_integer;
        }
        // Zeros in front can take a whole integer past what the readers
        // convert.
        if (*strict != inffile::decimal_to_int32(number->c_str())) {
            // Take 70 zeros followed by a 5: the whole value is 5, but the first 63 bytes are all
            // zeros and convert to 0, so the two differ. With three zeros in front both give 5 and
            // the value passes.
            print_error("the value of " + quoted(key) + " is longer than the " + std::to_string(INF_NUMBER_SIZE - 1) +
                        " bytes the integer readers convert, which read it as " +
                        std::to_string(inffile::decimal_to_int32(number->c_str())) + ": " + quoted(whole));
            return exit_not_integer;
        }
    }
    // The converted number is printed, not the value's text, so 12abc gives 12 and 007 gives 7.
    print(std::to_string(inffile::decimal_to_int32(number->c_str())));
    print(end_of_value(options));
    return exit_found;
}

}  // namespace inffile_tool
