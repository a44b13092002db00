#include "lock_wait.h"

#include <sys/file.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace inffile_tool {

namespace {

// The longest wait -w takes, a day and more: its milliseconds fit any
// clock's range with room to spare.
constexpr std::uint64_t most_seconds = 99999999;
constexpr std::uint32_t longest_pause_ms = 50;

}  // namespace

std::optional<lock_wait> lock_wait::parse(std::string_view seconds)
{
    std::uint64_t whole = 0;
    std::size_t at = 0;
    for (; at < seconds.size() && seconds[at] >= '0' && seconds[at] <= '9'; ++at) {
        whole = whole * 10 + static_cast<std::uint64_t>(seconds[at] - '0');
        if (whole > most_seconds) {
            return std::nullopt;
        }
    }
    const bool has_whole = at > 0;
    std::uint64_t thousandths = 0;
    std::uint64_t scale = 100;
    bool has_fraction = false;
    if (at < seconds.size() && seconds[at] == '.') {
        for (++at; at < seconds.size() && seconds[at] >= '0' && seconds[at] <= '9'; ++at) {
            thousandths += static_cast<std::uint64_t>(seconds[at] - '0') * scale;
            scale /= 10;
            has_fraction = true;
        }
    }
    if (at != seconds.size() || !(has_whole || has_fraction)) {
        return std::nullopt;
    }
    lock_wait wait;
    wait.limit_ms_ = whole * 1000 + thousandths;
    wait.seconds_ = std::string(seconds);
    return wait;
}

std::uint64_t lock_wait::now_ms()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint32_t>(now.tv_nsec / 1000000);
}

void lock_wait::start()
{
    if (limit_ms_) {
        end_ms_ = now_ms() + *limit_ms_;
    }
}

bool lock_wait::over() const
{
    return limit_ms_ && now_ms() >= end_ms_;
}

void lock_wait::pause()
{
    // At most longest_pause_ms: 32 bits, so that no 64-bit division is
    // linked in for it on the board.
    std::uint32_t sleep_ms = pause_ms_;
    if (limit_ms_) {
        const std::uint64_t now = now_ms();
        sleep_ms = now >= end_ms_ ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(sleep_ms, end_ms_ - now));
    }
    const timespec pause{static_cast<time_t>(sleep_ms / 1000), static_cast<long>(sleep_ms % 1000) * 1000000};
    ::nanosleep(&pause, nullptr);
    pause_ms_ = std::min(pause_ms_ * 2, longest_pause_ms);
}

lock_result lock_within(int fd, lock_wait& wait)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait.bounded() ? LOCK_NB : 0)) == 0) {
            return lock_result::locked;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return lock_result::failed;
        }
        if (wait.over()) {
            return lock_result::timed_out;
        }
        wait.pause();
    }
}

}  // namespace inffile_tool
