// set and unset, run as processes the way a start-up script runs them:
// where a line goes, what is refused and why, and that no failure, crash
// or race leaves the file anything but its old content or its new one.
#include <gtest/gtest.h>

#include <inffile.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/bootflash.h"
#include "support/library_value.h"
#include "support/run_process.h"
#include "support/scratch_files.h"
#include "support/tool_runner.h"

namespace {

using namespace std::string_literals;
using inffile_test::process_result;
using inffile_test::read_file;
using inffile_test::scratch_dir;
using inffile_test::shown;

process_result run_tool(const std::string& program, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& before = {})
{
    std::vector<std::string> command = before;
    for (const std::string& word : inffile_test::tool_command(program)) {
        command.push_back(word);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return inffile_test::run_process(command);
}

process_result inffile(const std::vector<std::string>& arguments)
{
    return run_tool(INFFILE_TOOL, arguments);
}

// The names in folder but "." and "..".  With readdir64: in the board's
// 32-bit build, readdir fails on a file system whose folder offsets need
// 64 bits.
std::set<std::string> names_in(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent64* entry = ::readdir64(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

// The arguments of an edit: set with a value, unset without.
std::vector<std::string> edit(const std::string& path, const std::optional<std::string>& section,
                              const std::string& key, const std::optional<std::string>& value)
{
    std::vector<std::string> arguments = {value ? "set" : "unset", "-f", path};
    if (section) {
        arguments.insert(arguments.end(), {"-s", *section});
    }
    arguments.insert(arguments.end(), {"--", key});
    if (value) {
        arguments.push_back(*value);
    }
    return arguments;
}

struct placement_case {
    const char* what;
    std::string before;
    std::optional<std::string> section;
    std::string key;
    std::optional<std::string> value;  // none: unset
    std::string after;
    std::optional<std::string> found;  // what the lookup returns afterwards
};

// Each case as a file of its own: set or unset, the bytes of the new file,
// and the lookup's answer through the library.
TEST(ToolEdit, PutsEachLineWhereTheLookupFindsIt)
{
    const std::string crlf = "[net]\r\nport = 80\r\n\r\n[fan]\r\n";
    const std::string long_comment = "[a]\nk = 1 # " + std::string(300, 'c') + "\n";
    const std::vector<placement_case> cases = {
        // The line the lookup returns is rewritten, its key, spacing and comment kept.
        {"existing line", "[net]\nport   =  80   # the default\nmtu = 1500\n", "net", "port", "8080",
         "[net]\nport   =  8080   # the default\nmtu = 1500\n", "8080"},
        {"the last of two", "[net]\nport = 1\nport = 2\n", "net", "port", "3", "[net]\nport = 1\nport = 3\n", "3\n"},
        {"comment glued to the value", "[a]\nk = v#c\n", "a", "k", "w", "[a]\nk = w#c\n", "w"},
        {"empty value", "[a]\nk =\n", "a", "k", "x", "[a]\nk =x\n", "x\n"},
        {"to the empty value", "[a]\nk = v\n", "a", "k", "", "[a]\nk = \n", "\n"},
        {"a tab after \"=\" is the value's", "[a]\nk =\tv\n", "a", "k", "w", "[a]\nk =w\n", "w\n"},
        {"a long line's whole value", "[a]\nk = " + std::string(300, 'v') + "\n", "a", "k", "w", "[a]\nk = w\n",
         "w\n"},
        {"a zero byte ends the value", "[a]\nk = v\0tail\n"s, "a", "k", "w", "[a]\nk = w\0tail\n"s, "w"},
        // A new line: after the block's last key line, its blank lines and comments staying below.
        {"new key in a block", "[net]\nport = 80\n\n# end of net\n[fan]\n", "net", "mtu", "9000",
         "[net]\nport = 80\nmtu = 9000\n\n# end of net\n[fan]\n", "9000\n"},
        {"right after a header without keys", "[net]\n# none yet\n[fan]\n", "net", "mtu", "1",
         "[net]\nmtu = 1\n# none yet\n[fan]\n", "1\n"},
        {"in the first block, not the second", "[a]\nx = 1\n[b]\n[a]\nk = 2\n", "a", "k", "3",
         "[a]\nx = 1\nk = 3\n[b]\n[a]\nk = 2\n", "3\n"},
        {"a header of a longer name is the section's too", "[a]b]\nx = 1\n", "a", "k", "2",
         "[a]b]\nx = 1\nk = 2\n", "2\n"},
        {"a section without a header", "[a]\nx = 1\n", "b", "k", "2", "[a]\nx = 1\n[b]\nk = 2\n", "2\n"},
        {"a header without ']' is no header of it", "[a\nx = 1\n", "a", "k", "2", "[a\nx = 1\n[a]\nk = 2\n",
         "2\n"},
        {"without a section: before the first header", "# top\n[a]\nk = 1\n", std::nullopt, "j", "2",
         "# top\nj = 2\n[a]\nk = 1\n", "2\n"},
        {"without a section: the last line for the key", "k = 0\n[a]\nk = 1\n", std::nullopt, "k", "2",
         "k = 0\n[a]\nk = 2\n", "2\n"},
        {"without a section, no header: at the end", "x = 1\n", std::nullopt, "k", "2", "x = 1\nk = 2\n", "2\n"},
        {"an empty file", "", "a", "k", "1", "[a]\nk = 1\n", "1\n"},
        // Line terminators stay: CRLF for new lines too, a missing final newline still missing.
        {"CRLF", crlf, "net", "mtu", "1", "[net]\r\nport = 80\r\nmtu = 1\r\n\r\n[fan]\r\n", "1\r\n"},
        {"CRLF, a new section", crlf, "pump", "on", "1", crlf + "[pump]\r\non = 1\r\n", "1\r\n"},
        {"no final newline, a value last", "[a]\nx = 1", "a", "k", "2", "[a]\nk = 2\nx = 1", "2\n"},
        {"no final newline, a header last", "x = 1\n[a]", "a", "k", "2", "x = 1\n[a]\nk = 2", "2"},
        {"no final newline, a comment last", "[a]\nx = 1\n# end", "b", "k", "2", "[a]\nx = 1\n# end\n[b]\nk = 2",
         "2"},
        {"no final newline, rewritten", "[a]\nk = 1", "a", "k", "2", "[a]\nk = 2", "2"},
        {"a long comment stays", long_comment, "a", "k", "2", "[a]\nk = 2 # " + std::string(300, 'c') + "\n",
         "2"},
        // unset removes every line the lookup could return.
        {"unset both lines of a block", "[a]\nk = 1\nx = 0\nk = 2\n[b]\nk = 3\n", "a", "k", std::nullopt,
         "[a]\nx = 0\n[b]\nk = 3\n", std::nullopt},
        {"unset without a section: everywhere", "k = 0\n[a]\nk = 1\n[b]\nk = 2\n[a]\nk = 3", std::nullopt, "k",
         std::nullopt, "[a]\n[b]\n[a]\n", std::nullopt},
        {"unset a last line without newline", "[a]\nx = 1\nk = 2", "a", "k", std::nullopt, "[a]\nx = 1\n",
         std::nullopt},
    };
    const scratch_dir scratch;
    for (const placement_case& c : cases) {
        const std::string path = scratch.write("edit.inf", c.before);
        const std::vector<std::string> arguments = edit(path, c.section, c.key, c.value);
        const process_result result = inffile(arguments);
        EXPECT_EQ(result.status, 0) << c.what << ": " << shown(arguments);
        EXPECT_EQ(result.out + result.err, "") << c.what;
        EXPECT_EQ(read_file(path), c.after) << c.what;
        EXPECT_EQ(inffile_test::library_value(path, c.section, c.key), c.found) << c.what;
    }
}

// What a file that is not there, a value set already and nothing to remove
// do: the first is created, the others are not written at all.
TEST(ToolEdit, CreatesAMissingFileAndWritesNothingWhenNothingChanges)
{
    const scratch_dir scratch;
    const std::string path = scratch.path() + "/new.inf";
    const process_result created = run_tool(INFFILE_TOOL, {"set", "-f", path, "-s", "net", "port", "80"},
                                            {"sh", "-c", "umask 027 && exec \"$@\"", "sh"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(read_file(path), "[net]\nport = 80\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the mode a new file gets under umask 027";

    const std::vector<std::vector<std::string>> idle = {
        {"set", "-f", path, "-s", "net", "port", "80"}, {"unset", "-f", path, "-s", "net", "absent"},
        {"unset", "-f", path, "-s", "absent", "port"}, {"unset", "-f", scratch.path() + "/none.inf", "k"}};
    const std::vector<int> statuses = {0, 1, 1, 1};
    for (std::size_t index = 0; index < idle.size(); ++index) {
        const process_result result = inffile(idle[index]);
        EXPECT_EQ(result.status, statuses[index]) << shown(idle[index]);
        EXPECT_EQ(result.out + result.err, "") << shown(idle[index]);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, info.st_ino) << shown(idle[index]) << " wrote the file";
    }
    EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"new.inf"});
}

struct refusal_case {
    std::vector<std::string> arguments;  // after "-f FILE"
    std::string reason;
};

// Every name and value no line holds so that it reads back: exit 2, the
// rule in the message, and the file as it was.
TEST(ToolEdit, RefusesWhatCannotReadBack)
{
    const std::string before = "[net]\nport = 80\nlast = 1";
    const std::vector<refusal_case> cases = {
        {{"set", "-s", "net", "url", "http://host/#top"},
         "the value holds \"#\", which starts a comment that runs to the end of the line: a lookup would return "
         "only \"http://host/\""},
        {{"set", "-s", "net", "k", "a\nb"}, "the value holds a newline, which ends a line: the rest would be a line of its own"},
        {{"set", "-s", "net", "k", " 1"},
         "the value begins with a space: the spaces after \"=\" are skipped, so a lookup would return \"1\""},
        {{"set", "-s", "net", "k", "1 "},
         "the value ends with a space: the spaces that end a line's text are dropped before a comment and on a "
         "last line without a newline, so it would read back without them there"},
        {{"set", "-s", "net", "", "1"},
         "the key is empty: its line would begin with \"=\", a line that lint warns of and that other INI readers "
         "skip"},
        {{"unset", "-s", "net", "a#b"},
         "the key holds \"#\", which starts a comment that runs to the end of the line: no lookup would find the "
         "line"},
        {{"set", "-s", "net", "a\nb", "1"}, "the key holds a newline, which ends a line: the rest would be a line of its own"},
        {{"set", "-s", "net", "[k", "1"},
         "the key begins with \"[\": any line whose text begins with \"[\" is a header, never a key line"},
        {{"set", "-s", "net", "a=b", "1"},
         "the key holds \"=\": a key line's key ends at its first \"=\", so the line would also be one for \"a\""},
        {{"set", "-s", "net", "--", " k", "1"},
         "the key begins with a space: the spaces before a line's text are skipped, so the line would be one for "
         "\"k\""},
        {{"set", "-s", "net", "k  ", "1"},
         "the key ends with a space: the spaces between a key and \"=\" are skipped, so the line would be one for "
         "\"k\""},
        {{"set", "-s", std::string(INF_SECTION_MAX + 1, 's'), "k", "1"},
         "the section name is 126 bytes long: no lookup finds a section whose name is longer than 125 bytes, as "
         "its header would not fit the 128-byte buffer a lookup compares it in"},
        {{"set", "-s", "a#b", "k", "1"},
         "the section name holds \"#\", which starts a comment that runs to the end of the line: its header would "
         "open no section"},
        {{"set", "-s", "a\nb", "k", "1"},
         "the section name holds a newline, which ends a line: the rest would be a line of its own"},
        {{"set", "-s", "a]b", "k", "1"},
         "the section name holds \"]\": a header belongs to every section whose name and \"]\" begin it, so "
         "[a]b] would be a header of [a] as well"},
        {{"set", "-s", " net", "k", "1"},
         "the section name begins with a space: the blanks inside a header's brackets are part of the name, so "
         "[ net] would not be a header of the section anyone reading it sees (lint warns of it)"},
        {{"set", "-s", "net", "k", std::string(251, 'v')},
         "the line for \"k\" would be 256 bytes long: a line holds at most 255 bytes, its newline counted, and the "
         "rest of a longer one is skipped"},
        {{"set", "-s", "net", "port", std::string(250, 'v')},
         "the line for \"port\" would be 258 bytes long: a line holds at most 255 bytes, its newline counted, and "
         "the rest of a longer one is skipped"},
        // The file ends in a value without a newline: a new section after
        // it would give that value one, which the reading back catches.
        {{"set", "-s", "fan", "k", "1"},
         "read back, the new content is wrong: the lookup of \"last\" would return \"1\\n\" instead of \"1\""},
        // One pair of several refused refuses them all, even where the
        // pairs before it were fine, and the message names it.
        {{"set", "-s", "net", "a", "1", "url", "http://h/#x", "b", "2"},
         "\"url\" \"http://h/#x\": the value holds \"#\", which starts a comment that runs to the end of the line: a "
         "lookup would return only \"http://h/\""},
        {{"set", "-s", "net", "a", "1", "[k", "2"},
         "\"[k\" \"2\": the key begins with \"[\": any line whose text begins with \"[\" is a header, never a key "
         "line"},
        {{"set", "-s", "net", "a", "1", ";k", "2"},
         "\";k\" \"2\": lint would warn of line 4 as the edit writes it: \";\" starts no comment here, only \"#\" "
         "does: this is a key line for \";k\""},
        {{"set", "-s", "fan", "a", "1", "b", "2"},
         "\"a\" \"1\": read back, the new content is wrong: the lookup of \"last\" would return \"1\\n\" instead of "
         "\"1\""},
        {{"unset", "-s", "net", "port", "a#b"},
         "\"a#b\": the key holds \"#\", which starts a comment that runs to the end of the line: no lookup would "
         "find the line"},
    };
    const scratch_dir scratch;
    const std::string path = scratch.write("refused.inf", before);
    for (const refusal_case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin() + 1, {"-f", path});
        std::string reason = c.reason;
        if (reason.find("read back, ") != std::string::npos) {
            reason += "; '" + path + "' is unchanged";
        }
        for (const bool dry_run : {false, true}) {
            std::vector<std::string> run = arguments;
            if (dry_run) {
                run.insert(run.begin() + 1, "--dry-run");
            }
            const process_result result = inffile(run);
            EXPECT_EQ(result.status, 2) << shown(run);
            EXPECT_EQ(result.out, "") << shown(run);
            EXPECT_EQ(result.err, "inffile: refused: " + reason + "\n") << shown(run);
            EXPECT_EQ(read_file(path), before) << shown(run);
        }
    }
    EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"refused.inf"});
    // 254 bytes and a newline are a whole line.
    EXPECT_EQ(inffile({"set", "-f", path, "-s", "net", "k", std::string(250, 'v')}).status, 0);
    EXPECT_EQ(inffile_test::library_value(path, "net"s, "k"), std::string(250, 'v') + "\n");

    const std::string other = scratch.path() + "/other.inf";
    const std::string linked = scratch.write("linked.inf", before);
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    const process_result result = inffile({"set", "-f", linked, "-s", "net", "port", "1"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "inffile: refused: '" + linked +
                              "' has 2 hard links: the edit writes a new file in its place, so the other names would "
                              "keep the old content\n");
    EXPECT_EQ(read_file(linked), before);

    const std::vector<std::pair<std::vector<std::string>, std::string>> usage = {
        {{"set", "-f", path, "k"}, "missing VALUE"},
        {{"set", "-f", path}, "missing KEY"},
        {{"set", "-f", path, "k", "v", "w"}, "missing VALUE"},
        {{"unset", "-f", path}, "missing KEY"},
        {{"set", "-f", "-", "k", "v"}, "standard input cannot be edited: name a file with -f"},
        {{"set", "-f", path, "k", "1", "j", "2", "k", "3"}, "key 'k' given more than once"},
        {{"unset", "-f", path, "k", "j", "k"}, "key 'k' given more than once"},
        {{"unset", "-f", path, "--whole-section"}, "--whole-section needs -s SECTION"},
        {{"unset", "-f", path, "-s", "net", "--whole-section", "port"},
         "--whole-section takes no KEY: extra operand 'port'"},
        {{"set", "-f", path, "--whole-section", "k", "v"}, "unrecognized option '--whole-section'"},
        {{"set", "-f", path, "-w", "soon", "k", "v"},
         "invalid -w SECONDS 'soon': a number of seconds, such as 5 or 0.5, is wanted"},
        {{"unset", "-f", path, "-w", "-1", "k"},
         "invalid -w SECONDS '-1': a number of seconds, such as 5 or 0.5, is wanted"},
        {{"unset", "-f", path, "--wait=1.2.3", "k"},
         "invalid -w SECONDS '1.2.3': a number of seconds, such as 5 or 0.5, is wanted"},
        {{"unset", "-f", path, "--wait=", "k"},
         "invalid -w SECONDS '': a number of seconds, such as 5 or 0.5, is wanted"},
    };
    for (const auto& [arguments, message] : usage) {
        const process_result wrong = inffile(arguments);
        EXPECT_EQ(wrong.status, 2) << shown(arguments);
        EXPECT_EQ(wrong.err, "inffile: " + message + "\nTry 'inffile " + arguments[0] + " --help' for more information.\n")
            << shown(arguments);
    }
}

TEST(ToolEdit, DryRunPrintsTheChangedLinesAndWritesNothing)
{
    const scratch_dir scratch;
    const std::string before = "[net]\nport = 80\nport = 81\n[fan]\nzones = 2";
    const std::string path = scratch.write("dry.inf", before);
    const std::vector<std::tuple<std::vector<std::string>, int, std::string>> cases = {
        {{"set", "--dry-run", "-s", "net", "port", "8080"}, 0, "-3: port = 81\n+3: port = 8080\n"},
        {{"set", "--dry-run", "-s", "fan", "speed", "9"}, 0, "+5: speed = 9\n"},
        {{"set", "--dry-run", "-s", "pump", "on", "1"}, 2, ""},  // refused, as the edit would be
        {{"set", "--dry-run", "-s", "net", "port", "81"}, 0, ""},
        {{"unset", "--dry-run", "-s", "net", "port"}, 0, "-2: port = 80\n-3: port = 81\n"},
        {{"unset", "--dry-run", "zones"}, 0, "-5: zones = 2\n\\ No newline at end of file\n"},
        {{"unset", "--dry-run", "absent"}, 1, ""},
    };
    for (const auto& [arguments, status, out] : cases) {
        std::vector<std::string> with_file = arguments;
        with_file.insert(with_file.begin() + 1, {"-f", path});
        const process_result result = inffile(with_file);
        EXPECT_EQ(result.status, status) << shown(with_file);
        EXPECT_EQ(result.out, out) << shown(with_file);
        EXPECT_EQ(read_file(path), before) << shown(with_file);
    }
    EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"dry.inf"});
}

