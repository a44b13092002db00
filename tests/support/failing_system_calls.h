// Control of the kernel calls beneath the library's file calls: the
// system-call test builds src/file.cpp with each of its syscall() calls
// sent through support/failing_system_calls.cpp, which counts them and can
// make the first few of one kind fail with an errno of the test's choice.
#pragma once

namespace inffile_test::system_calls {

enum class call { openat, read, close };

struct plan {
    call failing = call::openat;
    int count = 0;  // the first count calls of that kind fail
    int error = 0;  // with this errno
};

struct tally {
    int openats = 0;  // calls, failed ones included
    int reads = 0;
    int closes = 0;
    int opened = 0;  // descriptors the kernel handed out
    int failed = 0;  // calls made to fail
};

// Makes plan the one the calls follow from now on; the tally they keep
// from now on, cleared.
const tally& start(const plan& plan);

}  // namespace inffile_test::system_calls
