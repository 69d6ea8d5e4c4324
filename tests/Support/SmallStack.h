#pragma once

// Runs a piece of a test on a thread of its own with a small stack, so that a
// walk that recurses where it should not ends in a crash at a depth any
// build reaches quickly.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace Testing {

// Runs body on a new thread with a stack of bytes and waits for it. body
// must not let an exception escape.
inline void runOnStack(std::size_t bytes, const std::function<void()>& body)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        throw std::runtime_error("pthread_attr_init failed");
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* call) -> void* {
            (*static_cast<const std::function<void()>*>(call))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    if (created != 0)
        throw std::runtime_error("pthread_create failed");
    pthread_join(thread, nullptr);
}

} // namespace Testing