// Runs the edit arguments (its command first, then "-f FILE") with
// --dry-run, which must print dry_run and leave the file as before, then
// for real, which must say nothing and leave after.
void expect_shown_then_made(const std::vector<std::string>& arguments, const std::string& path,
                            const std::string& before, const std::string& dry_run, const std::string& after,
                            const std::string& what)
{
    std::vector<std::string> dry = arguments;
    dry.insert(dry.begin() + 1, "--dry-run");
    const process_result shown_only = inffile(dry);
    EXPECT_EQ(shown_only.status, 0) << what << ": " << shown_only.err;
    EXPECT_EQ(shown_only.out, dry_run) << what;
    EXPECT_EQ(read_file(path), before) << what;
    const process_result result = inffile(arguments);
    EXPECT_EQ(result.status, 0) << what << ": " << result.err;
    EXPECT_EQ(result.out + result.err, "") << what;
    EXPECT_EQ(read_file(path), after) << what;
}

struct several_case {
    const char* what;
    std::string before;
    std::vector<std::string> arguments;  // after "-f FILE"
    std::string dry_run;                 // what --dry-run prints
    std::string after;
    std::map<std::string, std::optional<std::string>> found;  // each key's lookup afterwards
};

// Several keys in one edit: placed one after another in the order given,
// as one set each would place them, with one dry run showing every change
// by the old file's line numbers and the new one's.
TEST(ToolEdit, EditsSeveralKeysInOneWrite)
{
    const std::vector<several_case> cases = {
        {"a rewrite and new lines in order", "[net]\nport = 80\n\n[fan]\n",
         {"set", "-s", "net", "mtu", "9000", "port", "8080", "host", "x"},
         "-2: port = 80\n+2: port = 8080\n+3: mtu = 9000\n+4: host = x\n",
         "[net]\nport = 8080\nmtu = 9000\nhost = x\n\n[fan]\n",
         {{"mtu", "9000\n"}, {"port", "8080\n"}, {"host", "x\n"}}},
        {"a new section", "[a]\nx = 1\n", {"set", "-s", "b", "k", "1", "j", "2"}, "+3: [b]\n+4: k = 1\n+5: j = 2\n",
         "[a]\nx = 1\n[b]\nk = 1\nj = 2\n", {{"k", "1\n"}, {"j", "2\n"}}},
        {"without a section", "# top\n[a]\nk = 1\n", {"set", "j", "2", "k", "3"}, "-3: k = 1\n+2: j = 2\n+4: k = 3\n",
         "# top\nj = 2\n[a]\nk = 3\n", {{"j", "2\n"}, {"k", "3\n"}}},
        {"no final newline", "[a]\nx = 1", {"set", "-s", "a", "j", "1", "k", "2", "x", "3"},
         "-2: x = 1\n\\ No newline at end of file\n+2: j = 1\n+3: k = 2\n+4: x = 3\n\\ No newline at end of file\n",
         "[a]\nj = 1\nk = 2\nx = 3", {{"j", "1\n"}, {"k", "2\n"}, {"x", "3"}}},
        {"a value there already", "[a]\nk = 1\n", {"set", "-s", "a", "k", "1", "j", "2"}, "+3: j = 2\n",
         "[a]\nk = 1\nj = 2\n", {{"k", "1\n"}, {"j", "2\n"}}},
        {"a value there already, last", "[a]\nk = 1\n", {"set", "-s", "a", "j", "2", "k", "1"}, "+3: j = 2\n",
         "[a]\nk = 1\nj = 2\n", {{"k", "1\n"}, {"j", "2\n"}}},
        {"CRLF", "[net]\r\nport = 80\r\n", {"set", "-s", "net", "a", "1", "b", "2"}, "+3: a = 1\r\n+4: b = 2\r\n",
         "[net]\r\nport = 80\r\na = 1\r\nb = 2\r\n", {{"a", "1\r\n"}, {"b", "2\r\n"}}},
        {"unset several, one of them not there", "[a]\nk = 1\nx = 0\nk = 2\nj = 3\n[b]\nk = 4\n",
         {"unset", "-s", "a", "k", "absent", "j"}, "-2: k = 1\n-4: k = 2\n-5: j = 3\n", "[a]\nx = 0\n[b]\nk = 4\n",
         {{"k", std::nullopt}, {"j", std::nullopt}, {"x", "0\n"}}},
    };
    const scratch_dir scratch;
    for (const several_case& c : cases) {
        const std::string path = scratch.write("several.inf", c.before);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin() + 1, {"-f", path});
        expect_shown_then_made(arguments, path, c.before, c.dry_run, c.after, c.what);
        const std::optional<std::string> section =
            arguments[3] == "-s" ? std::optional<std::string>(arguments[4]) : std::nullopt;
        for (const auto& [key, value] : c.found) {
            EXPECT_EQ(inffile_test::library_value(path, section, key), value) << c.what << ": " << key;
        }
    }
    EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"several.inf"});
}

