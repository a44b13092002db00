// The command-line tool, run as a process the way a start-up script runs
// it: exit statuses, both outputs, and agreement with the library's own
// lookups on every key of every fixture.
//
// The tool is started through the launcher in INFFILE_TOOL_LAUNCHER (words
// separated by spaces; empty on the host, an emulator where the tool is
// built for another machine).
#include <gtest/gtest.h>

#include <inffile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "support/bootflash.h"
#include "support/json_reader.h"
#include "support/library_value.h"
#include "support/run_process.h"
#include "support/scratch_files.h"
#include "support/tool_runner.h"

namespace {

using namespace std::string_literals;
using inffile_test::fixture;
using inffile_test::read_file;
using inffile_test::json_reader;
using inffile_test::json_value;
using inffile_test::library_value;
using inffile_test::process_result;
using inffile_test::shown;
using inffile_test::tool_command;

// Runs the tool as a child process and returns its exit status and both outputs. tool_command()
// gives the words that start it, launcher included, so the arguments must go after them. No shell
// stands between, so an argument such as "" or "-x" reaches the tool as written; tests that need a
// redirection or a pipe go through shell() instead.
process_result inffile(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = tool_command();
    command.insert(command.end(), arguments.begin(), arguments.end());
    return inffile_test::run_process(command);
}

// Every fixture file, and the sample platform file.
std::vector<std::string> every_fixture()
{
    // The sample file is put in first and stays first: the sort below begins at the second
    // element.
    std::vector<std::string> files = {INFFILE_EXAMPLE_FILE};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(INFFILE_FIXTURE_DIR)) {
        // A folder is skipped even if its name ends in ".inf", and so is a file with another
        // extension, so a fixture under another extension would be left out without a word.
        if (entry.is_regular_file() && entry.path().extension() == ".inf") {
            files.push_back(entry.path().string());
        }
    }
    // A directory iterator promises no order. Sorting makes the tests visit the fixtures, and so
    // report failures, in the same order on each run.
    std::sort(files.begin() + 1, files.end());
    return files;
}

// Builds the whole standard error of a usage error, to be compared byte for byte. The command
// chooses the help hint: "" gives "Try 'inffile --help'", while "get" gives "Try 'inffile get
// --help'". A case therefore also fixes whether the tool knew its command when it gave up.
std::string usage(const std::string& message, const std::string& command)
{
    return "inffile: " + message + "\nTry 'inffile " + (command.empty() ? "" : command + " ") +
           "--help' for more information.\n";
}

// The reason is the system's text for a path that does not exist, so this serves missing files
// only; a folder fails later, when it is read, with a message of its own.
std::string cannot_open(const std::string& path)
{
    return "inffile: cannot open '" + path + "': No such file or directory\n";
}

// One run of the tool and all it must answer. The arguments leave out the tool's own name. Both
// outputs are compared whole, so an empty string is a claim that nothing is printed and not a
// value left open.
struct run_case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

// Runs the cases one after another, each in a new process. EXPECT lets the rest of the table run
// after a mismatch, and shown() puts the arguments in the message, since the line number alone
// would not tell which case failed.
void expect_runs(const std::vector<run_case>& cases)
{
    for (const auto& c : cases) {
        const process_result result = inffile(c.arguments);
        EXPECT_EQ(result.status, c.status) << shown(c.arguments);
        EXPECT_EQ(result.out, c.out) << shown(c.arguments);
        EXPECT_EQ(result.err, c.err) << shown(c.arguments);
    }
}

TEST(Tool, AnswersWithItsExitStatusAndOutputs)
{
    // As the cases below show, both sections set x: to 1 in "a" and to 2 in "b". A lookup in one
    // section can thus be told from one in the whole file, which answers 2.
    const std::string two = fixture("two_sections.inf");
    // Its values are chosen for conversion. m holds "-12abc", which reads as -12 up to the first
    // letter, and over holds 2147483648, one more than a 32-bit integer can hold, which comes out
    // as 2147483647.
    const std::string numbers = fixture("numbers.inf");
    const std::string missing = "/nonexistent/x.inf";
    // A folder can be opened for reading on Linux, and only the read fails. That is why its
    // message says "cannot read" where a missing file says "cannot open".
    const std::string folder = INFFILE_FIXTURE_DIR;
    // Status 0 is found or nothing to warn of, 1 is not found, and 2 is a file that cannot be read
    // or a wrong command line. A script can so tell a missing key from a missing file. In the
    // cases with status 2 standard output is empty, so captured output cannot be mistaken for a
    // value.
    expect_runs({
        // Found: the value and one newline; not found: nothing at all.
        {{"get", "-f", two, "-s", "a", "x"}, 0, "1\n", ""},
        {{"get", "-f", two, "x"}, 0, "2\n", ""},  // the whole file: the last one wins
        {{"get", "--file=" + two, "--section=b", "x"}, 0, "2\n", ""},
        {{"get", "x", "-f", two, "-sa"}, 0, "1\n", ""},  // options after the key, value attached
        {{"get", "-f", two, "-s", "a", "y"}, 1, "", ""},
        {{"get", "-f", two, "-s", "c", "x"}, 1, "", ""},
        {{"get", "-f", two, "--", "-x"}, 1, "", ""},  // a key that looks like an option
        {{"get-int", "-f", numbers, "-s", "a", "m"}, 0, "-12\n", ""},
        {{"get-int", "-f", numbers, "-s", "a", "over"}, 0, "2147483647\n", ""},
        {{"get-int", "-f", numbers, "-s", "a", "w"}, 0, "0\n", ""},  // found, not a number
        {{"get-int", "-f", numbers, "-s", "b", "m"}, 1, "", ""},
        {{"has-section", "-f", two, "b"}, 0, "", ""},
        {{"has-section", "-f", two, "c"}, 1, "", ""},
        {{"lint", INFFILE_EXAMPLE_FILE}, 0, "", ""},

        // A file that cannot be read: the system's reason, whatever the command.
        {{"get", "-f", missing, "x"}, 2, "", cannot_open(missing)},
        {{"get-int", "-f", missing, "x"}, 2, "", cannot_open(missing)},
        {{"has-section", "-f", missing, "a"}, 2, "", cannot_open(missing)},
        {{"dump", "-f", missing}, 2, "", cannot_open(missing)},
        {{"lint", missing}, 2, "", cannot_open(missing)},
        {{"get", "-f", folder, "x"}, 2, "", "inffile: cannot read '" + folder + "': Is a directory\n"},
        {{"dump", "-f", folder}, 2, "", "inffile: cannot read '" + folder + "': Is a directory\n"},

        // Usage errors.
        {{}, 2, "", usage("missing COMMAND", "")},
        {{"frob"}, 2, "", usage("unknown command 'frob'", "")},
        {{"--frob"}, 2, "", usage("unrecognized option '--frob'", "")},
        {{"get"}, 2, "", usage("missing KEY", "get")},
        {{"get-int", "-f", two, "x", "y"}, 2, "", usage("extra operand 'y'", "get-int")},
        {{"get", "--bogus", "x"}, 2, "", usage("unrecognized option '--bogus'", "get")},
        {{"get", "x", "-s"}, 2, "", usage("option requires an argument -- 's'", "get")},
        {{"get-int", "--raw", "x"}, 2, "", usage("unrecognized option '--raw'", "get-int")},
        {{"has-section", "-f", two}, 2, "", usage("missing SECTION", "has-section")},
        {{"has-section", "-s", "a", "b"}, 2, "", usage("invalid option -- 's'", "has-section")},
        {{"dump", "-f", two, "x"}, 2, "", usage("extra operand 'x'", "dump")},
        {{"lint", "--json"}, 2, "", usage("unrecognized option '--json'", "lint")},
    });
}

