// One call stays within INF_STACK_MAX bytes of stack, as the header
// promises: callers on the board run on threads with small stacks.
#include <gtest/gtest.h>

#include <inffile.h>

#include <functional>
#include <string>
#include <vector>

#include "support/scratch_files.h"
#include "support/stack_use.h"

namespace {

// Many windows' worth of sections, with long lines, indented lines and
// brackets in values, so every reading path runs and every buffer fills.
std::string large_file()
{
    std::string content = "# " + std::string(300, 'c') + "\nx = 0\n";
    for (int section = 0; section < 400; ++section) {
        content += "[s" + std::to_string(section) + "]\n";
        content += "k = " + std::to_string(section) + "\n";
        content += "  indented = [a] [b]\n";
        content += "long = " + std::string(static_cast<std::size_t>(200 + section % 120), 'v') + "\n";
    }
    return content + "[last]\nk = 9\n";
}

TEST(Stack, EveryCallStaysWithinTheBoundTheHeaderStates)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's instrumentation grows every frame";
#endif
    inffile_test::scratch_dir dir;
    const std::string path = dir.write("large.inf", large_file());
    const char* file = path.c_str();
    char dst[INF_LINE_SIZE];
    int32_t value = 0;
    int32_t found = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"a key in the first section", [&] { get_string_from_inf_file(file, "s0", "k", dst, sizeof dst); }},
        {"a key in the last section", [&] { get_string_from_inf_file(file, "last", "k", dst, sizeof dst); }},
        {"an absent section", [&] { get_string_from_inf_file(file, "none", "k", dst, sizeof dst); }},
        {"the whole file", [&] { get_string_from_inf_file(file, nullptr, "k", dst, sizeof dst); }},
        {"an integer", [&] { get_integer_from_inf_file(file, "last", "k"); }},
        {"an integer with a status", [&] { get_integer_from_inf_file_v2(file, nullptr, "long", &value); }},
        {"the platform file", [&] { get_integer_from_platform_inf_v2("board", "ports", &value); }},
        {"a section of the platform file", [&] { check_section_in_inf_file("board", &found); }},
    };
    for (const auto& [what, call] : calls) {
        call();  // binds the call's symbols before its stack is measured
        const std::size_t used = inffile_test::stack_used_by(call);
        ASSERT_GT(used, 0U) << what << ": no thread";
        EXPECT_LE(used, std::size_t{INF_STACK_MAX}) << what;
        RecordProperty(what, static_cast<int>(used));
    }
}

}  // namespace
