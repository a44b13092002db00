// How much stack a call uses, measured rather than guessed from the code:
// the call runs on a thread whose stack was first filled with a pattern,
// and every byte below its caller's stack pointer that no longer holds the
// pattern was written by the call or by what it called.
//
// A frame that reserves bytes it never writes is not seen, so a test
// should give the call work that fills its buffers.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace inffile_test {

// Where the caller of a measured call stands: the measured code calls the
// mark right before the call it measures, and the mark, inlined into that
// code even unoptimised, takes its stack pointer.  Where the processor has
// no way known here to read it, the mark takes the address of a byte of
// the caller's frame, which lies above it: the call then seems to use a
// little more than it does, never less.
class stack_mark {
public:
    [[gnu::always_inline]] inline void operator()() noexcept
    {
#if defined(__x86_64__)
        asm volatile("mov %%rsp, %0" : "=r"(at_));
#elif defined(__powerpc__)
        asm volatile("mr %0, 1" : "=r"(at_));
#else
        volatile unsigned char in_frame = 0;
        at_ = const_cast<const unsigned char*>(&in_frame);
#endif
    }

    const unsigned char* at() const noexcept { return at_; }

private:
    const unsigned char* at_ = nullptr;
};

// The bytes of stack below the mark that the rest of call used, or 0 when
// the thread could not be run or call set no mark.  The painted stack is
// read on the thread itself, as soon as call returns: what the thread
// writes as it ends is not call's.
inline std::size_t stack_used_by(const std::function<void(stack_mark&)>& call)
{
    // Room for any lookup that a peer makes; the thread's own bookkeeping
    // sits at the top of it.
    constexpr std::size_t stack_size = 4 * 1024 * 1024;
    constexpr unsigned char paint = 0xa5;

    struct run {
        const std::function<void(stack_mark&)>* call;
        const unsigned char* stack;
        std::size_t used;
    };
    const auto body = [](void* argument) -> void* {
        auto* state = static_cast<run*>(argument);
        stack_mark mark;
        (*state->call)(mark);
        const unsigned char* const origin = mark.at();
        if (origin == nullptr) {
            return nullptr;
        }
        const unsigned char* deepest = state->stack;
        while (deepest < origin && *deepest == paint) {
            ++deepest;
        }
        state->used = static_cast<std::size_t>(origin - deepest);
        return nullptr;
    };

    auto* stack = static_cast<unsigned char*>(std::aligned_alloc(4096, stack_size));
    if (stack == nullptr) {
        return 0;
    }
    std::memset(stack, paint, stack_size);
    run state{&call, stack, 0};
    pthread_attr_t attributes;
    pthread_t thread;
    bool ran = false;
    if (pthread_attr_init(&attributes) == 0) {
        ran = pthread_attr_setstack(&attributes, stack, stack_size) == 0 &&
              pthread_create(&thread, &attributes, body, &state) == 0 && pthread_join(thread, nullptr) == 0;
        pthread_attr_destroy(&attributes);
    }
    std::free(stack);
    return ran ? state.used : 0;
}

}  // namespace inffile_test