TEST(Tool, HelpsAndTellsItsVersion)
{
    // The empty string stands for no command at all, which asks for the tool's general help. It
    // must not be passed on, or the tool would get an empty word where it expects a command.
    for (const std::string command :
         {"", "get", "get-int", "has-section", "sections", "keys", "dump", "lint", "set", "unset"}) {
        for (const std::string option : {"--help", "-h"}) {
            std::vector<std::string> arguments = {option};
            if (!command.empty()) {
                // The command goes in front of the option, as in "get --help", so that the
                // command's own help answers.
                arguments.insert(arguments.begin(), command);
            }
            const process_result result = inffile(arguments);
            EXPECT_EQ(result.status, 0) << shown(arguments);
            // The space at the end of the prefix matters: without it "Usage: inffile get-int"
            // would pass for the help of "get". With no command the line must begin "Usage:
            // inffile [-f FILE] ".
            EXPECT_TRUE(result.out.starts_with("Usage: inffile " + (command.empty() ? "[-f FILE]" : command) + " "))
                << shown(arguments) << ":\n"
                << result.out;
            EXPECT_EQ(result.err, "") << shown(arguments);
        }
    }
    expect_runs({
        {{"--version"}, 0, "inffile " INFFILE_VERSION "\n", ""},
        {{"-V"}, 0, "inffile " INFFILE_VERSION "\n", ""},
    });
}

// get --raw prints the library's bytes, and nothing when it finds nothing;
// get without --raw is tested on values written out below.
void expect_get(const std::string& path, const std::optional<std::string>& section, const std::string& key,
                const std::optional<std::string>& expected)
{
    // The "--" ends the options, so a key that begins with a dash is still read as a key. Keys
    // come from the fixtures by way of dump, and may hold such bytes.
    std::vector<std::string> arguments = {"get", "-f", path, "--", key};
    if (section) {
        // Inserted right after "get", so that "-s" and its value come before the "--"; behind it
        // they would be read as two more keys.
        arguments.insert(arguments.begin() + 1, {"-s", *section});
    }
    // The library is asked first, with the same expected value as the tool. A failure here alone
    // says that the expectation taken from dump is wrong; a failure further down alone says that
    // get departs from the library.
    EXPECT_EQ(library_value(path, section, key), expected) << shown(arguments);
    // Without --raw the line end is replaced by one newline, so "00:11\r\n" and "00:11\n" would
    // print alike. With it the bytes of the value can be compared exactly.
    arguments.insert(arguments.begin() + 1, "--raw");
    const process_result raw = inffile(arguments);
    // The status is what tells an empty value from a missing key: both print nothing with --raw,
    // but the first exits 0 and the second 1.
    EXPECT_EQ(raw.status, expected ? 0 : 1) << shown(arguments);
    EXPECT_EQ(raw.out, expected.value_or("")) << shown(arguments);
}

// Runs dump --json and returns its entries, one for each line that dump lists. Failures are
// recorded with EXPECT and ADD_FAILURE because the ASSERT macros return without a value and do not
// compile in a function that returns one.
std::vector<json_value> dump_json(const std::string& path)
{
    const process_result result = inffile({"dump", "--json", "-f", path});
    EXPECT_EQ(result.status, 0) << path;
    EXPECT_EQ(result.err, "") << path;
    const auto json = json_reader::parse(result.out);
    // The empty list makes the caller's loop do nothing, but the failure has been recorded by
    // then, so the test does not pass for want of entries.
    if (!json) {
        ADD_FAILURE() << "dump --json of " << path << " is not JSON:\n" << result.out;
        return {};
    }
    return json->array();
}

// Keeps a JSON null apart from an empty string. The two mean different things for a section: null
// is a key line before the first header, while "" is the name that the header "[]" opens.
std::optional<std::string> optional_string(const json_value& value)
{
    return value.is_null() ? std::nullopt : std::optional<std::string>(value.string());
}

// The property dump promises: for each section and key it lists, a lookup
// in that section returns the one line it does not mark, or nothing when it
// marks them all; a lookup without a section returns the last line it
// marks as found without one.
TEST(Tool, DumpShowsWhatEveryLookupReturns)
{
    // Works in two passes over each file. The first reads dump's marks and notes which value each
    // lookup should return; the second makes those lookups through expect_get, which asks both the
    // library and the tool.
    for (const std::string& path : every_fixture()) {
        std::map<std::pair<std::string, std::string>, std::optional<std::string>> in_section;
        std::map<std::string, std::optional<std::string>> without_section;
        // Lines are counted from 1, so starting at 0 lets the first entry pass. After that each
        // entry must lie on a later line than the one before, which also rules out the same line
        // listed twice.
        std::int64_t previous_line = 0;
        for (const json_value& entry : dump_json(path)) {
            const auto section = optional_string(entry["section"]);
            const std::string& key = entry["key"].string();
            const std::string& value = entry["value"].string();
            const bool found_in_section = entry["found_in_section"].boolean();
            EXPECT_GT(entry["line"].integer(), previous_line) << path;
            previous_line = entry["line"].integer();
            // The note says why a line is not returned by a lookup in its own section, so it must
            // be there exactly when found_in_section is false.
            EXPECT_EQ(entry["note"].is_null(), found_in_section) << path << ":" << previous_line;
            // A line before the first header has no section, so it cannot claim to be found in
            // one.
            EXPECT_TRUE(section || !found_in_section) << path << ":" << previous_line;

            if (section) {
                // The subscript creates an empty slot even for a line that dump marks as not
                // returned. If no line of the key fills it, the slot stays empty and the second
                // pass checks that the lookup finds nothing. Moving this inside the condition
                // below would drop those lookups.
                auto& returned = in_section[{*section, key}];
                if (found_in_section) {
                    // The slot must still be empty, since a lookup returns one line. With "k = v"
                    // and then "k = w" in one block, only the second may be unmarked; if both
                    // were, this reports the later line.
                    EXPECT_FALSE(returned) << path << ":" << previous_line << " is the second line returned";
                    returned = value;
                }
            }
            // The same bookkeeping for a lookup that names no section. It runs for each entry,
            // with or without a section, because such a lookup searches the whole file.
            auto& returned = without_section[key];
            if (entry["found_without_section"].boolean()) {
                EXPECT_FALSE(returned) << path << ":" << previous_line << " is the second line returned";
                returned = value;
            }
        }
        for (const auto& [lookup, expected] : in_section) {
            expect_get(path, lookup.first, lookup.second, expected);
        }
        for (const auto& [key, expected] : without_section) {
            // A search of the whole file takes the last line that sets the key, so a key that dump
            // lists must have one such line. An empty slot here is an error in dump, unlike in the
            // loop above, where it is a legitimate answer.
            EXPECT_TRUE(expected) << path << ": no line for " << key << " is returned without a section";
            expect_get(path, std::nullopt, key, expected);
        }
    }
}

