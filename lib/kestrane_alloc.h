/*
 * Heap allocation for the library's own C++ sources.
 *
 * The library hands plain malloc'ed records and texts across its C
 * interface, so it allocates with malloc, not new. No error code exists for
 * an exhausted heap, and a half-built tree or text cannot be reported
 * upward through the slot functions; these wrappers therefore end the
 * process with a message on standard error when the heap is exhausted. That
 * is the only way the library ever ends the process, and no query can cause
 * it short of exhausting memory.
 */
#ifndef KESTRANE_ALLOC_H
#define KESTRANE_ALLOC_H

#include <cstddef>

namespace kestrane {

[[noreturn]] void out_of_memory();

void* checked_malloc(std::size_t size);
void* checked_calloc(std::size_t count, std::size_t size);
void* checked_realloc(void* pointer, std::size_t size);

/* A zero-filled heap record of type T, released with free(). */
template <typename T>
T* allocate_zeroed() {
    return static_cast<T*>(checked_calloc(1, sizeof(T)));
}

}  // namespace kestrane

#endif
