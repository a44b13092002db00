// How much stack a call uses, measured rather than guessed from the code:
// the call runs on a thread whose stack was first filled with a pattern,
// and every byte below the thread's first frame that no longer holds the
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

// The bytes of stack the thread used to run call, its own start and
// std::function's frames included, or 0 when it could not be run.
inline std::size_t thread_stack_used_by(const std::function<void()>& call)
{
    // Room for any lookup that a peer makes; the thread's own bookkeeping
    // sits at the top of it.
    constexpr std::size_t stack_size = 4 * 1024 * 1024;
    constexpr unsigned char paint = 0xa5;

    struct run {
        const std::function<void()>* call;
        const unsigned char* first_frame;
    };
    const auto body = [](void* argument) -> void* {
        auto* state = static_cast<run*>(argument);
        state->first_frame = static_cast<const unsigned char*>(__builtin_frame_address(0));
        (*state->call)();
        return nullptr;
    };

    auto* stack = static_cast<unsigned char*>(std::aligned_alloc(4096, stack_size));
    if (stack == nullptr) {
        return 0;
    }
    std::memset(stack, paint, stack_size);
    run state{&call, nullptr};
    pthread_attr_t attributes;
    pthread_t thread;
    bool ran = false;
    if (pthread_attr_init(&attributes) == 0) {
        ran = pthread_attr_setstack(&attributes, stack, stack_size) == 0 &&
              pthread_create(&thread, &attributes, body, &state) == 0 && pthread_join(thread, nullptr) == 0;
        pthread_attr_destroy(&attributes);
    }
    std::size_t used = 0;
    if (ran) {
        const unsigned char* deepest = stack;
        while (deepest < state.first_frame && *deepest == paint) {
            ++deepest;
        }
        used = static_cast<std::size_t>(state.first_frame - deepest);
    }
    std::free(stack);
    return used;
}

// The bytes of stack below the frame that makes call that call used, or 0
// when the thread could not be run.  What the thread and std::function
// take on the way to a call is what they take to make one that does
// nothing, and it is left out: the bound a lookup keeps is on the stack
// below its caller.  (The measured call's own frame stays in: it is a
// little larger than the empty one's.)
inline std::size_t stack_used_by(const std::function<void()>& call)
{
    const std::size_t used = thread_stack_used_by(call);
    const std::size_t on_the_way = thread_stack_used_by([] {});
    return used > on_the_way ? used - on_the_way : 0;
}

}  // namespace inffile_test