TEST(Tool, GetIntConvertsAsTheIntegerReadersDo)
{
    // The expected number is not written down but asked of the library for each key line, so the
    // fixtures can gain lines without a change here.
    for (const std::string file : {"numbers.inf", "number_buffer_edge.inf"}) {
        const std::string path = fixture(file);
        for (const json_value& entry : dump_json(path)) {
            // Both fixtures must hold their keys below a header, as the section is read as a
            // string without a look for null. Each key must also be one that a lookup in its
            // section finds, for status 0 is expected throughout, and must not begin with a dash,
            // since no "--" precedes it below.
            const std::string& section = entry["section"].string();
            const std::string& key = entry["key"].string();
            int32_t expected = 0;
            // ASSERT, because without a successful call the number in expected means nothing and
            // the comparison below would mislead.
            ASSERT_EQ(get_integer_from_inf_file_v2(path.c_str(), section.c_str(), key.c_str(), &expected), 0);
            const std::vector<std::string> arguments = {"get-int", "-f", path, "-s", section, key};
            const process_result result = inffile(arguments);
            EXPECT_EQ(result.status, 0) << shown(arguments);
            EXPECT_EQ(result.out, std::to_string(expected) + "\n") << shown(arguments);
        }
    }
}

TEST(Tool, DumpMarksTheLinesNoSectionLookupReturns)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("dump.inf",
                                           "x = 1\n"
                                           "[a]\n"
                                           "k = v   \n"
                                           "k = w\r\n"
                                           "[b] note\n"
                                           "t\t= \"q\" \\ # c\n"
                                           "[a]\n"
                                           "u = 2\n"
                                           "[c\n"
                                           "x = 3");
    const process_result result = inffile({"dump", "-f", path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "1: x = \"1\\n\"  # never returned: before the first header, and line 10 sets x again\n"
              "3: [a] k = \"v   \\n\"  # never returned: line 4 sets k again\n"
              "4: [a] k = \"w\\r\\n\"\n"
              "6: [b] t\\t = \"\\\"q\\\" \\\\\"\n"
              "8: [a] u = \"2\\n\"  # found only without a section: [a] begins again at line 7, where a lookup "
              "in [a] stops\n"
              "10: [c x = \"3\"  # found only without a section: its header at line 9 has no \"]\"\n");
}

// "[a]b]" repeats [a], but it is the first header of [a]b], whose lookups
// return the keys below it: dump must not call them found only without a
// section, nor lint.
TEST(Tool, AHeaderOpensEverySectionWhoseNameAndBracketBeginIt)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("brackets.inf",
                                           "[a]\n"
                                           "k = 1\n"
                                           "[a]b]\n"
                                           "k = 2\n"
                                           "j = 3\n"
                                           "j = 4\n"
                                           "[a]b]c]\n"
                                           "j = 5\n");
    const process_result dump = inffile({"dump", "-f", path});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out,
              "2: [a] k = \"1\\n\"\n"
              "4: [a] k = \"2\\n\"  # found by a lookup in [a]b], which its header also opens, and without a "
              "section: [a] begins again at line 3, where a lookup in [a] stops\n"
              "5: [a] j = \"3\\n\"  # never returned: [a] begins again at line 3, where a lookup in [a] stops, "
              "and line 6 sets j again\n"
              "6: [a] j = \"4\\n\"  # found by a lookup in [a]b], which its header also opens: [a] begins again at "
              "line 3, where a lookup in [a] stops, and line 8 sets j again\n"
              "8: [a] j = \"5\\n\"  # found by a lookup in [a]b]c], which its header also opens, and without a "
              "section: [a] begins again at line 7, where a lookup in [a] stops\n");
    expect_get(path, "a", "k", "1\n");
    expect_get(path, "a]b", "k", "2\n");
    expect_get(path, "a]b", "j", "4\n");
    expect_get(path, "a]b]c", "j", "5\n");

    const process_result lint = inffile({"lint", path});
    EXPECT_EQ(lint.out,
              path + ":3: warning: this header opens section [a] and also [a]b]: a header belongs to every section "
                     "whose name and \"]\" begin it\n" +
                  path + ":3: warning: section [a] already began at line 1: a lookup in [a] stops at this header, "
                         "so the keys below it are found only by a lookup in [a]b] or without a section\n" +
                  path + ":6: warning: \"j\" is set again in [a] (also at line 5): a lookup returns only the last "
                         "one\n" +
                  path + ":7: warning: this header opens section [a] and also [a]b], [a]b]c]: a header belongs to "
                         "every section whose name and \"]\" begin it\n" +
                  path + ":7: warning: section [a] already began at line 1: a lookup in [a] stops at this header, "
                         "so the keys below it are found only by a lookup in [a]b]c] or without a section\n");
}

TEST(Tool, DumpJsonHoldsEveryByte)
{
    const inffile_test::scratch_dir scratch;
    // The second value strings broken sequences together: ff is a stray byte, c3 and e2 82 are cut
    // short, ed a0 80 would be the surrogate U+D800, c0 af and e0 80 af are overlong, and f4 90 80
    // 80 would be U+110000, one past the last code point. The spaces between them show that
    // reading picks up again after each fault.
    const std::string path = scratch.write("bytes.inf",
                                           "[\"q\" \\]\n"
                                           "k\x01 = a\"b\\c\x01\x1f\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\t\n"
                                           "bad = \xff\xc3\xe2\x82 \xed\xa0\x80 \xc0\xaf "
                                           "\xe0\x80\xaf \xf4\x90\x80\x80\n");
    const std::vector<json_value> entries = dump_json(path);
    // ASSERT, because the lines below index both entries and must not run on a shorter list.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["section"].string(), "\"q\" \\");
    EXPECT_EQ(entries[0]["key"].string(), "k\x01");
    // Well-formed UTF-8 passes through, control bytes are escaped.
    EXPECT_EQ(entries[0]["value"].string(), "a\"b\\c\x01\x1f\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\t\n");
    // A byte that is not UTF-8 (a stray byte, a cut sequence, a surrogate,
    // overlong forms, a code point beyond U+10FFFF) comes back as itself.
    EXPECT_EQ(entries[1]["value"].string(),
              "\xff\xc3\xe2\x82 \xed\xa0\x80 \xc0\xaf \xe0\x80\xaf \xf4\x90\x80\x80\n");
    EXPECT_NE(inffile({"dump", "--json", "-f", path}).out.find(R"("value": "\udcff\udcc3\udce2\udc82 )"),
              std::string::npos);
    EXPECT_EQ(entries[1]["section"].string(), "\"q\" \\");
    EXPECT_EQ(entries[0]["header_line"].integer(), 1);
}

// Headers a section check must tell apart, and the answers.
const std::string section_headers = "  [board]  \n"
                                    "[boardx]\n"
                                    "[ports] extra\n"
                                    "[fan\n"
                                    "\t[tab]\n"
                                    "[Case]\n"
                                    "[]\n"
                                    "[" + std::string(INF_SECTION_MAX, 'a') + "]\n"
                                    "[" + std::string(INF_SECTION_MAX + 1, 'b') + "]\n";

