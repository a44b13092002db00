// How long set and unset wait for another editor: as long as it takes, or
// at most the SECONDS that -w gives.
//
// The wait is a poll of a call that does not block (a lock taken with
// LOCK_NB, an open that a lease refuses at once), with pauses that grow to
// a twentieth of a second: a blocking call ended by a timer's signal could
// miss a signal that comes before it blocks, and would then wait for ever.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace inffile_tool {

class lock_wait {
public:
    // Waits for as long as it takes, as flock(1) does without -w.
    lock_wait() = default;

    // The wait that -w SECONDS asks for: a decimal number of seconds, a
    // fraction allowed ("5", "0.5"); nullopt for anything else.
    static std::optional<lock_wait> parse(std::string_view seconds);

    // Starts the clock: the wait is counted from here.
    void start();

    bool bounded() const { return limit_ms_.has_value(); }
    // Whether a bounded wait has run out.
    bool over() const;
    // Sleeps a little before the next try, never past the end of the wait.
    void pause();

    // The seconds as they were given, for messages: "within 5 seconds".
    const std::string& seconds() const { return seconds_; }

private:
    static std::uint64_t now_ms();

    std::optional<std::uint64_t> limit_ms_;
    std::uint64_t end_ms_ = 0;
    std::uint32_t pause_ms_ = 1;
    std::string seconds_;
};

enum class lock_result { locked, timed_out, failed };

// Takes the exclusive flock() of fd within the wait; failed with errno set.
lock_result lock_within(int fd, lock_wait& wait);

}  // namespace inffile_tool