struct lint_refusal_case {
    std::vector<std::string> arguments;  // after "-f FILE"
    std::string written;                 // the file as the edit would write it
    std::size_t line;                    // the line lint warns of
};

// A line that lint would warn of for its own bytes is not written: the
// edit is refused with lint's own words, which lint gives of the file
// the edit would have written.  Where a line stands is no refusal: a key
// line before the first header is where a lookup without a section finds
// a new key.
TEST(ToolEdit, WritesNoLineThatLintWarnsOf)
{
    const std::string long_comment = "c = 1 # " + std::string(240, 'x') + "\n";
    const std::string before = "[net]\nport = 80\n" + long_comment;
    const std::string net = "[net]\nport = 80\n";
    const std::vector<lint_refusal_case> cases = {
        {{"set", "-s", "net", ";k", "1"}, net + long_comment + ";k = 1\n", 4},
        // Without a section the new line goes first, before the first header.
        {{"set", "\xEF\xBB\xBFk", "1"}, "\xEF\xBB\xBFk = 1\n" + before, 1},
        {{"set", "-s", "net", "k\tx", "1"}, net + long_comment + "k\tx = 1\n", 4},
        {{"set", "-s", "net", "k\xC2\xA0", "1"}, net + long_comment + "k\xC2\xA0 = 1\n", 4},
        {{"set", "-s", "net", "k", "\tv"}, net + long_comment + "k = \tv\n", 4},
        {{"set", "-s", "net", "k", "v\t"}, net + long_comment + "k = v\t\n", 4},
        {{"set", "-s", "net", "k", "v\r"}, net + long_comment + "k = v\r\n", 4},
        {{"set", "-s", "net", "k", "v\xE3\x80\x80"}, net + long_comment + "k = v\xE3\x80\x80\n", 4},
        {{"set", "-s", "net", "k", "1 ; note"}, net + long_comment + "k = 1 ; note\n", 4},
        {{"set", "-s", "net", "port", "8\r"}, "[net]\nport = 8\r\n" + long_comment, 2},
        {{"set", "-s", "", "k", "1"}, before + "[]\nk = 1\n", 4},
        {{"set", "-s", "a\t", "k", "1"}, before + "[a\t]\nk = 1\n", 4},
        {{"set", "-s", "a\xC2\xA0", "k", "1"}, before + "[a\xC2\xA0]\nk = 1\n", 4},
        // The old comment stays, and the line grows past 255 bytes.
        {{"set", "-s", "net", "c", std::string(20, '2')}, net + "c = " + std::string(20, '2') + " # " +
                                                               std::string(240, 'x') + "\n", 3},
    };
    const scratch_dir scratch;
    const std::string path = scratch.write("lint.inf", before);
    for (const lint_refusal_case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin() + 1, {"-f", path});
        const std::string written = scratch.write("written.inf", c.written);
        const process_result linted = inffile({"lint", written});
        const std::string prefix = written + ":" + std::to_string(c.line) + ": warning: ";
        const std::size_t at = linted.out.find(prefix);
        ASSERT_NE(at, std::string::npos) << shown(arguments) << ": lint gives no warning of line " << c.line << ":\n"
                                         << linted.out;
        const std::size_t end = linted.out.find('\n', at);
        const std::string words = linted.out.substr(at + prefix.size(), end - at - prefix.size());
        const process_result result = inffile(arguments);
        EXPECT_EQ(result.status, 2) << shown(arguments);
        EXPECT_EQ(result.err, "inffile: refused: lint would warn of line " + std::to_string(c.line) +
                                  " as the edit writes it: " + words + "\n")
            << shown(arguments);
        EXPECT_EQ(read_file(path), before) << shown(arguments);
    }
    // What the old line has already, the rewritten one may keep; where a
    // new line stands is no refusal; and every line of a file with DOS line
    // ends keeps its carriage return.
    const std::vector<std::pair<std::string, std::vector<std::string>>> allowed = {
        {"[a]\nk = v#c\n", {"set", "-s", "a", "k", "w"}},
        {"[a]\nk = 1\n", {"set", "j", "2"}},
        {"[a]\r\nk = 1\r\n", {"set", "-s", "a", "k", "2", "j", "3"}},
        {long_comment, {"set", "c", "2"}},
    };
    for (const auto& [content, edit_arguments] : allowed) {
        std::vector<std::string> arguments = edit_arguments;
        arguments.insert(arguments.begin() + 1, {"-f", scratch.write("allowed.inf", content)});
        const process_result result = inffile(arguments);
        EXPECT_EQ(result.status, 0) << shown(arguments) << ": " << result.err;
    }
}