// Each name with the exit status has-section must give: 0 when a header opens it, 1 when none
// does. "]" must follow the name at once, so "board " is absent though "board" is there, and text
// after the bracket is not part of the name. "tab" is absent because a tab before "[" is not
// blank, "fan" because its header is not closed. The two long names lie on either side of the
// length limit.
const std::vector<std::pair<std::string, int>> section_answers = {
    {"board", 0},
    {"boardx", 0},
    {"board ", 1},
    {"ports", 0},
    {"ports extra", 1},
    {"fan", 1},
    {"tab", 1},
    {"Case", 0},
    {"case", 1},
    {"", 0},
    {std::string(INF_SECTION_MAX, 'a'), 0},
    {std::string(INF_SECTION_MAX + 1, 'b'), 1},  // too long for any lookup to find
    {"absent", 1},
};

TEST(Tool, HasSectionFollowsTheHeaderRule)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("sections.inf", section_headers);
    for (const auto& [section, status] : section_answers) {
        const process_result result = inffile({"has-section", "-f", path, section});
        EXPECT_EQ(result.status, status) << "[" << section << "]";
        // The command answers by its status alone. Joining the two outputs checks in one
        // comparison that both are empty.
        EXPECT_EQ(result.out + result.err, "");
    }
}

// A file in the lint fixture folder and the warnings lint must give for it, in the order printed.
// Each pair holds the line and the bare message; the test adds the path and ": warning: ".
struct lint_case {
    const char* file;
    std::vector<std::pair<int, std::string>> warnings;
};

TEST(Tool, LintWarnsOfEachSurprise)
{
    // The messages are compared whole, so rewording one in the tool means changing it here. Since
    // the complete output is compared, a fixture also proves that its oddity sets off no warning
    // beyond those listed: for example, hash_in_value.inf must give three and repeated_key.inf
    // just one.
    const std::vector<lint_case> cases = {
        {"long_line.inf",
         {{2, "the line is longer than 255 bytes: the library reads its first 255 bytes and skips the rest"}}},
        {"zero_byte.inf", {{2, "the line holds a zero byte: the library ignores the rest of the line after it"}}},
        {"repeated_section.inf",
         {{5, "section [a] already began at line 1: a lookup in [a] stops at this header, so the keys below it "
              "are found only without a section"}}},
        {"header_without_bracket.inf",
         {{1, "the header has no closing \"]\": no section lookup finds it or the keys below it"}}},
        {"text_after_header.inf", {{1, "the text after \"]\" is ignored: this header opens section [a]"}}},
        {"bracket_in_name.inf",
         {{1, "this header opens section [a] and also [a]b]: a header belongs to every section whose name and "
              "\"]\" begin it"}}},
        {"long_section_name.inf",
         {{1, "the section name is 126 bytes long: no lookup finds a section whose name is longer than 125 "
              "bytes"}}},
        {"header_last_line.inf", {{3, "the file ends with this header: section [b] holds no keys"}}},
        {"repeated_key.inf", {{3, "\"x\" is set again in [a] (also at line 2): a lookup returns only the last one"}}},
        {"hash_in_value.inf",
         {{2, "\"#\" starts a comment, so the value is only \"http://host/\""},
          {3, "\"#\" starts a comment, so the value is empty"},
          {4, "\"#\" starts a comment, so the value is empty"}}},
        {"tab_before_equals.inf",
         {{2, "the key \"key\\t\" holds a tab: only spaces are blank, so it is part of the key and a lookup for "
              "\"key\" does not find this line"}}},
        {"tab_after_equals.inf", {{2, "a tab after \"=\" is not blank: it stays in the value \"\\t1\\n\""}}},
        {"key_before_header.inf",
         {{1, "a key line before the first header: only a lookup without a section finds \"x\""}}},
        {"carriage_return.inf",
         {{2, "the line ends with a carriage return (a DOS line end): it stays in the value \"1\\r\\n\""}}},
        {"trailing_spaces.inf",
         {{2, "spaces at the end of the line stay in the value \"1   \\n\""},
          {3, "a tab at the end of the line stays in the value \"2\\t\\n\""}}},
        {"ignored_line.inf",
         {{2, "the line is neither a key line (key = value), a header nor a comment: the library ignores it"}}},
        {"tab_before_header.inf",
         {{3, "the line begins with a tab, which is not blank: it is not read as a header"}}},
        {"tab_before_comment.inf", {{2, "a tab before the comment stays in the value \"1.1.1.1\\t\""}}},
        // What other dialects write, read differently here.
        {"semicolon_key.inf", {{2, "\";\" starts no comment here, only \"#\" does: this is a key line for \";port\""}}},
        {"semicolon_comment.inf",
         {{2, "\";\" starts no comment here, only \"#\" does: the library ignores this line only because it holds "
              "no \"=\""}}},
        {"semicolon_in_value.inf",
         {{2, "\";\" starts no comment here, only \"#\" does: the value is \"80 ; the default\\n\""}}},
        {"spaced_section_name.inf",
         {{1, "the section name \" net \" has blanks at its ends: they are part of the name, so a lookup in \"net\" "
              "does not find this header"}}},
        {"empty_section_name.inf",
         {{1, "the section name is empty: only a lookup in the section \"\" finds this header"}}},
        {"empty_key.inf", {{2, "the key is empty: only a lookup for the empty key \"\" finds this line"}}},
        {"byte_order_mark.inf",
         {{1, "the file begins with a UTF-8 byte-order mark: the library reads it as text, so this line is not a "
              "header, and the keys below it are before the first header"},
          {2, "a key line before the first header: only a lookup without a section finds \"port\""}}},
        {"unicode_blanks.inf",
         {{2, "the key \"port\xc2\xa0\" holds a no-break space (U+00A0): only spaces are blank, so it is part of the "
              "key and a lookup for \"port\" does not find this line"},
          {3, "a no-break space (U+00A0) at the end of the line is not blank: it stays in the value "
              "\"gw\xc2\xa0\\n\""},
          {4, "an ideographic space (U+3000) at the end of the line is not blank: it stays in the value "
              "\"24\xe3\x80\x80\\n\""}}},
    };
    // Collects the paths that have a case, for the check at the end that no fixture was forgotten.
    std::set<std::string> fixtures_covered;
    for (const auto& c : cases) {
        // The s suffix makes the literal a std::string; two plain character pointers could not be
        // added. The path must be spelled just as every_fixture() spells it, because the check
        // below compares strings and not files.
        const std::string path = fixture("lint/"s + c.file);
        std::string expected;
        for (const auto& [line, message] : c.warnings) {
            expected += path + ":" + std::to_string(line) + ": warning: " + message + "\n";
        }
        const process_result result = inffile({"lint", path});
        // Status 1 here means that lint gave warnings, not that something went wrong; a file it
        // cannot read makes it 2.
        EXPECT_EQ(result.status, 1) << c.file;
        EXPECT_EQ(result.out, expected) << c.file;
        EXPECT_EQ(result.err, "") << c.file;
        fixtures_covered.insert(path);
    }
    for (const std::string& path : every_fixture()) {
        // A new file in the lint folder fails the test until a case is written for it. Fixtures
        // elsewhere are left out, as they serve other tests.
        if (path.find("/lint/") != std::string::npos) {
            EXPECT_TRUE(fixtures_covered.contains(path)) << path << " has no case";
        }
    }
}

