// One call stays within INF_STACK_MAX bytes of stack, as the header
// promises: callers on the board run on threads with small stacks.
#include <gtest/gtest.h>

#include <inffile.h>

#include <functional>
#include <string>
#include <vector>

#include "support/bootflash.h"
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

// Each call marks where its caller stands right before the lookup: the
// bound is on the stack below the caller's stack pointer.
using inffile_test::stack_mark;
using measured_calls = std::vector<std::pair<const char*, std::function<void(stack_mark&)>>>;

void expect_within_bound(const measured_calls& calls)
{
    for (const auto& [what, call] : calls) {
        stack_mark unmeasured;
        call(unmeasured);  // binds the call's symbols before its stack is measured
        const std::size_t used = inffile_test::stack_used_by(call);
        ASSERT_GT(used, 0U) << what << ": no thread, or no mark";
        EXPECT_LE(used, std::size_t{INF_STACK_MAX}) << what;
        testing::Test::RecordProperty(what, static_cast<int>(used));
    }
}

// GCC says so with a macro, clang with __has_feature.
#if defined(__has_feature)
#define INFFILE_TEST_CLANG_SANITIZER (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#else
#define INFFILE_TEST_CLANG_SANITIZER 0
#endif

bool instrumented_frames()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || INFFILE_TEST_CLANG_SANITIZER
    return true;
#else
    return false;
#endif
}

TEST(Stack, EveryCallStaysWithinTheBoundTheHeaderStates)
{
    if (instrumented_frames()) {
        GTEST_SKIP() << "a sanitizer's instrumentation grows every frame";
    }
    inffile_test::scratch_dir dir;
    const std::string path = dir.write("large.inf", large_file());
    const char* file = path.c_str();
    char dst[INF_LINE_SIZE];
    int32_t value = 0;
    expect_within_bound({
        {"a key in the first section", [&](stack_mark& mark) { mark(); get_string_from_inf_file(file, "s0", "k", dst, sizeof dst); }},
        {"a key in the last section", [&](stack_mark& mark) { mark(); get_string_from_inf_file(file, "last", "k", dst, sizeof dst); }},
        {"an absent section", [&](stack_mark& mark) { mark(); get_string_from_inf_file(file, "none", "k", dst, sizeof dst); }},
        {"the whole file", [&](stack_mark& mark) { mark(); get_string_from_inf_file(file, nullptr, "k", dst, sizeof dst); }},
        {"an integer", [&](stack_mark& mark) { mark(); get_integer_from_inf_file(file, "last", "k"); }},
        {"an integer with a status", [&](stack_mark& mark) { mark(); get_integer_from_inf_file_v2(file, nullptr, "long", &value); }},
    });
}

// The platform file's functions, on a platform file that is there: without
// one they would measure a failed open, not a lookup.
using StackOnPlatformFile = inffile_test::bootflash_test;

TEST_F(StackOnPlatformFile, EveryCallStaysWithinTheBoundTheHeaderStates)
{
    if (instrumented_frames()) {
        GTEST_SKIP() << "a sanitizer's instrumentation grows every frame";
    }
    put(large_file());
    char dst[INF_LINE_SIZE];
    const char* string = nullptr;
    int32_t integer = 0;
    int32_t status = -1;
    int32_t value = 0;
    int32_t checked = -1;
    int32_t found = 0;
    expect_within_bound({
        {"a string", [&](stack_mark& mark) { mark(); string = get_string_from_platform_inf("last", "k", dst, sizeof dst); }},
        {"an integer", [&](stack_mark& mark) { mark(); integer = get_integer_from_platform_inf("last", "k"); }},
        {"an integer with a status", [&](stack_mark& mark) { mark(); status = get_integer_from_platform_inf_v2(nullptr, "long", &value); }},
        {"a section", [&](stack_mark& mark) { mark(); checked = check_section_in_inf_file("last", &found); }},
    });
    // Each call found what it looked for, so it scanned the file.
    EXPECT_EQ(string, dst);
    EXPECT_EQ(integer, 9);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(found, 1);
}

}  // namespace
