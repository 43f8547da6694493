#include "kestrane_tree_view_builder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kestrane_alloc.h"
#include "kestrane_strings_tools.h"

namespace {

/* The tree builder's record: the builder itself, then how much of the
 * output cap the current rendering has used. It is one allocation, so
 * kestrane_builder_free releases it like any builder. */
struct tree_view_builder {
    builder base;
    std::size_t written;
    bool over_limit;
};

tree_view_builder* state_of(builder* self) { return reinterpret_cast<tree_view_builder*>(self); }

/* Counts a line against the cap; false once the cap is passed, after which
 * nothing more is rendered. */
bool charge(builder* self, std::size_t bytes) {
    tree_view_builder* state = state_of(self);
    if (state->over_limit) return false;
    state->written += bytes;
    if (state->written > KESTRANE_TREE_VIEW_MAX_OUTPUT) state->over_limit = true;
    return !state->over_limit;
}

void* deeper(void* spaces) { return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(spaces) + 2); }

/* An int field: its value on a line of its own, without indentation. */
char* append_number(builder* self, char* text, int value) {
    char line[16];
    const int length = std::snprintf(line, sizeof line, "%d\n", value);
    if (!charge(self, static_cast<std::size_t>(length))) return text;
    return kestrane_concat_free_first(text, line);
}

/* A child's subtree; its code is not collected. */
char* append_child(builder* self, char* text, build_result* child) {
    if (child == nullptr) return text;
    if (!state_of(self)->over_limit) text = kestrane_concat_free_both(text, child->query);
    else std::free(child->query);
    std::free(child);
    return text;
}

/* Every renderer: the label line, then the fields in declared order. */
build_result* open_result(builder* self, const char* label, void* spaces, char** text) {
    build_result* result = kestrane_build_result_create();
    const std::size_t line = reinterpret_cast<std::uintptr_t>(spaces) + std::strlen(label) + 5;
    *text = charge(self, line) ? kestrane_print(spaces, const_cast<char*>(label), result->build_result) : nullptr;
    return result;
}

build_result* close_result(builder* self, build_result* result, char* text) {
    if (state_of(self)->over_limit) {
        std::free(text);
        result->build_result = -3;
        return result;
    }
    result->query = text;
    return result;
}

}  // namespace

extern "C" {

kestrane_builder_info kestrane_tree_view_builder_info = {
    const_cast<char*>("tree"),
    const_cast<char*>("outputs tree view of parse tree"),
    0,
    kestrane_tree_view_builder_create,
    nullptr,
    nullptr,
};

kestrane_builder_info* kestrane_tree_view_builder_get_info(void) { return &kestrane_tree_view_builder_info; }

builder* kestrane_tree_view_builder_create(void) {
    tree_view_builder* made = kestrane::allocate_zeroed<tree_view_builder>();
#define KESTRANE_NODE(kind) made->base.build_##kind = kestrane_##kind##_tree_view;
#include "kestrane_structure.h"
    return &made->base;
}

char* kestrane_print(void* count, char* string, int result) {
    const std::size_t blanks = reinterpret_cast<std::uintptr_t>(count);
    char tail[24];
    const int tail_length = std::snprintf(tail, sizeof tail, " [%d]\n", result);
    const std::size_t label_length = std::strlen(string);
    char* line = static_cast<char*>(kestrane::checked_malloc(blanks + label_length + tail_length + 1));
    std::memset(line, ' ', blanks);
    std::memcpy(line + blanks, string, label_length);
    std::memcpy(line + blanks + label_length, tail, static_cast<std::size_t>(tail_length) + 1);
    return line;
}

/* The 55 renderers, each visiting its kind's fields in declared order:
 * int fields as number lines, present children one level deeper; texts and
 * sql_type are never printed. */
#define KESTRANE_NODE(kind)                                                            \
    build_result* kestrane_##kind##_tree_view(builder* self, node_##kind* node, void* spaces) { \
        char* text;                                                                    \
        build_result* result = open_result(self, #kind, spaces, &text);               \
        if (node != nullptr && !state_of(self)->over_limit) {
#define KESTRANE_INT(kind, field) text = append_number(self, text, node->field);
#define KESTRANE_CHILD(kind, field, child_kind)                                        \
            if (node->KESTRANE_FIELD_NAME(field) != nullptr && !state_of(self)->over_limit) \
                text = append_child(self, text,                                        \
                    kestrane_call_build_##child_kind(self, node->KESTRANE_FIELD_NAME(field), deeper(spaces)));
#define KESTRANE_NODE_END(kind)                                                        \
        }                                                                              \
        return close_result(self, result, text);                                       \
    }
#include "kestrane_structure.h"

}  // extern "C"