TEST(Tool, LintReadsEveryFileItIsGiven)
{
    const std::string first = fixture("lint/repeated_key.inf");
    const std::string second = fixture("lint/ignored_line.inf");
    const std::string missing = "/nonexistent/x.inf";
    // The missing file stands in the middle on purpose: lint must report it and still go on to the
    // third. The first file comes through -f and the others as operands, so both ways of naming
    // files are joined in one run.
    const process_result result = inffile({"lint", "-f", first, missing, second});
    // Both readable files give warnings, which alone would make the status 1. The file that cannot
    // be opened outranks them with 2.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, inffile({"lint", first}).out + inffile({"lint", second}).out);
    EXPECT_EQ(result.err, cannot_open(missing));
}

// A file for the commands of script writers: repeated keys and sections, a
// longer section a header also opens, a key before the first header, a
// DOS line end and a value that needs quoting in a shell.
const std::string script_file = "top = 0\n"
                                "[net]\n"
                                "host = gw.local   \n"
                                "port = 80\n"
                                "port = 8080\n"
                                "mac-addr = 00:11\r\n"
                                "[my ports]\n"
                                "count = 24\n"
                                "[net]x]\n"
                                "mtu = 9000\n"
                                "[net]\n"
                                "late = 1\n"
                                "[odd\n"
                                "note = it's $HOME `x` \"q\" \\ ; * \xc3\xa9\n";

// Like inffile(), but the child reads the given text from its standard input. It is used for "-"
// and /dev/stdin, where the bytes can be read only once.
process_result inffile_with_input(const std::vector<std::string>& arguments, const std::string& input)
{
    std::vector<std::string> command = tool_command();
    command.insert(command.end(), arguments.begin(), arguments.end());
    return inffile_test::run_process(command, input);
}

// The tool's command line as a shell word list, launcher included, for
// scripts that run it.
std::string tool_words()
{
    std::string words;
    // Each word is put in single quotes, so spaces and shell signs in a path do no harm; a word
    // must not itself hold a single quote. The space after each word is needed, since callers
    // append the arguments directly.
    for (const std::string& word : tool_command()) {
        words += "'" + word + "' ";
    }
    return words;
}

// Runs a script with plain sh, for what an argument list cannot express: redirections, a closed
// input, background jobs and eval. Scripts that need a feature of bash start bash themselves.
process_result shell(const std::string& script)
{
    return inffile_test::run_process({"sh", "-c", script});
}

TEST(Tool, GetsSeveralKeysInEveryFormat)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("script.inf", script_file);
    // Built by count, since a literal "\0" would convert to an empty string and the cases with -z
    // would then expect no separator at all.
    const std::string nul(1, '\0');
    // Plain output drops a line end, "\r\n" included, but keeps blanks, hence the three spaces
    // after gw.local. In [net] neither top nor late is found: top lies before the first header,
    // and late below the second [net], where the lookup has stopped; without a section both are
    // found. With -z a zero byte takes the newline's place, and with --raw it follows the
    // untouched value. For sh, "mac-addr" becomes mac_addr and "1st" becomes _1st, as a shell name
    // holds no dash and begins with no digit.
    expect_runs({
        // In the order asked; a key not found prints nothing and makes it 1.
        {{"get", "-f", path, "-s", "net", "port", "host", "mac-addr"}, 0, "8080\ngw.local   \n00:11\n", ""},
        {{"get", "-f", path, "-s", "net", "port", "absent", "top"}, 1, "8080\n", ""},
        {{"get", "-f", path, "top", "late", "note"}, 0,
         "0\n1\nit's $HOME `x` \"q\" \\ ; * \xc3\xa9\n", ""},
        {{"get", "-f", path, "--raw", "-s", "net", "mac-addr"}, 0, "00:11\r\n", ""},
        {{"get", "-f", path, "--raw", "-z", "-s", "net", "port", "mac-addr"}, 0, "8080\n" + nul + "00:11\r\n" + nul,
         ""},
        {{"get", "-f", path, "-z", "-s", "net", "port", "mac-addr"}, 0, "8080" + nul + "00:11" + nul, ""},
        // --default stands in for each key not found, exit 0.
        {{"get", "-f", path, "-s", "net", "--default", "none", "absent", "port", "late"}, 0, "none\n8080\nnone\n",
         ""},
        {{"get", "-f", path, "-s", "net", "--default=", "-z", "absent"}, 0, nul, ""},
        {{"get", "-f", path, "--raw", "--default", "x", "absent"}, 0, "x", ""},
        {{"get-int", "-f", path, "-s", "net", "--default", "-1", "absent"}, 0, "-1\n", ""},
        {{"get-int", "-f", path, "-s", "net", "-z", "port"}, 0, "8080" + nul, ""},
        {{"get", "-f", "/nonexistent/x.inf", "--default", "x", "k"}, 2, "", cannot_open("/nonexistent/x.inf")},
        {{"get-int", "-f", "/nonexistent/x.inf", "--default", "1", "k"}, 2, "", cannot_open("/nonexistent/x.inf")},
        // --format=sh: names a shell takes, single quotes, unset for a key not found.
        {{"get", "-f", path, "--format=sh", "-s", "net", "port", "mac-addr", "absent", "host"}, 1,
         "port='8080'\nmac_addr='00:11'\nunset absent\nhost='gw.local   '\n", ""},
        {{"get", "-f", path, "--format", "sh", "--default", "d", "note", "1st"}, 0,
         "note='it'\\''s $HOME `x` \"q\" \\ ; * \xc3\xa9'\n_1st='d'\n", ""},
        // bash sets $_ after every command: a value put there is lost.
        {{"get", "--format=sh", "port", ""}, 2, "", usage("key \"\" would set _, which the shell sets itself", "get")},
        {{"get", "--format=sh", "-"}, 2, "", usage("key \"-\" would set _, which the shell sets itself", "get")},
        {{"get", "--format=sh", "mac-addr", "mac_addr"}, 2, "",
         usage("keys \"mac-addr\" and \"mac_addr\" would both set mac_addr", "get")},
        {{"get", "--format=sh", "-z", "k"}, 2, "", usage("--format=sh takes neither --raw nor -z", "get")},
        {{"get", "--format=json", "k"}, 2, "", usage("unknown format 'json': plain or sh", "get")},
        {{"get", "--raw", "a", "b"}, 2, "", usage("--raw takes one KEY, or -z to end each value", "get")},
        {{"get-int", "--default", "ten", "k"}, 2, "", usage("--default takes a decimal integer, not \"ten\"", "get-int")},
    });
}

// What a script that evals the output gets: every byte as it was.
TEST(Tool, FormatShSurvivesEval)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("script.inf", script_file);
    // The note holds a single quote, $HOME, backticks, double quotes and a backslash, each of
    // which eval would act on if the quoting failed. The double quotes around the substitution
    // keep the newline between the assignments, and printf adds no newline, so the result can be
    // compared exactly.
    const process_result result =
        shell("eval \"$(" + tool_words() + "get -f '" + path + "' --format=sh note top)\" && printf '%s|%s' \"$note\" \"$top\"");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "it's $HOME `x` \"q\" \\ ; * \xc3\xa9|0");
}