struct section_removal_case {
    const char* what;
    std::string before;
    std::string section;
    std::string after;
    std::string dry_run;
};

// unset --whole-section removes every header of the section, "[a] note"
// and "[a]b]" among them, and every line of the blocks they open: the
// section is gone, and the other lookups answer as before but for the keys
// of the removed lines.
TEST(ToolEdit, RemovesAWholeSection)
{
    const std::string several = "top = 0\n[a]\nk = 1\n# a's\n\n[b]\nk = 2\n[a] again\nk = 3\nj = 4\n[a]b]\nm = 5\n"
                                "[ab]\nn = 6\n[a\nq = 7\n[c]\nk = 8";
    const std::vector<section_removal_case> cases = {
        {"several headers", several, "a", "top = 0\n[b]\nk = 2\n[ab]\nn = 6\n[a\nq = 7\n[c]\nk = 8",
         "-2: [a]\n-3: k = 1\n-4: # a's\n-5: \n-8: [a] again\n-9: k = 3\n-10: j = 4\n-11: [a]b]\n-12: m = 5\n"},
        {"the last block, no final newline", several, "c",
         "top = 0\n[a]\nk = 1\n# a's\n\n[b]\nk = 2\n[a] again\nk = 3\nj = 4\n[a]b]\nm = 5\n[ab]\nn = 6\n[a\nq = 7\n",
         "-17: [c]\n-18: k = 8\n\\ No newline at end of file\n"},
        {"CRLF, the first line a header", "[x]\r\nk = 1\r\n[y]\r\nk = 2\r\n", "x", "[y]\r\nk = 2\r\n",
         "-1: [x]\r\n-2: k = 1\r\n"},
    };
    const std::vector<std::optional<std::string>> sections = {std::nullopt, "a", "b", "c", "ab", "a]b", "x", "y"};
    const std::vector<std::string> keys = {"top", "k", "j", "m", "n", "q"};
    const scratch_dir scratch;
    for (const section_removal_case& c : cases) {
        const std::string path = scratch.write("sections.inf", c.before);
        std::map<std::pair<std::optional<std::string>, std::string>, std::optional<std::string>> answers;
        for (const std::string& key : keys) {
            for (const std::optional<std::string>& section : sections) {
                answers[{section, key}] = inffile_test::library_value(path, section, key);
            }
        }
        expect_shown_then_made({"unset", "-f", path, "-s", c.section, "--whole-section"}, path, c.before, c.dry_run,
                               c.after, c.what);
        EXPECT_EQ(inffile({"has-section", "-f", path, c.section}).status, 1) << c.what;
        // The keys of the removed lines, whose lookups may change.
        std::set<std::string> removed_keys;
        for (const std::string line : {"k = 1", "k = 3", "j = 4", "m = 5", "k = 8"}) {
            if (c.dry_run.find(": " + line) != std::string::npos) {
                removed_keys.insert(line.substr(0, 1));
            }
        }
        for (const auto& [asked, before] : answers) {
            const auto now = inffile_test::library_value(path, asked.first, asked.second);
            const std::string context =
                std::string(c.what) + ": " + asked.second + " in " + asked.first.value_or("(none)");
            if (asked.first == c.section || (c.section == "a" && asked.first == "a]b")) {
                EXPECT_EQ(now, std::nullopt) << context;  // the section, and one whose only header went with it
            } else if (!removed_keys.contains(asked.second) || asked.first) {
                EXPECT_EQ(now, before) << context;
            }
        }
    }
    const std::string path = scratch.write("sections.inf", several);
    for (const std::string absent : {"d", "A", "[a"}) {
        const process_result result = inffile({"unset", "-f", path, "-s", absent, "--whole-section"});
        EXPECT_EQ(result.status, 1) << absent;
        EXPECT_EQ(result.out + result.err, "") << absent;
    }
    EXPECT_EQ(read_file(path), several);
}

