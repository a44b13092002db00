// Every stream is closed on every path, a cancelled lookup's too, is opened
// close-on-exec and again after a signal, and calls from many threads at
// once each get their own right answer.
#include <gtest/gtest.h>

#include <inffile.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/descriptors.h"
#include "support/scratch_files.h"

namespace {

using inffile_test::descriptor_is_free;
using inffile_test::open_descriptors;

TEST(Streams, AreClosedOnEveryResultPath)
{
    inffile_test::scratch_dir dir;
    const std::string file = dir.write("s.inf", "x = 0\n[a]\nx = 1\n[b]\ny = 2\n");
    const std::string missing = dir.path() + "/missing.inf";
    const std::string long_section(200, 'a');

    const auto before = open_descriptors().size();
    for (int round = 0; round < 200; ++round) {
        char dst[8];
        int32_t value = 0;
        int32_t found = 0;
        get_string_from_inf_file(file.c_str(), "a", "x", dst, sizeof dst);         // found, section ends
        get_string_from_inf_file(file.c_str(), "b", "y", dst, sizeof dst);         // found at the end
        get_string_from_inf_file(file.c_str(), nullptr, "x", dst, sizeof dst);     // whole file
        get_string_from_inf_file(file.c_str(), "c", "x", dst, sizeof dst);         // no section
        get_string_from_inf_file(file.c_str(), "a", "z", dst, sizeof dst);         // no key
        get_string_from_inf_file(file.c_str(), long_section.c_str(), "x", dst, 8);  // name too long
        get_string_from_inf_file(missing.c_str(), "a", "x", dst, sizeof dst);      // cannot open
        get_string_from_inf_file(dir.path().c_str(), "a", "x", dst, sizeof dst);   // a directory
        get_integer_from_inf_file(file.c_str(), "a", "x");
        get_integer_from_inf_file_v2(file.c_str(), "a", "z", &value);
        check_section_in_inf_file("a", &found);  // the platform file, there or not
    }
    EXPECT_EQ(open_descriptors().size(), before);
}

// The flags of the descriptor a lookup holds open on path, read while the
// lookup waits for the other end of a FIFO.
TEST(Streams, AreOpenedCloseOnExec)
{
    inffile_test::scratch_dir dir;
    const std::string fifo = dir.path() + "/fifo.inf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    char dst[8] = {};
    const char* result = nullptr;
    std::thread lookup([&] { result = get_string_from_inf_file(fifo.c_str(), nullptr, "x", dst, sizeof dst); });

    // Opening the writing end waits for the lookup's open of the reading end;
    // the lookup's descriptor shows in /proc a moment after that open ends.
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::string flags;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (flags.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& name : open_descriptors()) {
            char target[4096] = {};
            const std::string link = "/proc/self/fd/" + name;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0 && fifo == target &&
                std::to_string(writer) != name) {
                std::ifstream info("/proc/self/fdinfo/" + name);
                for (std::string line; std::getline(info, line);) {
                    if (line.rfind("flags:", 0) == 0) {
                        flags = line.substr(6);
                    }
                }
            }
        }
    }
    ASSERT_EQ(write(writer, "x = 1\n", 6), 6);
    close(writer);
    lookup.join();

    ASSERT_FALSE(flags.empty()) << "the lookup's descriptor was not found";
    EXPECT_NE(std::stoul(flags, nullptr, 8) & O_CLOEXEC, 0U) << "flags " << flags;
    EXPECT_EQ(result, dst);
    EXPECT_STREQ(dst, "1\n");
}

// Waits until the thread whose id id holds (0 until the thread sets it)
// sleeps.  False when the deadline passes first or the thread has ended.
// A lookup's thread sleeps only in a call that waits for a FIFO.
bool wait_until_sleeping(const std::atomic<pid_t>& id, std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (id == 0) {
            continue;
        }
        std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            return false;
        }
        const auto name_end = line.rfind(')');
        if (name_end != std::string::npos && line.compare(name_end, 4, ") S ") == 0) {
            return true;
        }
    }
    return false;
}

// While it lives, SIGUSR1 runs a handler that counts it and does not ask
// for system calls to be restarted, so a call that the signal interrupts
// fails with EINTR.
std::atomic<int> signals_handled{0};

class counting_signal_handler {
public:
    counting_signal_handler()
    {
        signals_handled = 0;
        struct sigaction action {};
        action.sa_handler = [](int) { ++signals_handled; };
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART
        installed_ = sigaction(SIGUSR1, &action, &previous_) == 0;
    }
    ~counting_signal_handler()
    {
        if (installed_) {
            sigaction(SIGUSR1, &previous_, nullptr);
        }
    }
    counting_signal_handler(const counting_signal_handler&) = delete;
    counting_signal_handler& operator=(const counting_signal_handler&) = delete;

    bool installed() const { return installed_; }

private:
    struct sigaction previous_ {};
    bool installed_ = false;
};

// A signal that interrupts a read is no read error: the read is made again.