TEST(Tool, GetIntStrictAcceptsOnlyWholeIntegers)
{
    const std::string numbers = fixture("numbers.inf");
    // The value is passed as the message shows it, in quotes and with its line end escaped: for m
    // that is "-12abc\n" with the quotes. The user so sees stray blanks or a tab that spoil the
    // number.
    const auto not_integer = [](const std::string& key, const std::string& value) {
        return "inffile: the value of \"" + key + "\" is not a decimal integer in the 32-bit range: " + value + "\n";
    };
    // Status 3 is kept for a key that is found but holds no whole integer, so it differs from not
    // found (1) and from a failure (2). The limits themselves pass, and one step beyond fails:
    // 2147483647 is printed, while 2147483648 is refused instead of being clamped as it is without
    // --strict. The default answers only for a missing key, not for a bad value.
    expect_runs({
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "n"}, 0, "42\n", ""},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "s"}, 0, "7\n", ""},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "o"}, 0, "10\n", ""},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "max"}, 0, "2147483647\n", ""},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "min"}, 0, "-2147483648\n", ""},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "m"}, 3, "", not_integer("m", "\"-12abc\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "h"}, 3, "", not_integer("h", "\"0x10\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "w"}, 3, "", not_integer("w", "\"abc\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "e"}, 3, "", not_integer("e", "\"\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "sign"}, 3, "", not_integer("sign", "\"-\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "t"}, 3, "", not_integer("t", "\"\\t 5\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "over"}, 3, "", not_integer("over", "\"2147483648\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "under"}, 3, "",
         not_integer("under", "\"-2147483649\\n\"")},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "space"}, 3, "", not_integer("space", "\"3 4\\n\"")},
        // Not found stays 1, or the default.
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "absent"}, 1, "", ""},
        {{"get-int", "--strict", "-f", numbers, "-s", "a", "--default", "5", "absent"}, 0, "5\n", ""},
    });
    // Whole digits, but more of them than the readers convert: they read
    // the first 63 bytes, all zeros.
    const inffile_test::scratch_dir scratch;
    // One digit more than the readers take: with 63 zeros and then a 7, the number written is 7
    // but the number read is 0. Only zeros and a small last digit show this, as the value is in
    // range and nothing but its length is at odds. The 63 in the message below ties this test to
    // INF_NUMBER_SIZE.
    const std::string value = std::string(INF_NUMBER_SIZE - 1, '0') + "7";
    const std::string path = scratch.write("long.inf", "long = " + value + "\n");
    expect_runs({
        {{"get-int", "-f", path, "long"}, 0, "0\n", ""},
        {{"get-int", "--strict", "-f", path, "long"}, 3, "",
         "inffile: the value of \"long\" is longer than the 63 bytes the integer readers convert, which read it as "
         "0: \"" + value + "\\n\"\n"},
    });
}

TEST(Tool, ListsSectionsAndKeys)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("script.inf", script_file);
    const std::string nul(1, '\0');
    // The block of [net] ends at "[net]x]", which opens [net] again, so mtu and late are not among
    // its keys, and port is listed once though it is set twice. Without -s, keys lists only what
    // lies before the first header, unlike get, which then searches the whole file; --all gives
    // that wider list. It also shows note, whose header "[odd" opens no section.
    expect_runs({
        // Each once, in file order; "[odd" has no "]" and opens none.
        {{"sections", "-f", path}, 0, "net\nmy ports\n", ""},
        {{"sections", "-f", path, "-z"}, 0, "net" + nul + "my ports" + nul, ""},
        // The block a lookup in the section searches, each key once.
        {{"keys", "-f", path, "-s", "net"}, 0, "host\nport\nmac-addr\n", ""},
        {{"keys", "-f", path, "-s", "my ports", "-z"}, 0, "count" + nul, ""},
        {{"keys", "-f", path, "-s", "net]x"}, 0, "mtu\n", ""},  // "[net]x]" is its first header
        {{"keys", "-f", path}, 0, "top\n", ""},                 // before the first header
        {{"keys", "-f", path, "--all"}, 0, "top\nhost\nport\nmac-addr\ncount\nmtu\nlate\nnote\n", ""},
        {{"keys", "-f", path, "-s", "absent"}, 1, "", ""},
        {{"keys", "-f", path, "-s", "odd"}, 1, "", ""},
        {{"keys", "-s", "a", "--all"}, 2, "", usage("-s and --all exclude each other", "keys")},
        {{"sections", "x"}, 2, "", usage("extra operand 'x'", "sections")},
    });
    // Every key listed for a section is one a lookup there finds.
    for (const std::string key : {"host", "port", "mac-addr"}) {
        // Ties the list to the lookups: a script that loops over the keys of a section must get a
        // value for each.
        EXPECT_EQ(inffile({"get", "-f", path, "-s", "net", key}).status, 0) << key;
    }
}

TEST(Tool, TakesOptionsBeforeTheCommandOnceEach)
{
    const std::string two = fixture("two_sections.inf");
    const std::string numbers = fixture("numbers.inf");
    // Options before the command and after it count together, so -f on both sides is a repeat,
    // except for lint, which takes several files. An option the command does not know is refused
    // even when it comes first, and the hint then names that command. The s after "42" matters:
    // without it, adding '\0' would move a pointer by zero instead of appending a byte.
    expect_runs({
        {{"-f", two, "-s", "a", "get", "x"}, 0, "1\n", ""},
        {{"--file=" + two, "get", "-s", "b", "x"}, 0, "2\n", ""},
        {{"-f", numbers, "-z", "get-int", "-s", "a", "n"}, 0, "42"s + '\0', ""},
        {{"-f", two, "sections"}, 0, "a\nb\n", ""},
        {{"-f", two, "lint", "-f", two}, 0, "", ""},  // lint takes many files
        {{"-f", two, "get", "-f", two, "x"}, 2, "", usage("-f given more than once", "get")},
        {{"get", "-s", "a", "--section=b", "x"}, 2, "", usage("-s given more than once", "get")},
        {{"get", "--default", "1", "--default", "2", "x"}, 2, "", usage("--default given more than once", "get")},
        {{"-s", "a", "dump"}, 2, "", usage("-s does not apply to dump", "dump")},
        {{"-z", "has-section", "a"}, 2, "", usage("-z does not apply to has-section", "has-section")},
        {{"-f"}, 2, "", usage("option requires an argument -- 'f'", "")},
        {{"-f", two}, 2, "", usage("missing COMMAND", "")},
    });
}

// A truncated answer must not look whole to a script.
TEST(Tool, FailsWhenItsOutputCannotBeWritten)
{
    const std::string two = fixture("two_sections.inf");
    // These are pieces of shell script and not argument lists, so paths carry their own quotes.
    // The element type is spelled out because literals and built strings are mixed here. The list
    // spans help, version, values, lists and warnings, as each kind of output must notice a failed
    // write.
    for (const std::string& arguments : std::vector<std::string>{
             "--help", "--version", "get --help", "-f '" + two + "' get x", "-f '" + two + "' get-int x",
          "-f '" + two + "' sections", "-f '" + two + "' keys -s a", "-f '" + two + "' dump",
          "lint '" + fixture("lint/repeated_key.inf") + "'"}) {
        // On Linux each write to /dev/full fails as if the disk were full. Only standard output
        // goes there, so the message on standard error can still be read.
        const process_result result = shell(tool_words() + arguments + " >/dev/full");
        // The failure overrides the answer's own status: get finds its key and would exit 0, and
        // lint has a warning and would exit 1, but both must report 2.
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.err, "inffile: write error: No space left on device\n") << arguments;
    }
}

