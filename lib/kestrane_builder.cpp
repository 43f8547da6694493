#include "kestrane_builder.h"

#include <cstdlib>

#include "kestrane_alloc.h"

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
    builder* made = kestrane::allocate_zeroed<builder>();
#define KESTRANE_FUNCTION_SLOT(name)
#define KESTRANE_SLOT(slot, node_type) made->build_##slot = kestrane_##slot##_default_builder;
#include "kestrane_builder_slots.h"
    return made;
}

void kestrane_builder_free(builder* self) {
    if (self == nullptr) return;
    kestrane_builder_free(self->parent);
    std::free(self);
}

}  // extern "C"
