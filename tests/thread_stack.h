// Runs test code on a thread with a stack of a chosen size, to see how the
// library behaves when its caller's stack is small.
#ifndef KESTRANE_TESTS_THREAD_STACK_H
#define KESTRANE_TESTS_THREAD_STACK_H

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

namespace kestrane_test {

// Runs `work` on a new thread whose stack is `stack_size` bytes.
inline void on_stack_of(std::size_t stack_size, void (*work)()) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_size), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        reinterpret_cast<void (*)()>(argument)();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, reinterpret_cast<void*>(work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

}  // namespace kestrane_test

#endif
