#include "kestrane_tree_view_builder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kestrane_alloc.h"
#include "kestrane_render.h"

namespace {

/*
 * The tree builder's record: the builder itself, then the view being
 * written. It is one allocation, so kestrane_builder_free releases it like
 * any builder.
 *
 * Every line of the view is written straight into one buffer, in the order
 * the lines appear, by the renderer of the node it belongs to. A child's
 * subtree is therefore already in place when the child returns, and the
 * renderer that was called from outside (the root, in a translation) takes
 * the whole buffer as its text. The nested renderers hand their parents no
 * text of their own: joining each subtree's text into its parent's would
 * copy every line once per level above it, and the view of a deep tree is
 * already as large as its depth times its lines.
 */
struct tree_view_builder {
    builder base;
    char* view;
    std::size_t size;
    std::size_t capacity;
    int nesting;      /* renderers running now */
    bool over_limit;  /* the view passed its cap: nothing more is written */
    bool too_deep;    /* the stack had no room for a child: nothing more is rendered */
    /* The subtree the renderer called from outside renders, to be measured
     * once the view grows large (see reserve); NULL once measured, or when
     * some slot is not this view's own renderer. */
    const void* root;
    std::size_t (*measure_root)(const void* node, std::size_t blanks, std::size_t total);
    std::size_t root_blanks;
};

tree_view_builder* state_of(builder* self) { return reinterpret_cast<tree_view_builder*>(self); }

/* A view larger than this is measured whole before it grows further. */
constexpr std::size_t kMeasureFrom = std::size_t{1} << 20;

std::size_t blanks_of(void* spaces) { return reinterpret_cast<std::uintptr_t>(spaces); }
void* deeper(void* spaces) { return reinterpret_cast<void*>(blanks_of(spaces) + 2); }

/* Writes `value` in decimal, with a minus sign when negative, and returns
 * the number of characters (at most 11). The view writes several numbers
 * per node, and formatting them through printf cost the tree builder a
 * third of its time. */
std::size_t write_decimal(char* out, int value) {
    char digits[10];
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    return length;
}

/* The line " [result]\n" that ends a label line. */
struct line_tail {
    char text[24];
    std::size_t length;
    explicit line_tail(int result) {
        text[0] = ' ';
        text[1] = '[';
        length = 2 + write_decimal(text + 2, result);
        text[length++] = ']';
        text[length++] = '\n';
        text[length] = '\0';
    }
};

/* Writes a label line into `line`, which has room for it. */
void write_label_line(char* line, std::size_t blanks, const char* label, std::size_t label_length, const line_tail& tail) {
    std::memset(line, ' ', blanks);
    std::memcpy(line + blanks, label, label_length);
    std::memcpy(line + blanks + label_length, tail.text, tail.length + 1);
}

/* Room for `bytes` more bytes of the view, or NULL once the view would pass
 * its cap. */
bool passes_cap(tree_view_builder* state);

char* reserve(tree_view_builder* state, std::size_t bytes) {
    if (state->size + bytes > kMeasureFrom && state->root != nullptr && passes_cap(state)) state->over_limit = true;
    if (state->over_limit || state->size + bytes > KESTRANE_TREE_VIEW_MAX_OUTPUT) {
        state->over_limit = true;
        return nullptr;
    }
    if (state->size + bytes + 1 > state->capacity) {
        const std::size_t grown = 2 * (state->size + bytes + 1);
        state->view = static_cast<char*>(kestrane::checked_realloc(state->view, grown));
        state->capacity = grown;
    }
    return state->view + state->size;
}

void write_label(tree_view_builder* state, void* spaces, const char* label, int result) {
    const line_tail tail(result);
    const std::size_t label_length = std::strlen(label);
    const std::size_t length = blanks_of(spaces) + label_length + tail.length;
    if (char* line = reserve(state, length)) {
        write_label_line(line, blanks_of(spaces), label, label_length, tail);
        state->size += length;
    }
}

/* An int field: its value on a line of its own, without indentation. */
void write_number(tree_view_builder* state, int value) {
    char line[16];
    std::size_t length = write_decimal(line, value);
    line[length++] = '\n';
    line[length] = '\0';
    if (char* at = reserve(state, length)) {
        std::memcpy(at, line, length + 1);
        state->size += length;
    }
}

/* Whether the view goes on to a child at the indentation `spaces`: not
 * past its cap, and with stack to render it (the view recurses once per
 * level of the tree). The stack is measured every eighth level, a few
 * hundred bytes of frames apart, far less than the guard's reserve. */
bool goes_on(builder* self, void* spaces) {
    tree_view_builder* state = state_of(self);
    if (state->over_limit || state->too_deep) return false;
    if (blanks_of(spaces) % 16 != 0 || kestrane::stack_has_room()) return true;
    state->too_deep = true;
    return false;
}

/* A child's subtree, written into the view by the child's renderer; its
 * code is not collected. */
void write_child(build_result* child) {
    if (child == nullptr) return;
    std::free(child->query);
    kestrane::drop_result(child);
}

/*
 * The size of the view of a subtree whose root is indented by `blanks`,
 * added to `total`: what the renderers below would write, measured without
 * writing it. The count stops as soon as it passes the cap, so it goes no
 * deeper into the tree than the renderers could before passing it.
 *
 * The view of a deep tree is large (every level indents two blanks more),
 * and writing the cap's worth of it only to drop it costs far more than
 * counting. Once the view has grown past kMeasureFrom, the whole view is
 * measured, once, and a view that would pass the cap is refused there; the
 * views of everyday statements stay far smaller and are never measured.
 */
constexpr std::size_t kCap = KESTRANE_TREE_VIEW_MAX_OUTPUT;

std::size_t number_line_length(int value) {
    char line[16];
    return write_decimal(line, value) + 1;
}

#define KESTRANE_NODE(kind) std::size_t measure_##kind(const node_##kind* node, std::size_t blanks, std::size_t total);
#include "kestrane_structure.h"

/* A label line ends in " [0]\n": every renderer prints its new result's
 * code, which is 0 at that moment. */
constexpr std::size_t kLabelTail = 5;

#define KESTRANE_NODE(kind)                                                                          \
    std::size_t measure_##kind(const node_##kind* node, std::size_t blanks, std::size_t total) {     \
        total += blanks + sizeof(#kind) - 1 + kLabelTail;                                            \
        if (total > kCap || !kestrane::stack_has_room()) return total;                               \
        if (node != nullptr) {
#define KESTRANE_INT(kind, field) total += number_line_length(node->field);
#define KESTRANE_CHILD(kind, field, child_kind)                                                      \
            if (node->KESTRANE_FIELD_NAME(field) != nullptr && total <= kCap)                        \
                total = measure_##child_kind(node->KESTRANE_FIELD_NAME(field), blanks + 2, total);
#define KESTRANE_NODE_END(kind)                                                                      \
        }                                                                                            \
        return total;                                                                                \
    }
#include "kestrane_structure.h"

/* The measures of the 55 kinds with one signature, for the record. */
#define KESTRANE_NODE(kind)                                                                   \
    std::size_t measure_any_##kind(const void* node, std::size_t blanks, std::size_t total) { \
        return measure_##kind(static_cast<const node_##kind*>(node), blanks, total);          \
    }