// A symbolic link is followed: its target is edited, with its mode, and the
// link stays a link.
TEST(ToolEdit, EditsTheTargetOfALinkAndKeepsItsMode)
{
    const scratch_dir scratch;
    ASSERT_EQ(::mkdir((scratch.path() + "/real").c_str(), 0755), 0);
    const std::string target = scratch.write("real/platform.inf", "[net]\nport = 80\n");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    const std::string link = scratch.path() + "/platform.inf";
    ASSERT_EQ(::symlink("real/platform.inf", link.c_str()), 0);

    const process_result result = inffile({"set", "-f", link, "-s", "net", "port", "8080"});
    ASSERT_EQ(result.status, 0) << result.err;
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(read_file(target), "[net]\nport = 8080\n");
    EXPECT_EQ(names_in(scratch.path() + "/real"), std::set<std::string>{"platform.inf"});
    EXPECT_EQ(names_in(scratch.path()), (std::set<std::string>{"platform.inf", "real"}));

    const std::string dangling = scratch.path() + "/dangling.inf";
    ASSERT_EQ(::symlink("nowhere.inf", dangling.c_str()), 0);
    const process_result refused = inffile({"set", "-f", dangling, "k", "1"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "inffile: cannot open '" + dangling + "': No such file or directory\n");
}

// The words that run the tool as nobody (uid and gid 65534), with the
// groups that setpriv_groups gives (--clear-groups, --groups=...).  Empty
// when the test does not run as root, and so runs the tool as its own
// user; nullopt when it runs as root without setpriv, or nobody cannot
// reach the scratch folder (a TMPDIR inside a private folder), which it
// opens to nobody.
std::optional<std::vector<std::string>> as_nobody(const scratch_dir& scratch,
                                                  const std::string& setpriv_groups = "--clear-groups")
{
    if (::geteuid() != 0) {
        return std::vector<std::string>{};
    }
    if (inffile_test::run_process({"setpriv", "--version"}).status != 0) {
        return std::nullopt;
    }
    ::chmod(scratch.path().c_str(), 0755);
    // A coverage build's tool writes its counts when it exits, into the
    // build folder, where nobody may not: GCOV_PREFIX sends them to a
    // folder of the test's, so that standard error holds the tool's words
    // alone.  Other builds ignore it.
    const std::string counts = scratch.path() + "/counts";
    ::mkdir(counts.c_str(), 0777);
    ::chmod(counts.c_str(), 0777);
    std::vector<std::string> words = {"env", "GCOV_PREFIX=" + counts, "setpriv", "--reuid=65534", "--regid=65534",
                                      setpriv_groups};
    std::vector<std::string> reach = words;
    reach.insert(reach.end(), {"test", "-w", counts});
    if (inffile_test::run_process(reach).status != 0) {
        return std::nullopt;
    }
    return words;
}

// The edit fails, and --dry-run with it in the same words, for a folder
// the editor may not write, a new file in one, a file it may not write and
// a folder that is not there: exit 2, and the file and folder as they were.
// Root may write anything, so the tool runs as nobody.
TEST(ToolEdit, DryRunFailsWhereTheEditWould)
{
    const scratch_dir scratch;
    const auto runner = as_nobody(scratch);
    if (!runner) {
        GTEST_SKIP() << "root writes any folder, and nobody cannot be run here: no setpriv, or no way to the "
                        "scratch folder";
    }
    const std::string folder = scratch.path() + "/locked";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string before = "[net]\nport = 80\n";
    const std::string writable = scratch.write("locked/platform.inf", before);
    const std::string read_only = scratch.write("read-only.inf", before);
    ASSERT_EQ(::chmod(writable.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string created = folder + "/new.inf";
    const std::string nowhere = scratch.path() + "/none/new.inf";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {writable, "cannot create a new file in '" + folder + "': Permission denied; '" + writable + "' is unchanged"},
        {created, "cannot create a new file in '" + folder + "': Permission denied; '" + created + "' was not created"},
        {read_only, "cannot write '" + read_only + "': Permission denied"},
        {nowhere, "cannot open '" + nowhere + "': No such file or directory"},
    };
    for (const auto& [path, error] : cases) {
        for (const bool dry_run : {true, false}) {
            std::vector<std::string> arguments = {"set", "-f", path, "-s", "net", "port", "1"};
            if (dry_run) {
                arguments.push_back("--dry-run");
            }
            const process_result result = run_tool(INFFILE_TOOL, arguments, *runner);
            EXPECT_EQ(result.status, 2) << shown(arguments);
            EXPECT_EQ(result.out, "") << shown(arguments);
            EXPECT_EQ(result.err, "inffile: " + error + "\n") << shown(arguments);
        }
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(read_file(writable), before);
    EXPECT_EQ(read_file(read_only), before);
    EXPECT_EQ(names_in(folder), std::set<std::string>{"platform.inf"});
}

// The folder lets the editor put a new file in the old one's place, but
// the edit must not change who may read or write the file: a file whose
// mode does not let the editor write it, and one whose owner or group the
// new file cannot keep, are refused, and a group the editor is in is kept.
// Giving away a file takes root, so the tool runs as nobody, in a folder
// of nobody's.
TEST(ToolEdit, KeepsWhoMayUseTheFileOrEditsNothing)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make files of other users and groups";
    }
    struct access_case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string groups;  // nobody's, as setpriv sets them
        std::string error;   // empty: the edit is made
    };
    const std::vector<access_case> cases = {
        {"a group nobody is in", 65534, 100, 0640, "--groups=100", ""},
        {"a group nobody is not in", 65534, 100, 0640, "--clear-groups", "owner and group"},
        {"another user's file that nobody may write", 0, 0, 0666, "--clear-groups", "owner and group"},
        {"nobody's own file without write permission", 65534, 65534, 0444, "--clear-groups", "write"},
        // A write by anyone but root clears these bits: given after it.
        {"nobody's own set-user-ID and set-group-ID file", 65534, 65534, 06744, "--clear-groups", ""},
    };
    const std::string before = "[net]\nport = 80\n";
    for (const access_case& c : cases) {
        const scratch_dir scratch;
        const auto runner = as_nobody(scratch, c.groups);
        if (!runner) {
            GTEST_SKIP() << "nobody cannot be run here: no setpriv, or no way to the scratch folder";
        }
        const std::string folder = scratch.path() + "/nobody";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        const std::string path = scratch.write("nobody/platform.inf", before);
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);

        const process_result result =
            run_tool(INFFILE_TOOL, {"set", "-f", path, "-s", "net", "port", "1"}, *runner);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner) << c.what;
        EXPECT_EQ(info.st_gid, c.group) << c.what;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(names_in(folder), std::set<std::string>{"platform.inf"}) << c.what;
        if (c.error.empty()) {
            EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
            EXPECT_EQ(read_file(path), "[net]\nport = 1\n") << c.what;
            continue;
        }
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_EQ(read_file(path), before) << c.what;
        if (c.error == "write") {
            EXPECT_EQ(result.err, "inffile: cannot write '" + path + "': Permission denied\n") << c.what;
        } else {
            EXPECT_TRUE(result.err.starts_with("inffile: cannot give the old file's owner and group to '" + folder +
                                               "/.platform.inf.inffile-"))
                << c.what << ": " << result.err;
            EXPECT_TRUE(result.err.ends_with("': Operation not permitted; '" + path + "' is unchanged\n"))
                << c.what << ": " << result.err;
        }
    }
}

