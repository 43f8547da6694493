#include "kestrane_render.h"

#include <malloc.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>

#include "kestrane_alloc.h"

namespace kestrane {

text text::adopt(char* owned) {
    text taken;
    if (owned != nullptr) {
        taken.data_ = owned;
        taken.size_ = std::strlen(owned);
        taken.capacity_ = taken.size_ + 1;
    }
    return taken;
}

text text::copy(const char* string) {
    text copied;
    if (string != nullptr) copied.append(string);
    return copied;
}

void text::reserve_more(std::size_t more) {
    const std::size_t needed = size_ + more + 1;
    if (needed <= capacity_) return;
    /* The allocator rounds every block up, and a text taken over from a
     * child may sit in a larger block than it fills: the text grows into
     * that room before it asks for a larger block. */
    if (data_ != nullptr) {
        capacity_ = malloc_usable_size(data_);
        if (needed <= capacity_) return;
    }
    /* Geometric growth: a text that pieces keep being joined to is copied a
     * bounded number of times per byte. */
    const std::size_t grown = needed + needed / 2;
    data_ = static_cast<char*>(checked_realloc(data_, grown));
    capacity_ = malloc_usable_size(data_);
}

text& text::append(std::string_view piece) {
    reserve_more(piece.size());
    if (!piece.empty()) std::memcpy(data_ + size_, piece.data(), piece.size());
    size_ += piece.size();
    data_[size_] = '\0';
    return *this;
}

text& text::prepend(std::string_view piece) {
    reserve_more(piece.size());
    if (size_ != 0) std::memmove(data_ + piece.size(), data_, size_);
    if (!piece.empty()) std::memcpy(data_, piece.data(), piece.size());
    size_ += piece.size();
    data_[size_] = '\0';
    return *this;
}

namespace {

struct stack_window {
    bool resolved = false;
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

/* The library runs one translation at a time, but a caller may run
 * translations from different threads one after the other; each thread has
 * a stack of its own. */
thread_local stack_window window;

void resolve_own_stack(stack_window& into) {
    into = {true, 0, 0};
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
        into.low = reinterpret_cast<std::uintptr_t>(low);
        into.high = into.low + size;
    }
    pthread_attr_destroy(&attributes);
}

}  // namespace

bool stack_has_room() {
    /* The frame address is that of the real stack even where a sanitizer
     * moves local variables elsewhere. */
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (!window.resolved) resolve_own_stack(window);
    if (here < window.low || here >= window.high) return true;
    return here - window.low >= render_stack_reserve;
}

void use_render_stack(void* low, std::size_t size) {
    if (low == nullptr) {
        resolve_own_stack(window);
        return;
    }
    window.resolved = true;
    window.low = reinterpret_cast<std::uintptr_t>(low);
    window.high = window.low + size;
}

}  // namespace kestrane