#include "kestrane_structure.h"

/* Whether every node slot holds this view's own renderer, as the measure
 * assumes. */
bool renders_by_itself(const builder* self) {
#define KESTRANE_NODE(kind) \
    if (self->build_##kind != kestrane_##kind##_tree_view) return false;
#include "kestrane_structure.h"
    return true;
}

/* The renderer called from outside notes the subtree it renders, for
 * passes_cap. */
void note_root(builder* self, const void* node, void* spaces,
               std::size_t (*measure)(const void*, std::size_t, std::size_t)) {
    tree_view_builder* state = state_of(self);
    if (state->nesting != 0) return;
    state->root = renders_by_itself(self) ? node : nullptr;
    state->measure_root = measure;
    state->root_blanks = blanks_of(spaces);
}

/* Whether the whole view passes the cap; measured once. */
bool passes_cap(tree_view_builder* state) {
    const void* root = std::exchange(state->root, nullptr);
    return state->measure_root(root, state->root_blanks, 0) > kCap;
}

build_result* open_node(builder* self, void* spaces, const char* label) {
    tree_view_builder* state = state_of(self);
    build_result* result = kestrane::make_result();
    ++state->nesting;
    write_label(state, spaces, label, result->build_result);
    return result;
}

/* The renderer called from outside takes the view; a view that passed its
 * cap is dropped, and the translation fails with -3; one that the stack
 * could not hold fails with -2, as every builder's rendering does. */
build_result* close_node(builder* self, build_result* result) {
    tree_view_builder* state = state_of(self);
    if (--state->nesting > 0) return result;
    if (state->over_limit || state->too_deep) {
        std::free(state->view);
        result->build_result = state->over_limit ? -3 : kestrane::missing_part;
    } else {
        result->query = state->view;
    }
    state->view = nullptr;
    state->size = state->capacity = 0;
    state->over_limit = false;
    state->too_deep = false;
    state->root = nullptr;
    return result;
}

}  // namespace

std::size_t kestrane::tree_view_size(const node_main* root) { return measure_main(root, 0, 0); }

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
    auto* made = static_cast<tree_view_builder*>(kestrane::allocate_builder_record(sizeof(tree_view_builder)));
#define KESTRANE_NODE(kind) made->base.build_##kind = kestrane_##kind##_tree_view;
#include "kestrane_structure.h"
    return &made->base;
}

char* kestrane_print(void* count, char* string, int result) {
    const line_tail tail(result);
    const std::size_t label_length = std::strlen(string);
    char* line = static_cast<char*>(kestrane::checked_malloc(blanks_of(count) + label_length + tail.length + 1));
    write_label_line(line, blanks_of(count), string, label_length, tail);
    return line;
}

/* The 55 renderers, each visiting its kind's fields in declared order:
 * int fields as number lines, present children one level deeper; texts and
 * sql_type are never printed. Once the view passes its cap nothing more is
 * rendered, nor once the stack has no room for another level. */
#define KESTRANE_NODE(kind)                                                                      \
    build_result* kestrane_##kind##_tree_view(builder* self, node_##kind* node, void* spaces) {  \
        note_root(self, node, spaces, measure_any_##kind);                                        \
        build_result* result = open_node(self, spaces, #kind);                                   \
        if (node != nullptr) {
#define KESTRANE_INT(kind, field)                                                                \
            if (!state_of(self)->over_limit) write_number(state_of(self), node->field);
#define KESTRANE_CHILD(kind, field, child_kind)                                                  \
            if (node->KESTRANE_FIELD_NAME(field) != nullptr && goes_on(self, deeper(spaces)))    \
                write_child(kestrane_call_build_##child_kind(self, node->KESTRANE_FIELD_NAME(field), deeper(spaces)));
#define KESTRANE_NODE_END(kind)                                                                  \
        }                                                                                        \
        return close_node(self, result);                                                         \
    }
#include "kestrane_structure.h"

}  // extern "C"