// The value of the extended attribute name of path; nullopt without it.
std::optional<std::string> attribute_of(const std::string& path, const char* name)
{
    std::string value(256, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (size < 0) {
        return std::nullopt;
    }
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// What the mode does not carry, an access control list or a security
// label, is kept too: the new file gets every extended attribute of the
// old one that the editor can read.  Shown with one of the user
// namespace, which any owner may set, and, as root, with a file
// capability, which a write or a change of owner would take away.
TEST(ToolEdit, KeepsTheExtendedAttributes)
{
    const scratch_dir scratch;
    const std::string path = scratch.write("platform.inf", "[net]\nport = 80\n");
    const std::string note = "written at manufacture";
    if (::setxattr(path.c_str(), "user.inffile.note", note.data(), note.size(), 0) != 0) {
        GTEST_SKIP() << "the scratch folder's file system keeps no extended attributes: " << std::strerror(errno);
    }
    // Version 2 of the capability record, little-endian: effective, and
    // CAP_NET_RAW (13) permitted.
    const std::string capability = std::string("\x01\x00\x00\x02\x00\x20\x00\x00", 8) + std::string(12, '\0');
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(::setxattr(path.c_str(), "security.capability", capability.data(), capability.size(), 0), 0)
            << std::strerror(errno);
    }
    const process_result result = inffile({"set", "-f", path, "-s", "net", "port", "1"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(path), "[net]\nport = 1\n");
    EXPECT_EQ(attribute_of(path, "user.inffile.note"), note);
    if (as_root) {
        EXPECT_EQ(attribute_of(path, "security.capability"), capability);
    }
}

// Only a regular file is replaced by a new one.  A FIFO is refused at once,
// without waiting for a writer: the timeout ends a tool that waits.
TEST(ToolEdit, RefusesWhatIsNotARegularFile)
{
    const scratch_dir scratch;
    const std::string fifo = scratch.path() + "/fifo.inf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, scratch.path(), std::string("/dev/null")}) {
        const process_result result = run_tool(INFFILE_TOOL, {"set", "-f", path, "k", "1"}, {"timeout", "60"});
        EXPECT_EQ(result.status, 2) << path;
        EXPECT_EQ(result.err, "inffile: refused: '" + path +
                                  "' is not a regular file: only a file is replaced by a new one\n");
    }
}

// Each write, flush, rename and close of the replacement failing in turn,
// the N-th of its kind for N = 1, 2, ... until none fails: before the
// rename the old file stands byte for byte; after it, only the folder's
// flush is left, and its failure is said.  Never a temporary file left.
TEST(ToolEdit, AFailingWriteCallLeavesTheOldFileWhole)
{
    const scratch_dir scratch;
    const std::string before = "# the board\r\n[net]\r\nport = 80\r\n# " + std::string(200, '-') + "\r\n";
    const std::string path = scratch.path() + "/platform.inf";
    struct edit_case {
        std::optional<std::string> old_content;  // none: the file does not exist yet
        std::vector<std::string> arguments;
        std::string left;  // what the message says of the file when a call before the rename fails
    };
    const std::vector<edit_case> edits = {
        {before, {"set", "-f", path, "-s", "net", "port", "8080"}, "is unchanged"},
        {before, {"unset", "-f", path, "-s", "net", "port"}, "is unchanged"},
        {std::nullopt, {"set", "-f", path, "-s", "net", "port", "8080"}, "was not created"},
    };
    for (const edit_case& edit : edits) {
        // What the edit writes when nothing fails.
        ::unlink(path.c_str());
        if (edit.old_content) {
            scratch.write("platform.inf", *edit.old_content);
        }
        ASSERT_EQ(inffile(edit.arguments).status, 0);
        const std::string after = read_file(path);
        for (const std::string kind : {"create", "write", "sync", "rename", "close"}) {
            for (int number = 1;; ++number) {
                ASSERT_LT(number, 100) << kind << " never stops failing";
                ::unlink(path.c_str());
                if (edit.old_content) {
                    scratch.write("platform.inf", *edit.old_content);
                }
                const std::string plan = kind + " " + std::to_string(number);
                const process_result result =
                    run_tool(INFFILE_TOOL_FAILING_WRITES, edit.arguments, {"env", "INFFILE_FAILING_WRITE_CALL=" + plan});
                const std::string context = shown(edit.arguments) + " with " + plan + " failing:\n" + result.err;
                if (result.err.find("failing_write_calls: " + plan + " failed before the rename") == 0) {
                    EXPECT_EQ(result.status, 2) << context;
                    EXPECT_NE(result.err.find("; '" + path + "' " + edit.left + "\n"), std::string::npos) << context;
                    if (edit.old_content) {
                        EXPECT_EQ(read_file(path), *edit.old_content) << context;
                        EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"platform.inf"}) << context;
                    } else {
                        EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{}) << context;
                    }
                    continue;
                }
                EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"platform.inf"}) << context;
                if (result.err.find("failing_write_calls: " + plan + " failed after the rename") == 0) {
                    EXPECT_EQ(kind, "sync") << context << "only the folder's flush comes after the rename";
                    EXPECT_EQ(result.status, 2) << context;
                    EXPECT_NE(result.err.find("the change may not survive a power cut"), std::string::npos)
                        << context;
                    EXPECT_EQ(read_file(path), after) << context;
                } else {
                    // Nothing failed: every call of this kind is done.
                    EXPECT_EQ(result.status, 0) << context;
                    EXPECT_EQ(read_file(path), after) << context;
                    EXPECT_GT(number, 1) << context << "no call of this kind was made";
                    break;
                }
            }
        }
    }
}

// Starts the tool without waiting for it; its outputs go nowhere.
pid_t start_tool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = inffile_test::tool_command();
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

