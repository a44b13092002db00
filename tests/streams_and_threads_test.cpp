// Every stream is closed on every path, is opened close-on-exec, and calls
// from many threads at once each get their own right answer.
#include <gtest/gtest.h>

#include <inffile.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_files.h"

namespace {

std::vector<std::string> open_descriptors()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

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

// A signal that comes while a lookup waits in a read, to a handler that
// does not ask for system calls to be restarted, makes the read fail with
// EINTR.  That is no read error: the read is made again.
std::atomic<int> signals_handled{0};

TEST(Streams, ReadAgainWhenASignalInterruptsARead)
{
    inffile_test::scratch_dir dir;
    const std::string fifo = dir.path() + "/fifo.inf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing here, so the lookup's open does not wait and
    // its first read waits for data.
    const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);

    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = [](int) { ++signals_handled; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<pid_t> reader_id{0};
    char dst[8] = {};
    const char* result = nullptr;
    std::thread lookup([&] {
        reader_id = gettid();
        result = get_string_from_inf_file(fifo.c_str(), nullptr, "x", dst, sizeof dst);
    });
    // The thread sleeps only in the read that waits for the FIFO.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool sleeping = false;
    while (!sleeping && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (reader_id != 0) {
            std::ifstream stat("/proc/self/task/" + std::to_string(reader_id) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto name_end = line.rfind(')');
            sleeping = name_end != std::string::npos && line.compare(name_end, 4, ") S ") == 0;
        }
    }
    EXPECT_TRUE(sleeping) << "the lookup never waited in its read";
    pthread_kill(lookup.native_handle(), SIGUSR1);
    while (signals_handled == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(write(writer, "x = 1\n", 6), 6);
    close(writer);
    lookup.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(signals_handled, 1);
    EXPECT_EQ(result, dst);
    EXPECT_STREQ(dst, "1\n");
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