// ThreadSanitizer holds a signal back until the thread next enters a C
// library call that it watches, and the library reaches the kernel through
// syscall(), which it does not watch: there no signal interrupts the
// library's waiting calls, and these tests would wait for one in vain.
#if defined(__SANITIZE_THREAD__)
constexpr bool signals_held_back = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool signals_held_back = true;
#else
constexpr bool signals_held_back = false;
#endif
#else
constexpr bool signals_held_back = false;
#endif

TEST(Streams, ReadAgainWhenASignalInterruptsARead)
{
    if (signals_held_back) {
        GTEST_SKIP() << "ThreadSanitizer holds signals back until a C library call it watches";
    }
    inffile_test::scratch_dir dir;
    const std::string fifo = dir.path() + "/fifo.inf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing here, so the lookup's open does not wait and
    // its first read waits for data.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    const counting_signal_handler handler;
    ASSERT_TRUE(handler.installed());

    std::atomic<pid_t> reader_id{0};
    char dst[8] = {};
    const char* result = nullptr;
    std::thread lookup([&] {
        reader_id = gettid();
        result = get_string_from_inf_file(fifo.c_str(), nullptr, "x", dst, sizeof dst);
    });
    // The thread sleeps only in the read that waits for the FIFO.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    EXPECT_TRUE(wait_until_sleeping(reader_id, deadline)) << "the lookup never waited in its read";
    pthread_kill(lookup.native_handle(), SIGUSR1);
    while (signals_handled == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(write(writer, "x = 1\n", 6), 6);
    close(writer);
    lookup.join();

    EXPECT_EQ(signals_handled, 1);
    EXPECT_EQ(result, dst);
    EXPECT_STREQ(dst, "1\n");
}

// The same for an open that waits for the FIFO's writer: the open is made
// again, however often a signal interrupts it, and the lookup reads what
// the writer writes once it comes.

TEST(Streams, OpenAgainWhenASignalInterruptsAnOpen)
{
    if (signals_held_back) {
        GTEST_SKIP() << "ThreadSanitizer holds signals back until a C library call it watches";
    }
    inffile_test::scratch_dir dir;
    const std::string fifo = dir.path() + "/fifo.inf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const counting_signal_handler handler;
    ASSERT_TRUE(handler.installed());

    std::atomic<pid_t> reader_id{0};
    std::atomic<bool> returned{false};
    char dst[8] = {};
    const char* result = nullptr;
    std::thread lookup([&] {
        reader_id = gettid();
        result = get_string_from_inf_file(fifo.c_str(), nullptr, "x", dst, sizeof dst);
        returned = true;
    });
    // Each signal comes while the thread sleeps in its open, the first one
    // or one made again after the signal before.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int sent = 0;
    while (sent < 3 && !returned && wait_until_sleeping(reader_id, deadline)) {
        const int handled = signals_handled;
        pthread_kill(lookup.native_handle(), SIGUSR1);
        ++sent;
        while (signals_handled == handled && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The writing end opens without waiting once a reader waits in its open.
    int writer = -1;
    while (writer < 0 && !returned && std::chrono::steady_clock::now() < deadline) {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (writer >= 0) {
        EXPECT_EQ(write(writer, "x = 7\n", 6), 6);
        close(writer);
    }
    lookup.join();

    EXPECT_GE(signals_handled, 1) << "no signal interrupted the open";
    EXPECT_EQ(signals_handled, sent);
    EXPECT_EQ(result, dst) << "the open failed when a signal interrupted it";
    EXPECT_STREQ(dst, "7\n");
}

// A lookup in a thread of its own, to be cancelled.  Right after the call
// the thread passes a cancellation point, so a request that came during the
// call takes effect there at the latest.
struct cancellable_lookup {
    std::string path;
    std::atomic<pid_t> thread_id{0};
    std::atomic<bool> returned{false};
    const char* result = nullptr;
    char dst[8] = {};
    pthread_t thread{};

    static void* run(void* self_pointer)
    {
        auto* self = static_cast<cancellable_lookup*>(self_pointer);
        self->thread_id = gettid();
        self->result = get_string_from_inf_file(self->path.c_str(), nullptr, "x", self->dst, sizeof self->dst);
        self->returned = true;
        pthread_testcancel();
        return nullptr;
    }
};

enum class cancelled_while { waiting_in_open, waiting_in_read, reading_a_file };

// A cancelled lookup leaves no descriptor open, whether the cancellation
// ends it where it waits or takes effect once it returns.  A lookup that
// does return gives the right value.  A FIFO is written once the cancelled
// lookup has had time to end where it waits, so one that goes on does not
// wait for ever; one that never ends fails the test and is left behind.
// (A writer at once would race the cancellation: an open that the writer
// lets finish just before the cancellation acts hands out a descriptor
// that no cleanup of the lookup ever sees.)  Where the board's build runs
// under qemu-ppc, a cancellation that acts inside a waiting system call
// aborts the process, in a C program of a few lines too, and under
// AddressSanitizer its unwinding leaves stack poison that is reported when
// the thread ends; a cancellation that acts at the thread's own
// cancellation point after the call runs well under both.
TEST(Threads, ACancelledLookupLeavesNoDescriptorOpen)
{
    inffile_test::scratch_dir dir;
    std::string large;
    while (large.size() < (2 << 20)) {
        large += "# " + std::string(60, '-') + "\n";
    }
    const std::string regular = dir.write("large.inf", large + "x = 1\n");

    const auto before = open_descriptors().size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 20; ++round) {
        const auto situation = static_cast<cancelled_while>(round % 3);
        auto lookup = std::make_unique<cancellable_lookup>();
        lookup->path = regular;
        int writer = -1;
        if (situation != cancelled_while::reading_a_file) {
            lookup->path = dir.path() + "/fifo" + std::to_string(round) + ".inf";
            ASSERT_EQ(mkfifo(lookup->path.c_str(), 0600), 0);
        }
        if (situation == cancelled_while::waiting_in_read) {
            // Held open, so the lookup's open does not wait and its read does.
            writer = open(lookup->path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(writer, 0);
        }
        ASSERT_EQ(pthread_create(&lookup->thread, nullptr, cancellable_lookup::run, lookup.get()), 0);
        if (situation != cancelled_while::reading_a_file) {
            EXPECT_TRUE(wait_until_sleeping(lookup->thread_id, deadline)) << "round " << round;
        }
        pthread_cancel(lookup->thread);
        const auto write_from = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);

        bool written = situation == cancelled_while::reading_a_file;
        bool joined = false;
        while (!joined && std::chrono::steady_clock::now() < deadline) {
            const bool time_to_write = std::chrono::steady_clock::now() >= write_from;
            if (!written && writer < 0 && time_to_write) {
                writer = open(lookup->path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            }
            if (!written && writer >= 0 && time_to_write) {
                EXPECT_EQ(write(writer, "x = 1\n", 6), 6);
                close(writer);
                written = true;
            }
            joined = pthread_tryjoin_np(lookup->thread, nullptr) == 0;
            if (!joined) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!joined) {
            pthread_detach(lookup->thread);
            static_cast<void>(lookup.release());  // the thread still uses it
            FAIL() << "round " << round << ": the cancelled lookup never ended";
        }
        if (writer >= 0 && !written) {
            close(writer);
        }
        if (lookup->returned) {
            EXPECT_EQ(lookup->result, lookup->dst) << "round " << round;
            EXPECT_STREQ(lookup->dst, "1\n") << "round " << round;
        }
    }
    EXPECT_EQ(open_descriptors().size(), before);
}

// With descriptor 0 free, the lookup's open is given it.
TEST(Streams, ALookupWhileDescriptorZeroIsFreeReadsAndClosesIt)
{
    inffile_test::scratch_dir dir;
    const std::string path = dir.write("s.inf", "[a]\nx = 1\n");
    const inffile_test::standard_input_closed closed;
    ASSERT_TRUE(descriptor_is_free(0));

    char dst[8] = {};
    EXPECT_EQ(get_string_from_inf_file(path.c_str(), "a", "x", dst, sizeof dst), dst);
    EXPECT_STREQ(dst, "1\n");
    EXPECT_TRUE(descriptor_is_free(0));
    int32_t value = 0;
    EXPECT_EQ(get_integer_from_inf_file_v2(path.c_str(), "a", "x", &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(descriptor_is_free(0));
}

TEST(Threads, ManyLookupsAtOnceEachGetTheirOwnAnswer)
{
    inffile_test::scratch_dir dir;
    constexpr int files = 4;
    std::vector<std::string> paths;
    for (int f = 0; f < files; ++f) {
        std::string content;
        for (int s = 0; s < 20; ++s) {
            content += "[s" + std::to_string(s) + "]\n";
            for (int k = 0; k < 10; ++k) {
                content += "k" + std::to_string(k) + " = " + std::to_string(f * 10000 + s * 100 + k) + "\n";
            }
        }
        paths.push_back(dir.write("t" + std::to_string(f) + ".inf", content));
    }

    constexpr int threads = 16;
    constexpr int rounds = 300;
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                const int f = (t + i) % files;
                const int s = (t * 7 + i) % 20;
                const int k = (t + i * 3) % 10;
                const std::string section = "s" + std::to_string(s);
                const std::string key = "k" + std::to_string(k);
                const int32_t expected = f * 10000 + s * 100 + k;
                char dst[16];
                int32_t value = -1;
                const bool string_ok =
                    get_string_from_inf_file(paths[static_cast<std::size_t>(f)].c_str(), section.c_str(),
                                             key.c_str(), dst, sizeof dst) == dst &&
                    std::to_string(expected) + "\n" == dst;
                const bool integer_ok =
                    get_integer_from_inf_file_v2(paths[static_cast<std::size_t>(f)].c_str(), section.c_str(),
                                                 key.c_str(), &value) == 0 &&
                    value == expected;
                if (!string_ok || !integer_ok) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
