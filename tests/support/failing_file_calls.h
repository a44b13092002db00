// Control of the file calls that the fault-injection test links in place of
// the library's own (src/file.cpp): they count every call, can make one of
// them fail, can cut reads short, and can put a file of the test's in place
// of the platform file.
#pragma once

#include <cstddef>
#include <string>

namespace inffile_test::file_calls {

enum class call { open, read, close };

struct plan {
    call failing = call::open;
    int failing_number = 0;      // the failing_number-th call of that kind fails; 0: none
    std::size_t read_limit = 0;  // the most bytes one read gives; 0: as asked
    std::string platform_file;   // opened in place of INF_PLATFORM_FILE, if not empty
};

struct tally {
    int opens = 0;  // calls, failed ones included
    int reads = 0;
    int closes = 0;
    int opened = 0;      // descriptors handed out
    bool failed = false;  // the planned failure came
    long failed_at = -1;  // for a failed read: the bytes of the file read before it
};

// Starts counting afresh under plan.
void start(const plan& plan);

// What was counted since start.
const tally& counted();

}  // namespace inffile_test::file_calls
