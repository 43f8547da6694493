/*
 * Allocates builder records, copies slot contents into them, and recycles freed records through
 * two lock-free spare cells, so a base and a derived builder can be remade without the allocator.
 * Each record is passed to shelve when it goes into a cell and to unshelve when it comes out. The
 * slot macro then defines the three dispatch functions for every slot, and kestrane_builder_free
 * releases a whole parent chain.
 */
#include "kestrane_builder.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "kestrane_alloc.h"

namespace {

/* Freed builder records waiting for the next builder. Two, because a
 * derived builder is made of two records. */
std::atomic<void*> spare_records[2] = {};

}  // namespace

namespace kestrane {

void* allocate_builder_record(std::size_t size, const void* initial) {
    for (std::atomic<void*>& spare : spare_records) {
        // The relaxed load skips empty cells cheaply; the exchange then claims the record, and a
        // null result means another thread took it first.
        if (spare.load(std::memory_order_relaxed) == nullptr) continue;
        void* record = spare.exchange(nullptr, std::memory_order_acquire);
        if (record == nullptr) continue;
        const std::size_t usable = malloc_usable_size(record);
        unshelve(record, usable);
        // A spare too small for `size` is freed and the next cell tried; a fitting one is filled
        // from `initial`, or zeroed when `initial` is NULL.
        if (usable >= size) return initial != nullptr ? std::memcpy(record, initial, size) : std::memset(record, 0, size);
        std::free(record);
    }
    if (initial != nullptr) return std::memcpy(checked_malloc(size), initial, size);
    return checked_calloc(1, size);
}

builder* make_builder(const builder& slots) {
    return static_cast<builder*>(allocate_builder_record(sizeof(builder), &slots));
}

void release_builder_record(void* record) {
    if (record == nullptr) return;
    shelve(record, malloc_usable_size(record));
    for (std::atomic<void*>& spare : spare_records) {
        void* empty = nullptr;
        // The record goes into the first empty cell; when both cells are full it is freed.
        if (spare.compare_exchange_strong(empty, record, std::memory_order_release, std::memory_order_relaxed)) return;
    }
    std::free(unshelve(record, malloc_usable_size(record)));
}

void release_kept_builder_records() {
    for (std::atomic<void*>& spare : spare_records)
        if (void* record = spare.exchange(nullptr, std::memory_order_acquire))
            std::free(unshelve(record, malloc_usable_size(record)));
}

}  // namespace kestrane

extern "C" {

#define KESTRANE_SLOT(slot, node_type)                                                         \
    int kestrane_implements_##slot(builder* self) { return self->build_##slot != nullptr; }    \
    build_result* kestrane_call_build_##slot(builder* self, node_type* node, void* data) {     \
        return self->build_##slot != nullptr ? self->build_##slot(self, node, data) : nullptr; \
    }                                                                                          \
    build_result* kestrane_call_parent_build_##slot(builder* self, node_type* node, void* data) { \
        if (self->parent != nullptr && self->parent->build_##slot != nullptr)                  \
            return self->parent->build_##slot(self, node, data);                               \
        return kestrane_call_build_##slot(self, node, data);                                   \
    }
#include "kestrane_builder_slots.h"

builder* kestrane_default_builder_create(void) {
    static constexpr builder standard = kestrane::standard_slots();
    return kestrane::make_builder(standard);
}

void kestrane_builder_free(builder* self) {
    if (self == nullptr) return;
    // The parent chain is released first, recursing once per level of the chain.
    kestrane_builder_free(self->parent);
    kestrane::release_builder_record(self);
}

}  // extern "C"
