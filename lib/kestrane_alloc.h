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
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef KESTRANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
#include <pthread.h>

namespace kestrane {

[[noreturn]] void out_of_memory();

void* checked_malloc(std::size_t size);
void* checked_calloc(std::size_t count, std::size_t size);
void* checked_realloc(void* pointer, std::size_t size);

/* A zero-filled heap record of type T, released with free(). The record
 * is cleared here, where its size is known, in a few stores. */
template <typename T>
T* allocate_zeroed() {
    void* record = checked_malloc(sizeof(T));
    return static_cast<T*>(std::memset(record, 0, sizeof(T)));
}

/* Heap arrays for the library's own bookkeeping, allocated like everything
 * else with the checked allocation (an exhausted heap ends the process
 * rather than throwing through the C interface). */
template <typename T>
struct checked_allocator {
    using value_type = T;
    checked_allocator() = default;
    template <typename U>
    checked_allocator(const checked_allocator<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(checked_malloc(count * sizeof(T))); }
    void deallocate(T* pointer, std::size_t) { std::free(pointer); }
    template <typename U>
    bool operator==(const checked_allocator<U>&) const { return true; }
};

template <typename T>
using checked_vector = std::vector<T, checked_allocator<T>>;
using checked_string = std::basic_string<char, std::char_traits<char>, checked_allocator<char>>;

/* Hashes a checked_string as the characters it holds. */
struct checked_string_hash {
    std::size_t operator()(const checked_string& text) const {
        return std::hash<std::string_view>{}(std::string_view(text));
    }
};

/*
 * Records that are freed and kept for reuse instead of going back to the
 * heap (below, and the node and result records) are hidden from
 * AddressSanitizer while they wait: a use of a record after its free is
 * still reported, though its memory stayed with the library. `shelve` as
 * the record is kept, `unshelve` before it is handed out or freed.
 */
inline void shelve(void* record, std::size_t size) {
#ifdef KESTRANE_ADDRESS_SANITIZER
    ASAN_POISON_MEMORY_REGION(record, size);
#else
    (void)record;
    (void)size;
#endif
}
inline void* unshelve(void* record, std::size_t size) {
#ifdef KESTRANE_ADDRESS_SANITIZER
    ASAN_UNPOISON_MEMORY_REGION(record, size);
#else
    (void)size;
#endif
    return record;
}

/*
 * Runs `AtEnd` when a thread that armed the hook ends, so that what the
 * thread kept for reuse goes back to the heap. A thread_local object's
 * destructor would do the same, but registering one makes the C library
 * allocate a record that lives as long as the thread, and a program that
 * has released the library (kestrane_done) must find nothing of the
 * library's left on the heap; arming this hook allocates nothing. Like a
 * thread's other exit handlers it does not run for the thread that ends
 * the process with exit(): the heap is given back then anyway. The hook
 * runs the library's code when the thread ends, perhaps after the host
 * closed the library: the shared library is therefore never unloaded once
 * loaded (linked with -z nodelete), and the hook's key is made once.
 */
template <void (*AtEnd)()>
class thread_end_hook {
public:
    static void arm() {
        pthread_once(&once_, make_key);
        if (key_made_) pthread_setspecific(key_, &key_);
    }

private:
    static void run(void*) { AtEnd(); }
    static void make_key() { key_made_ = pthread_key_create(&key_, run) == 0; }

    static inline pthread_once_t once_ = PTHREAD_ONCE_INIT;
    static inline pthread_key_t key_{};
    static inline bool key_made_ = false;
};

/*
 * A shelf of freed records of one size (or size class), kept for reuse:
 * at most `Capacity`, each hidden from AddressSanitizer while it waits.
 * Plain data, so that a thread-local shelf costs nothing to reach; the
 * owner empties it with `drain` when its thread ends.
 */
template <int Capacity>
struct record_shelf {
    void* records[Capacity];
    int count;

    /* A kept record, or NULL when the shelf is empty. */
    void* take(std::size_t size) { return count > 0 ? unshelve(records[--count], size) : nullptr; }
    /* Keeps the record; false (nothing done) when the shelf is full. */
    bool keep(void* record, std::size_t size) {
        if (count == Capacity) return false;
        shelve(record, size);
        records[count++] = record;
        return true;
    }
    /* Frees every kept record. */
    void drain(std::size_t size) {
        while (count > 0) std::free(unshelve(records[--count], size));
    }
};

/*
 * Builder records. A translation makes a builder (two for a derived one)
 * and frees it again at its end, a block of some 1.5 KB each time; the C
 * library serves a block of that size only after merging all the small
 * blocks freed since, which costs a statement as much as a tenth of its
 * translation. Freed builder records are therefore kept, two at most, and
 * handed out again, zero-filled or as a copy of the `size` bytes at
 * `initial`; any other record comes from the heap.
 * `size` is the size of the record, a builder or a record that begins
 * with one. Safe to call from several threads.
 */
void* allocate_builder_record(std::size_t size, const void* initial = nullptr);
/* Keeps the record for the next builder, or frees it. NULL is ignored. */
void release_builder_record(void* record);
/* Frees the builder records kept for the next builders. */
void release_kept_builder_records();

/*
 * A heap copy of `length` bytes of `text` and a NUL, for a text that a
 * parse-tree node will own (token texts, operator names). Texts freed with
 * earlier trees are handed out again, so the copy costs no trip through
 * the allocator; the block is an ordinary malloc'ed one all the same.
 * Defined with the node records, which keep the freed texts.
 */
char* copy_node_text(const char* text, std::size_t length);
/* Frees the node records and texts that the calling thread keeps for
 * later trees. */
void release_kept_nodes();

}  // namespace kestrane

#endif