// Pipes, FIFOs, /dev/stdin and process substitution give their bytes once:
// a second read finds them gone.
TEST(Tool, ReadsEachInputOnce)
{
    const std::string text = "[s]\nk = v\nn = 7\n[t]\n";
    // Asking for k and n in one run shows that several lookups are served from one reading.
    // Standard input named twice is refused, because the second reading would find it empty and
    // seem to have nothing to warn of.
    const std::vector<run_case> cases = {
        {{"get", "-f", "-", "-s", "s", "k", "n"}, 0, "v\n7\n", ""},
        {{"-f", "/dev/stdin", "get", "-s", "s", "k"}, 0, "v\n", ""},
        {{"get-int", "-f", "-", "-s", "s", "n"}, 0, "7\n", ""},
        {{"has-section", "-f", "-", "t"}, 0, "", ""},
        {{"sections", "-f", "-"}, 0, "s\nt\n", ""},
        {{"keys", "-f", "-", "-s", "s"}, 0, "k\nn\n", ""},
        {{"dump", "-f", "-"}, 0, "2: [s] k = \"v\\n\"\n3: [s] n = \"7\\n\"\n", ""},
        {{"lint", "-"}, 1, "-:4: warning: the file ends with this header: section [t] holds no keys\n", ""},
        {{"lint", "-", "-f", "-"}, 2, "", usage("standard input ('-') given more than once", "lint")},
    };
    // The same checks as expect_runs(), repeated here because each run needs the text on its
    // standard input.
    for (const auto& c : cases) {
        const process_result result = inffile_with_input(c.arguments, text);
        EXPECT_EQ(result.status, c.status) << shown(c.arguments);
        EXPECT_EQ(result.out, c.out) << shown(c.arguments);
        EXPECT_EQ(result.err, c.err) << shown(c.arguments);
    }

    const inffile_test::scratch_dir scratch;
    const std::string fifo = scratch.path() + "/fifo";
    // ASSERT, because without the FIFO the redirection below would create an ordinary file, and
    // the test would pass without having tried one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer runs in the background because opening a FIFO to write waits until someone opens
    // it to read; in the foreground the script would stop there. It writes once and goes away, so
    // a tool that read the file twice would not get the bytes again.
    const process_result through_fifo =
        shell("printf '[s]\\nk = v\\n' >'" + fifo + "' & " + tool_words() + "get -f '" + fifo + "' -s s k");
    EXPECT_EQ(through_fifo.status, 0) << through_fifo.err;
    EXPECT_EQ(through_fifo.out, "v\n");

    // Process substitution belongs to bash, so shell(), which runs sh, cannot be used here.
    const process_result substituted = inffile_test::run_process(
        {"bash", "-c", tool_words() + "get -f <(printf '[s]\\nk = v\\n') -s s k"});
    EXPECT_EQ(substituted.status, 0) << substituted.err;
    EXPECT_EQ(substituted.out, "v\n");
}

// A closed standard input is no input, not an empty one: a script that
// forgot to give it must not read "not found".
TEST(Tool, FailsOnAClosedStandardInput)
{
    // The second case gives a default, which must not stand in for input that could not be read:
    // it answers for a missing key only.
    for (const std::string_view arguments : {"-f - get k", "-f - get --default=x k", "-f - dump", "lint -"}) {
        // "<&-" closes standard input before the tool starts, so its read fails with a bad
        // descriptor. An empty input would instead succeed and lead to status 1, or to no output
        // from dump and lint.
        const process_result result = shell(tool_words() + std::string(arguments) + " <&-");
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_EQ(result.err, "inffile: cannot read '-': Bad file descriptor\n") << arguments;
    }
}

// Every command opens the file it reads once, counted by strace on the
// host (under an emulator strace would trace the emulator).
TEST(Tool, OpensEachFileOnce)
{
    if (inffile_test::tool_is_emulated()) {
        GTEST_SKIP() << "the tool runs under an emulator";
    }
    // A trial run finds out whether strace can be started, so that a host without it skips the
    // test instead of failing it.
    if (inffile_test::run_process({"strace", "-V"}).status != 0) {
        GTEST_SKIP() << "strace is not installed";
    }
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("script.inf", script_file);
    const std::string log = scratch.path() + "/strace.log";
    // One command line for each way of reading a file. The path is appended below, so lint already
    // ends in "-f" to try that form, while the others get their "-f" there.
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"get", "-s", "net", "port", "host", "absent"}, {"get-int", "-s", "net", "port"},
          {"get-int", "--strict", "-s", "net", "port"}, {"has-section", "net"}, {"sections"}, {"keys", "-s", "net"},
          {"dump"}, {"lint", "-f"}}) {
        // strace follows child processes, leaves out its own remarks, records only the calls that
        // open files and writes them to a log, so they do not mix with the tool's standard error.
        // It starts the tool directly, since no launcher is needed on the host.
        std::vector<std::string> traced = {"strace", "-f", "-qq", "-e", "trace=open,openat,openat2", "-o", log,
                                           INFFILE_TOOL};
        traced.insert(traced.end(), command.begin(), command.end());
        if (command.front() != "lint") {
            traced.push_back("-f");
        }
        traced.push_back(path);
        const process_result result = inffile_test::run_process(traced);
        // Status 1 is a proper answer here: one key asked for is absent, and lint finds things to
        // warn of in this file. From 2 upwards the command failed, and the count would say little.
        EXPECT_LE(result.status, 1) << shown(command) << result.err;
        std::istringstream lines(read_file(log));
        int opens = 0;
        for (std::string line; std::getline(lines, line);) {
            // Shared libraries and other files opened at start are in the log as well, so only
            // lines with this path count. The quotes around it make the whole name match and not
            // just the beginning of a longer one.
            opens += line.find("\"" + path + "\"") != std::string::npos ? 1 : 0;
        }
        // Exactly one: two would lose the bytes of a pipe, and none would mean that the log did
        // not record what the test is about.
        EXPECT_EQ(opens, 1) << shown(command) << ":\n" << read_file(log);
    }
}

// Completion runs bash on the completion function, as bash-completion
// calls it, with the tool itself answering for sections and keys.
std::vector<std::string> completions(const std::vector<std::string>& words,
                                     const std::optional<std::string>& typed = std::nullopt,
                                     const std::string& setup = "")
{
    // The setup comes first, so that a descriptor it opens is there when the completion runs. The
    // shell function named inffile makes the completion ask the tool under test, launcher
    // included, and not one installed on the host. COMP_WORDS begins with the command's name, as
    // it does when bash fills it in.
    std::string script = setup + "source /usr/share/bash-completion/bash_completion || exit 77\n"
                         "source '" INFFILE_TOOL_COMPLETION "'\n"
                         "inffile() { " + tool_words() + "\"$@\"; }\n"
                         "compopt() { :; }\n"  // only a completion bash itself runs may call it
                         "COMP_WORDS=(inffile";
    for (const std::string& word : words) {
        std::string quoted = "'";
        // A single quote cannot stand inside single quotes, so it is written as '\'': close, an
        // escaped quote, open again. A word the user typed with quotes, such as 'my ports', thus
        // reaches COMP_WORDS with its quotes still on, which is how bash hands it over.
        for (const char byte : word) {
            quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
        }
        script += " " + quoted + "'";
    }
    // Sets the remaining variables as if the cursor stood at the end of the last word, then calls
    // the function with the command, the word being completed and the one before it. To complete a
    // new word, the caller must pass "" as the last one.
    script += ")\n"
              "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
              "COMP_LINE=\"${COMP_WORDS[*]}\"\n"
              "COMP_POINT=${#COMP_LINE}\n"
              "_inffile inffile \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // The typed text becomes the standard input of bash, so a completion that read it would offer
    // names found there.
    const process_result result = inffile_test::run_process({"bash", "-c", script}, typed);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> found;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // With no completions printf still prints one empty line, which must not count as an
        // answer.
        if (!line.empty()) {
            found.push_back(line);
        }
    }
    return found;
}

