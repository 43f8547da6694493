#include "kestrane_alloc.h"

#include <cstdio>
#include <cstdlib>

namespace kestrane {

void out_of_memory() {
    std::fputs("kestrane: out of memory\n", stderr);
    std::abort();
}

void* checked_malloc(std::size_t size) {
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) out_of_memory();
    return pointer;
}

void* checked_calloc(std::size_t count, std::size_t size) {
    void* pointer = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (pointer == nullptr) out_of_memory();
    return pointer;
}

void* checked_realloc(void* pointer, std::size_t size) {
    void* grown = std::realloc(pointer, size == 0 ? 1 : size);
    if (grown == nullptr) out_of_memory();
    return grown;
}

}  // namespace kestrane
