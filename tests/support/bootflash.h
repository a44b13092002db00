// A test fixture for tests of the platform file.  They run inside the
// sandbox of run_with_bootflash.sh, whose /bootflash is a scratch tmpfs;
// anywhere else /bootflash is the host's own and is never written.
#pragma once

#include <gtest/gtest.h>

#include <inffile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace inffile_test {

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class bootflash_test : public testing::Test {
protected:
    void SetUp() override
    {
        const char* sandboxed = std::getenv("INFFILE_SANDBOX");
        if (sandboxed == nullptr || std::strcmp(sandboxed, "1") != 0) {
            GTEST_SKIP() << "no private /bootflash to put a platform file in: run through run_with_bootflash.sh";
        }
        in_sandbox_ = true;
    }

    void TearDown() override
    {
        if (in_sandbox_) {
            std::remove(INF_PLATFORM_FILE);
        }
    }

    // Makes content the platform file.
    static void put(const std::string& content)
    {
        std::ofstream out(INF_PLATFORM_FILE, std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good()) << "cannot write " << INF_PLATFORM_FILE;
    }

private:
    bool in_sandbox_ = false;
};

}  // namespace inffile_test