TEST(Tool, CompletesCommandsOptionsSectionsAndKeys)
{
    if (!std::filesystem::exists("/usr/share/bash-completion/bash_completion")) {
        GTEST_SKIP() << "bash-completion is not installed";
    }
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("script.inf", script_file);
    using words = std::vector<std::string>;
    EXPECT_EQ(completions({""}),
              (words{"get", "get-int", "has-section", "sections", "keys", "dump", "lint", "set", "unset"}));
    EXPECT_EQ(completions({"-f", path, "g"}), (words{"get", "get-int"}));
    EXPECT_EQ(completions({"get", "--r"}), (words{"--raw"}));
    EXPECT_EQ(completions({"get", "--format", ""}), (words{"plain", "sh"}));
    EXPECT_EQ(completions({"unset", "--wh"}), (words{"--whole-section"}));
    EXPECT_EQ(completions({"set", "--wa"}), (words{"--wait="}));
    EXPECT_EQ(completions({"-f", path, "set", "-w", ""}), words{});
    EXPECT_EQ(completions({"-f", path, "set", "-w", "5", "-s", "net", "p"}), (words{"port"}));
    EXPECT_EQ(completions({"-f", path, "get", "-s", ""}), (words{"net", "my\\ ports"}));
    EXPECT_EQ(completions({"has-section", "-f", path, "m"}), (words{"my\\ ports"}));
    EXPECT_EQ(completions({"-f", path, "get", "-s", "'my ports'", ""}), (words{"count"}));
    EXPECT_EQ(completions({"get", "--file=" + path, "--section=net", "p"}), (words{"port"}));
    // Without a section a lookup searches the whole file.
    EXPECT_EQ(completions({"-f", path, "get-int", "m"}), (words{"mac-addr", "mtu"}));
    // Standard input is what the user types next, and not the
    // completion's to read.
    EXPECT_EQ(completions({"-f", "-", "get", "-s", ""}, "[typed]\n"), words{});
    // Nor is a pipe's, or a FIFO's, which might wait for a writer.
    EXPECT_EQ(completions({"-f", "/dev/fd/3", "get", "-s", ""}, std::nullopt, "exec 3< <(printf '[piped]\\n')\n"),
              words{});
}

// has-section -f judges every line by the header rule: "[" first, after
// any spaces, then the name and "]".
TEST(Tool, HasSectionWithAFileJudgesEachLineByTheHeaderRule)
{
    const inffile_test::scratch_dir scratch;
    // Both lines hold "board" without opening it: the first has "board]" but no "[" in front, and
    // in the second an "x" comes before the bracket. A plain search for either part would wrongly
    // find the section.
    const std::string near_misses = scratch.write("near_misses.inf", "Aboard] = 1\n[boardx]\n");
    const std::string indented = scratch.write("indented.inf", "  [board] x\n");
    expect_runs({
        {{"has-section", "-f", near_misses, "board"}, 1, "", ""},
        {{"has-section", "-f", indented, "board"}, 0, "", ""},
    });
}

// A short last line without a newline right after a cut line is whole: lint
// warns of the cut line alone.
TEST(Tool, LintWarnsOfACutLineOnlyAtThatLine)
{
    const inffile_test::scratch_dir scratch;
    const std::string path = scratch.write("cut_then_last.inf", "[a]\nk = " + std::string(300, 'v') + "\nj = 1");
    expect_runs({
        {{"lint", path},
         1,
         path + ":2: warning: the line is longer than 255 bytes: the library reads its first 255 bytes and "
                "skips the rest\n",
         ""},
    });
}

// The commands without -f, on the platform file itself.  These run inside
// the sandbox of run_with_bootflash.sh, where /bootflash is a scratch tmpfs.
using ToolOnPlatformFile = inffile_test::bootflash_test;

TEST_F(ToolOnPlatformFile, ReadsThePlatformFileByDefault)
{
    put(read_file(fixture("bootflash/platform.inf")));
    // The commands cover found, not found, numbers, both forms of dump, and lint, so the
    // comparison below sees more than one status and kind of output.
    const std::vector<std::vector<std::string>> commands = {
        {"get", "-s", "board", "name"}, {"get", "serial"},  {"get", "-s", "ports", "absent"},
        {"get-int", "-s", "ports", "count"}, {"get-int", "absent"}, {"dump"}, {"dump", "--json"},
        {"lint"},
    };
    for (const auto& command : commands) {
        std::vector<std::string> with_file = command;
        // Right after the command's name, where each of these commands takes options. The two runs
        // then differ only in whether the file is named.
        with_file.insert(with_file.begin() + 1, {"-f", INF_PLATFORM_FILE});
        const process_result by_default = inffile(command);
        const process_result named = inffile(with_file);
        // Equal outputs also mean equal file names: the warnings of lint show the path, so it must
        // print the platform file's path even when none was given.
        EXPECT_EQ(by_default.status, named.status) << shown(command);
        EXPECT_EQ(by_default.out, named.out) << shown(command);
        EXPECT_EQ(by_default.err, named.err) << shown(command);
    }
    // Two runs that failed alike would also agree, so one answer is compared with the value
    // itself.
    EXPECT_EQ(inffile({"get", "-s", "board", "name"}).out, "MC-2400\n");
}

// has-section reads the platform file with the library's own section check,
// and any other file with the same header rule: the two must agree.
TEST_F(ToolOnPlatformFile, HasSectionAgreesWithTheLibrarysCheck)
{
    put(section_headers);
    for (const auto& [section, status] : section_answers) {
        // Starts at a value that is neither yes nor no, so an answer the library did not write
        // cannot be taken for "found".
        int32_t found = -1;
        ASSERT_EQ(check_section_in_inf_file(section.c_str(), &found), 0);
        // The library reports 1 for found, while an exit status of 0 means found, so the answer is
        // turned round before it is compared with the table.
        EXPECT_EQ(found == 1 ? 0 : 1, status) << "[" << section << "]";
        // Without -f and with it, on the same file: the table's status must come out of both, so a
        // change to the header rule in one place alone shows up here.
        EXPECT_EQ(inffile({"has-section", section}).status, status) << "[" << section << "]";
        EXPECT_EQ(inffile({"has-section", "-f", INF_PLATFORM_FILE, section}).status, status) << "[" << section << "]";
    }
}

TEST_F(ToolOnPlatformFile, SaysWhenThereIsNoPlatformFile)
{
    // This test puts no file in place and relies on the fixture to start without one. The message
    // names the platform file though no case mentions it, so that someone who forgot -f can see
    // which file was tried.
    const std::string reason = cannot_open(INF_PLATFORM_FILE);
    expect_runs({
        {{"get", "name"}, 2, "", reason},
        {{"get-int", "-s", "ports", "count"}, 2, "", reason},
        {{"has-section", "board"}, 2, "", reason},
        {{"dump"}, 2, "", reason},
        {{"lint"}, 2, "", reason},
    });
}

}  // namespace
