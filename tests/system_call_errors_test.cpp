// The file calls over the kernel's answers.  An open or a read that a
// signal interrupted (EINTR) is made again, however often; any other error
// is final, whatever its number: a read that a seccomp filter refuses with
// EPERM ends the lookup as a read error does.  An open made again and then
// given descriptor 0 reads and closes that one, and opens nothing more.
// The kernel calls are those of support/failing_system_calls.cpp, which
// stands under the library's own file calls.
#include <gtest/gtest.h>

#include <inffile.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "support/descriptors.h"
#include "support/failing_system_calls.h"
#include "support/scratch_files.h"

namespace {

using namespace inffile_test::system_calls;

constexpr char sentinel = '\x5a';

const char* name_of(call kind)
{
    return kind == call::openat ? "open" : kind == call::read ? "read" : "close";
}

class SystemCallErrors : public testing::Test {
protected:
    // The lookup of x in [a] under plan, descriptor 0 free or not: its
    // result, dst, errno, which the caller left at EDOM, and the calls it
    // made.  Every descriptor the kernel handed out is closed again.
    struct outcome {
        bool found;
        std::string dst;
        int error;
        tally calls;
    };
    outcome run(const plan& plan, bool zero_free)
    {
        const std::string path = dir_.write("a.inf", "[a]\nx = 1\n");
        std::optional<inffile_test::standard_input_closed> closed;
        if (zero_free) {
            closed.emplace();
            EXPECT_TRUE(inffile_test::descriptor_is_free(0));
        }
        char dst[8];
        std::memset(dst, sentinel, sizeof dst);
        const tally& calls = start(plan);
        errno = EDOM;
        const bool found = get_string_from_inf_file(path.c_str(), "a", "x", dst, sizeof dst) == dst;
        const outcome result = {found, std::string(dst, sizeof dst), errno, calls};
        EXPECT_EQ(calls.closes, calls.opened) << "every descriptor handed out is closed";
        if (zero_free) {
            EXPECT_TRUE(inffile_test::descriptor_is_free(0)) << "descriptor 0 is left open";
        }
        return result;
    }

    inffile_test::scratch_dir dir_;
};

const std::string found_dst = std::string("1\n") + std::string(6, '\0');

TEST_F(SystemCallErrors, AnErrorOtherThanAnInterruptionIsFinal)
{
    // Numbers on both sides of EINTR's.
    static_assert(EPERM < EINTR && ESRCH < EINTR && EIO > EINTR);
    for (const bool zero_free : {false, true}) {
        for (const int error : {EPERM, ENOENT, ESRCH, EIO, EBADF, EAGAIN, EACCES}) {
            SCOPED_TRACE(std::string(strerror(error)) + (zero_free ? ", descriptor 0 free" : ""));
            // An open that fails: nothing opened, dst untouched, errno why.
            const outcome unopened = run({call::openat, 1, error}, zero_free);
            EXPECT_FALSE(unopened.found);
            EXPECT_EQ(unopened.dst, std::string(8, sentinel));
            EXPECT_EQ(unopened.error, error);
            EXPECT_EQ(unopened.calls.openats, 1) << "the open was made again";
            // A read that fails: a file opened in which nothing was found.
            const outcome unread = run({call::read, 1, error}, zero_free);
            EXPECT_FALSE(unread.found);
            EXPECT_EQ(unread.dst, '\0' + std::string(7, sentinel));
            EXPECT_EQ(unread.error, EDOM);
            EXPECT_EQ(unread.calls.reads, 1) << "the read was made again";
        }
    }
}

TEST_F(SystemCallErrors, AnInterruptedOpenOrReadIsMadeAgainAndACloseIsNot)
{
    for (const bool zero_free : {false, true}) {
        for (const call kind : {call::openat, call::read}) {
            SCOPED_TRACE(std::string(name_of(kind)) + (zero_free ? ", descriptor 0 free" : ""));
            const outcome result = run({kind, 3, EINTR}, zero_free);
            EXPECT_EQ(result.calls.failed, 3);
            EXPECT_TRUE(result.found);
            EXPECT_EQ(result.dst, found_dst);
            EXPECT_EQ(result.error, EDOM);
            EXPECT_EQ(result.calls.openats, kind == call::openat ? 4 : 1);
        }
        // The descriptor is gone however close answers: closed again, it
        // might be another thread's new one.
        const outcome result = run({call::close, 1, EINTR}, zero_free);
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.dst, found_dst);
        EXPECT_EQ(result.calls.closes, 1);
    }
}

}  // namespace
