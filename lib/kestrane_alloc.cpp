#include "kestrane_alloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (count == 0) count = 1;
    if (size == 0) size = 1;
    /* The C library's calloc skips the allocator's per-thread cache of
     * recently freed blocks and always takes its slow path, while a parse
     * allocates and a translation frees dozens of small records per
     * statement. Small records are therefore taken with malloc and cleared
     * here; a large block still comes from calloc, which can hand out
     * memory that is already zero. */
    constexpr std::size_t small = 4096;
    if (size <= small / count) {
        void* pointer = std::malloc(count * size);
        if (pointer == nullptr) out_of_memory();
        /* The compiler would fold malloc and memset back into calloc. */
        asm volatile("" : : "r"(pointer) : "memory");
        return std::memset(pointer, 0, count * size);
    }
    void* pointer = std::calloc(count, size);
    if (pointer == nullptr) out_of_memory();
    return pointer;
}

void* checked_realloc(void* pointer, std::size_t size) {
    void* grown = std::realloc(pointer, size == 0 ? 1 : size);
    if (grown == nullptr) out_of_memory();
    return grown;
}

}  // namespace kestrane