int wait_for(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Killed at any moment, an edit leaves the old content or the new one:
// never a missing, empty or partial file.  A temporary file may be left by
// a kill between its creation and the rename, and nothing else.
TEST(ToolEdit, AKilledEditLeavesTheOldOrTheNewFile)
{
    const scratch_dir scratch;
    const std::string first = "[net]\nport = 1\n" + std::string(20000, '#') + "\n";
    const std::string second = "[net]\nport = 2\n" + std::string(20000, '#') + "\n";
    const std::string path = scratch.write("platform.inf", first);

    // How long one edit takes here, so the kills fall all over it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(inffile({"set", "-f", path, "-s", "net", "port", "2"}).status, 0);
    ASSERT_EQ(read_file(path), second);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 random(12);
    std::uniform_int_distribution<long> delay(0, took.count());
    int killed = 0;
    for (int round = 0; round < 30; ++round) {
        const bool was_first = read_file(path) == first;
        const pid_t child = start_tool({"set", "-f", path, "-s", "net", "port", was_first ? "2" : "1"});
        ASSERT_GT(child, 0);
        const long wait = delay(random);
        const timespec pause{wait / 1000000, (wait % 1000000) * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        killed += wait_for(child) == 128 + SIGKILL ? 1 : 0;
        const std::string now = read_file(path);
        EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
        for (const std::string& name : names_in(scratch.path())) {
            EXPECT_TRUE(name == "platform.inf" || name.starts_with(".platform.inf.inffile-")) << name;
            if (name != "platform.inf") {
                ::unlink((scratch.path() + "/" + name).c_str());
            }
        }
    }
    EXPECT_GT(killed, 0) << "every edit ended before its kill";
}

// Whether happened() turns true within a minute, asked every 10 ms: how
// long a test waits for the editor it started to reach a given call.
template <class Happened>
bool within_a_minute(Happened happened)
{
    for (int wait = 0; wait < 6000; ++wait) {
        if (happened()) {
            return true;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return happened();
}

// The inode of the file at path, as /proc/locks shows it; 0 when none.
ino_t inode_of(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Whether some process waits for a flock() of the file whose inode is
// given: /proc/locks shows a waiter's line with "->", and the inode after
// the device's numbers.
bool lock_awaited(ino_t inode)
{
    const std::string locks = read_file("/proc/locks");
    const std::string inode_field = ":" + std::to_string(inode) + " ";
    std::size_t start = 0;
    while (start < locks.size()) {
        std::size_t end = locks.find('\n', start);
        if (end == std::string::npos) {
            end = locks.size();
        }
        const std::string_view line(locks.data() + start, end - start);
        if (line.find("-> FLOCK") != std::string_view::npos && line.find(inode_field) != std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The name an editor waits on is made a symbolic link to another file
// while it waits for the lock: the editor follows the name as it is now,
// edits the link's target, and leaves the link a link.  Had it taken the
// file it first found under the name, or the link's target read under the
// old file's name, the link would be replaced by a file.
TEST(ToolEdit, FollowsTheNameAsItIsOnceTheLockIsHeld)
{
    if (::access("/proc/locks", R_OK) != 0) {
        GTEST_SKIP() << "no /proc/locks shows when the editor waits for the lock";
    }
    const scratch_dir scratch;
    const std::string path = scratch.write("platform.inf", "[net]\nport = 80\n");
    const std::string other = scratch.write("other.inf", "[net]\nport = 81\n");
    const ino_t inode = inode_of(path);
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const pid_t child = start_tool({"set", "-f", path, "-s", "net", "port", "1"});
    ASSERT_GT(child, 0);
    const bool waited = within_a_minute([&] { return lock_awaited(inode); });
    const std::string link = scratch.path() + "/link";
    ASSERT_EQ(::symlink("other.inf", link.c_str()), 0);
    ASSERT_EQ(::rename(link.c_str(), path.c_str()), 0);
    ::close(held);
    ASSERT_TRUE(waited) << "the editor never waited for the lock";
    EXPECT_EQ(wait_for(child), 0);

    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_file(other), "[net]\nport = 1\n");
    EXPECT_EQ(names_in(scratch.path()), (std::set<std::string>{"other.inf", "platform.inf"}));
}

// A file that another process holds a write lease on, as a file server
// does, is opened once the lease is given up: the editor waits for it, as
// for the lock, rather than fail, and with -w only so long.
TEST(ToolEdit, WaitsForALeaseToBeGivenUp)
{
    const scratch_dir scratch;
    const std::string path = scratch.write("platform.inf", "[net]\nport = 80\n");
    const int held = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lease's holder is told of the editor's open by SIGIO, which would
    // end the test.  It stays ignored to the end of this test's process:
    // valgrind hands a signal on late, after the lease is given up.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGIO, &ignore, nullptr), 0);
    if (::fcntl(held, F_SETLEASE, F_WRLCK) != 0) {
        const int error = errno;
        ::close(held);
        GTEST_SKIP() << "no lease can be taken here: " << std::strerror(error);
    }
    // Within -w only.
    const process_result bounded = inffile({"set", "-f", path, "-w", "0.3", "-s", "net", "port", "2"});
    EXPECT_EQ(bounded.status, 2);
    EXPECT_EQ(bounded.err, "inffile: cannot open '" + path + "': another process holds a lease on it, not given up "
                           "within 0.3 seconds; '" + path + "' is unchanged\n");
    const pid_t child = start_tool({"set", "-f", path, "-s", "net", "port", "1"});
    // While the editor's open breaks the lease, the lease shows the type it
    // is to become.
    const bool breaking = within_a_minute([&] { return ::fcntl(held, F_GETLEASE) != F_WRLCK; });
    ::fcntl(held, F_SETLEASE, F_UNLCK);
    ::close(held);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(breaking) << "the editor never opened the file";
    EXPECT_EQ(wait_for(child), 0);
    EXPECT_EQ(read_file(path), "[net]\nport = 1\n");
}

// Whether process pid holds a descriptor of the file at path: the editor
// has opened it, and goes for its lock next.
bool holds_open(pid_t pid, const std::string& path)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    const ino_t inode = inode_of(path);
    for (const std::string& name : names_in(folder)) {
        struct stat info {};
        if (::stat((folder + "/" + name).c_str(), &info) == 0 && info.st_ino == inode) {
            return true;
        }
    }
    return false;
}

// An editor stopped while it holds the lock, as the test holds it here,
// keeps the next one waiting only as long as -w says: then it fails with
// exit 2, saying so, and writes nothing.  A lock given up within the wait
// is taken.
TEST(ToolEdit, WaitsForTheLockOnlyAsLongAsAsked)
{
    const scratch_dir scratch;
    const std::string before = "[net]\nport = 80\n";
    const std::string path = scratch.write("platform.inf", before);
    const int held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"set", "-f", path, "-w", "0.5", "-s", "net", "port", "1"}, "0.5"},
        {{"set", "--dry-run", "-f", path, "--wait=0", "-s", "net", "port", "1"}, "0"},
        {{"unset", "-f", path, "-w", "1", "-s", "net", "--whole-section"}, "1"},
    };
    for (const auto& [arguments, seconds] : cases) {
        const auto started = std::chrono::steady_clock::now();
        const process_result result = inffile(arguments);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(result.status, 2) << shown(arguments);
        EXPECT_EQ(result.out, "") << shown(arguments);
        EXPECT_EQ(result.err, "inffile: cannot lock '" + path + "': it is locked by another editor, not given up "
                              "within " + seconds + " seconds; '" + path + "' is unchanged\n")
            << shown(arguments);
        EXPECT_GE(took, std::chrono::milliseconds(static_cast<long>(std::stod(seconds) * 1000))) << shown(arguments);
        EXPECT_EQ(read_file(path), before) << shown(arguments);
    }
    const pid_t child = start_tool({"set", "-f", path, "-w", "120", "-s", "net", "port", "1"});
    ASSERT_GT(child, 0);
    const bool opened = within_a_minute([&] { return holds_open(child, path); });
    const timespec pause{0, 200 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
    ::close(held);
    EXPECT_TRUE(opened) << "the editor never opened the file";
    EXPECT_EQ(wait_for(child), 0);
    EXPECT_EQ(read_file(path), "[net]\nport = 1\n");
}

// Many editors at once, each setting a key of its own, on a file that does
// not exist yet, and then on the file they made: every edit succeeds and
// every key is there afterwards.  Each waits on the lock of the one before,
// and finds a new file under the name when that one is done.  The race to
// create the file is run again on a new file, since one that the name
// gains while an editor looks it up is the rarer case.
TEST(ToolEdit, ConcurrentEditsLoseNothing)
{
    const scratch_dir scratch;
    const std::string path = scratch.path() + "/platform.inf";
    constexpr int editors = 12;
    for (int round = 0; round < 6; ++round) {
        if (round % 2 == 0) {
            ::unlink(path.c_str());
        }
        std::vector<pid_t> children;
        for (int editor = 0; editor < editors; ++editor) {
            const std::string key = "key" + std::to_string(editor);
            const std::string value = std::to_string(round * 100 + editor);
            children.push_back(start_tool({"set", "-f", path, "-s", editor % 2 == 0 ? "even" : "odd", key, value}));
        }
        for (const pid_t child : children) {
            ASSERT_GT(child, 0);
            EXPECT_EQ(wait_for(child), 0) << "round " << round;
        }
        for (int editor = 0; editor < editors; ++editor) {
            const std::string section = editor % 2 == 0 ? "even" : "odd";
            EXPECT_EQ(inffile_test::library_value(path, section, "key" + std::to_string(editor)),
                      std::to_string(round * 100 + editor) + "\n")
                << "round " << round << ":\n"
                << read_file(path);
        }
    }
    EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"platform.inf"});
}

// Random files, each edited once at random: afterwards the edited lookup
// returns the value (or nothing after unset), every lookup of another key
// answers as before, and a lookup of the same key in another scope answers
// as before or with the edit's own answer.  A refused edit writes nothing.
TEST(ToolEdit, RandomEditsChangeOnlyTheirLookup)
{
    const std::vector<std::string> pieces = {
        "[a]", "[b]", "[a]x]", "[c", "  [b] note", "k1 = 1", "k1 = 2", "k2 =  v", "k3 = x # c", "k2=",
        "  k3 = y  ", "# comment", "", "   ", "k1\t= tab", "k4 = " + std::string(260, 'l'), "junk",
    };
    const std::vector<std::optional<std::string>> sections = {std::nullopt, "a", "b", "c", "a]x", "d"};
    const std::vector<std::optional<std::string>> edited_sections = {std::nullopt, "a", "b", "c", "d"};
    const std::vector<std::string> keys = {"k1", "k2", "k3", "k4", "k5"};
    const std::vector<std::string> values = {"1", "new value", "", "a\tb", "\xc3\xa9"};
    std::mt19937 random(2024);
    const auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };

    const scratch_dir scratch;
    int written = 0;
    std::map<int, int> not_written;
    const int files = inffile_test::tool_is_emulated() ? 60 : 150;
    for (int round = 0; round < files; ++round) {
        std::string content;
        const std::size_t count = pick(10);
        const std::string end = pick(3) == 0 ? "\r\n" : "\n";
        for (std::size_t line = 0; line < count; ++line) {
            content += pieces[pick(pieces.size())] + end;
        }
        if (!content.empty() && pick(3) == 0) {
            content.resize(content.size() - end.size());
        }
        const std::string path = scratch.write("random.inf", content);
        std::map<std::pair<std::optional<std::string>, std::string>, std::optional<std::string>> answers;
        for (const auto& section : sections) {
            for (const std::string& key : keys) {
                answers[{section, key}] = inffile_test::library_value(path, section, key);
            }
        }
        // Not in a]x, a name no edit takes, but in d, which no file has.
        const std::optional<std::string> section = edited_sections[pick(edited_sections.size())];
        const std::string key = keys[pick(keys.size())];
        const std::optional<std::string> value =
            pick(3) == 0 ? std::nullopt : std::optional<std::string>(values[pick(values.size())]);
        const std::vector<std::string> arguments = edit(path, section, key, value);
        const process_result result = inffile(arguments);
        const std::string context = shown(arguments) + " on:\n" + content + "\nnow:\n" + read_file(path) + "\n" + result.err;

        if (result.status != 0) {
            ++not_written[result.status];
            EXPECT_EQ(read_file(path), content) << context;
            const bool nothing_to_remove = !value && !answers[{section, key}] && result.err.empty();
            const bool refused = result.status == 2 && result.err.starts_with("inffile: refused: ");
            EXPECT_TRUE(result.status == 1 ? nothing_to_remove : refused) << context;
            continue;
        }
        ++written;
        const auto edited = inffile_test::library_value(path, section, key);
        if (value) {
            ASSERT_TRUE(edited) << context;
            EXPECT_TRUE(*edited == *value || *edited == *value + "\n" || *edited == *value + "\r\n") << context;
        } else {
            EXPECT_FALSE(edited) << context;
        }
        for (const auto& [asked, before] : answers) {
            const auto now = inffile_test::library_value(path, asked.first, asked.second);
            if (asked.second != key) {
                EXPECT_EQ(now, before) << context << "lookup of " << asked.second << " in "
                                       << asked.first.value_or("(none)");
            } else if (asked.first != section && (value || !section || asked.first)) {
                // Another scope of the same key answers as before, or as the
                // edited lookup does.  Not so the lookup without a section
                // after unset in one: it finds whichever line for the key is
                // now the last, which no lookup need have returned before.
                EXPECT_TRUE(now == before || now == edited)
                    << context << "lookup in " << asked.first.value_or("(none)");
            }
        }
    }
    // A run in which the edits were all refused, or found nothing to
    // remove, would check nothing.  Most are made.
    EXPECT_GT(written, files / 2) << not_written[1] << " found nothing to remove, " << not_written[2] << " refused";
}

// In the sandbox of run_with_bootflash.sh: /bootflash is a scratch tmpfs,
// and every other folder a read-only bind.
using ToolEditSandboxed = inffile_test::bootflash_test;

TEST_F(ToolEditSandboxed, EditsThePlatformFileByDefault)
{
    put("[board]\nname = MC-2400\n");
    ASSERT_EQ(inffile({"set", "-s", "board", "name", "MC-2500"}).status, 0);
    ASSERT_EQ(inffile({"-s", "board", "set", "revision", "4"}).status, 0);
    EXPECT_EQ(read_file(INF_PLATFORM_FILE), "[board]\nname = MC-2500\nrevision = 4\n");
    EXPECT_EQ(inffile({"unset", "-s", "board", "revision"}).status, 0);
    EXPECT_EQ(read_file(INF_PLATFORM_FILE), "[board]\nname = MC-2500\n");
    EXPECT_EQ(names_in("/bootflash"), std::set<std::string>{"platform.inf"});
}

// The fixture folder is a read-only bind in the sandbox: the edit and its
// dry run fail alike, for a file there and for a new one.
TEST_F(ToolEditSandboxed, SaysWhenTheFileSystemIsReadOnly)
{
    const std::string path = inffile_test::fixture("two_sections.inf");
    const std::string created = inffile_test::fixture("new.inf");
    const std::string before = read_file(path);
    const std::string folder = "inffile: cannot create a new file in '" + std::string(INFFILE_FIXTURE_DIR) +
                               "': Read-only file system; '";
    for (const bool dry_run : {true, false}) {
        for (const auto& [file, left] : {std::pair(path, "is unchanged"), std::pair(created, "was not created")}) {
            std::vector<std::string> arguments = {"set", "-f", file, "-s", "a", "x", "9"};
            if (dry_run) {
                arguments.push_back("--dry-run");
            }
            const process_result result = inffile(arguments);
            EXPECT_EQ(result.status, 2) << shown(arguments);
            EXPECT_EQ(result.out, "") << shown(arguments);
            EXPECT_EQ(result.err, folder + file + "' " + left + "\n") << shown(arguments);
        }
    }
    EXPECT_EQ(read_file(path), before);
    EXPECT_EQ(::access(created.c_str(), F_OK), -1);
}

}  // namespace

