// The parts of the C++ runtime that the tool brings itself, in place of
// the runtime's own, which throw: the tool is built without exceptions,
// and the runtime's would bring its unwinder, its exception tables and,
// through the default terminate handler, its demangler onto the board.
//
// An allocation that fails ends the tool with exit status 2 before
// anything is written: an edit replaces its file only after every
// allocation it needs.  A container asked for more than it can hold, or a
// bound that a check of the standard library finds broken, is a fault of
// the tool: it says so and aborts.
#include "cxx_runtime.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <bits/functexcept.h>  // the declarations of what is defined here
#include <new>

namespace {

// The file to remove when an allocation fails; empty for none.  Kept here,
// as removing it then must not allocate.
char pending_file[PATH_MAX];

[[noreturn]] void out_of_memory() noexcept
{
    if (pending_file[0] != '\0') {
        ::unlink(pending_file);
    }
    constexpr char message[] = "inffile: out of memory\n";
    // Nothing else is flushed: what standard output holds so far may be
    // cut anywhere.
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(2);
}

[[noreturn]] void fault(const char* what) noexcept
{
    std::fprintf(stderr, "inffile: internal error: %s\n", what);
    std::abort();
}

void* allocate(std::size_t size) noexcept
{
    void* const memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        out_of_memory();
    }
    return memory;
}

}  // namespace

void inffile_tool::remove_on_out_of_memory(const char* path) noexcept
{
    pending_file[0] = '\0';
    if (path != nullptr && std::strlen(path) < sizeof pending_file) {
        std::strcpy(pending_file, path);
    }
}

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// What the standard library's headers call where they would throw, or
// where a check of _GLIBCXX_ASSERTIONS fails.
namespace std {

void __throw_bad_alloc()
{
    out_of_memory();
}

void __throw_bad_array_new_length()
{
    out_of_memory();
}

void __throw_length_error(const char* what)
{
    fault(what);
}

void __throw_logic_error(const char* what)
{
    fault(what);
}

void __throw_out_of_range_fmt(const char* what, ...)
{
    fault(what);
}

void __glibcxx_assert_fail(const char* file, int line, const char* function, const char* condition) noexcept
{
    std::fprintf(stderr, "inffile: internal error: %s:%d: %s: %s\n", file, line, function, condition);
    std::abort();
}

}  // namespace std