// An allocation that fails ends the tool with "out of memory" and exit
// status 2, and an edit writes nothing: run with a limit on its address
// space that its input's copy fits in but the layout of as many keys does
// not.  Not under an emulator, whose own memory the limit would bound, nor
// with a sanitizer, whose shadow memory it would.
TEST(ToolEdit, RunningOutOfMemoryWritesNothing)
{
#ifdef INFFILE_TOOL_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit the limit";
#endif
    if (inffile_test::tool_is_emulated()) {
        GTEST_SKIP() << "the limit would bound the emulator";
    }
    std::string before;
    for (int key = 0; key < 400000; ++key) {
        before += "k" + std::to_string(key) + " = 1\n";
    }
    const scratch_dir scratch;
    const std::string path = scratch.write("many_keys.inf", before);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"dump", "-f", path}, edit(path, std::nullopt, "k1", "2"),
          edit(path, std::nullopt, "k1", std::nullopt)}) {
        const process_result result =
            run_tool(INFFILE_TOOL, arguments, {"sh", "-c", "ulimit -v 16384 && exec \"$0\" \"$@\""});
        EXPECT_EQ(result.status, 2) << shown(arguments);
        EXPECT_EQ(result.err, "inffile: out of memory\n") << shown(arguments);
        EXPECT_EQ(read_file(path), before) << shown(arguments);
        EXPECT_EQ(names_in(scratch.path()), std::set<std::string>{"many_keys.inf"}) << shown(arguments);
    }
}
