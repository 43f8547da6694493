#include "kestrane_tree_view_builder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kestrane_alloc.h"
#include "kestrane_render.h"

namespace {

/*
 * A view being written: one buffer that holds its lines in the order they
 * appear.
 *
 * A renderer called by a renderer of the same view (its parent, which
 * found the child's slot holding the view's own renderer) writes its lines
 * straight into the parent's buffer and hands back nothing, so a child's
 * subtree is in place when the child returns. Joining each subtree's text
 * into its parent's instead would copy every line once per level above it,
 * and the view of a deep tree is already as large as its depth times its
 * lines. Any other call of a renderer (the library's, or a caller's slot
 * that wraps one) opens a view of its own and returns its text; a child
 * rendered by a slot that is not the view's own renderer returns its text,
 * which is appended at its place.
 *
 * So a renderer uses nothing but what every builder record has, and works
 * in any record, beside any other slots.
 */
struct view {
    char* lines = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    /* The child whose renderer is called next to write into this view. */
    const void* joining = nullptr;
    /* The subtree of the view, to be measured once the view grows large
     * (see reserve); NULL once measured, or when some node slot of the
     * builder is not the view's own renderer. */
    const void* root = nullptr;
    std::size_t (*measure_root)(const void* node, std::size_t blanks, std::size_t total) = nullptr;
    std::size_t root_blanks = 0;
};

/* The view that the renderers of this thread write now. */
thread_local view* current_view = nullptr;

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

/*
 * The size of the view of a subtree whose root is indented by `blanks`,
 * added to `total`: what the renderers below would write, measured without
 * writing it. The count stops as soon as it passes the cap, so it goes no
 * deeper into the tree than the renderers could before passing it, and
 * where the stack has no room for a level, which leaves it short.
 *
 * The view of a deep tree is large (every level indents two blanks more),
 * and writing the cap's worth of it only to drop it costs far more than
 * counting. Once a view has grown past kMeasureFrom, the whole view is
 * measured, once, and a view that would pass the cap is refused there; the
 * views of everyday statements stay far smaller and are never measured.
 */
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
        const std::size_t cap = kestrane::max_text_size();                                           \
        total += blanks + sizeof(#kind) - 1 + kLabelTail;                                            \
        if (total > cap || !kestrane::stack_has_room()) return total;                                \
        if (node != nullptr) {
#define KESTRANE_INT(kind, field) total += number_line_length(node->field);
#define KESTRANE_CHILD(kind, field, child_kind)                                                      \
            if (node->KESTRANE_FIELD_NAME(field) != nullptr && total <= cap)                         \
                total = measure_##child_kind(node->KESTRANE_FIELD_NAME(field), blanks + 2, total);
#define KESTRANE_NODE_END(kind)                                                                      \
        }                                                                                            \
        return total;                                                                                \
    }
#include "kestrane_structure.h"

/* The measures of the 55 kinds with one signature, for the view. */
#define KESTRANE_NODE(kind)                                                                   \
    std::size_t measure_any_##kind(const void* node, std::size_t blanks, std::size_t total) { \
        return measure_##kind(static_cast<const node_##kind*>(node), blanks, total);          \
    }
#include "kestrane_structure.h"

/* Whether every node slot holds the view's own renderer, as the measure
 * assumes. */
bool renders_by_itself(const builder* self) {
#define KESTRANE_NODE(kind) \
    if (self->build_##kind != kestrane_##kind##_tree_view) return false;
#include "kestrane_structure.h"
    return true;
}

/* Room for `bytes` more bytes of the view, or NULL once the view would pass
 * the cap, which stops the rendering. */
char* reserve(view& into, std::size_t bytes) {
    if (kestrane::rendering.stopped != 0) return nullptr;
    const std::size_t cap = kestrane::max_text_size();
    bool passes = bytes > cap || into.size > cap - bytes;
    if (!passes && into.size + bytes > kMeasureFrom && into.root != nullptr) {
        const void* root = std::exchange(into.root, nullptr);
        passes = into.measure_root(root, into.root_blanks, 0) > cap;
    }
    if (passes) {
        kestrane::stop_rendering(kestrane::untranslatable);
        return nullptr;
    }
    if (into.size + bytes + 1 > into.capacity) {
        const std::size_t grown = 2 * (into.size + bytes + 1);
        into.lines = static_cast<char*>(kestrane::checked_realloc(into.lines, grown));
        into.capacity = grown;
    }
    return into.lines + into.size;
}

void append(view& into, const char* piece, std::size_t length) {
    if (char* at = reserve(into, length)) {
        std::memcpy(at, piece, length);
        into.size += length;
        into.lines[into.size] = '\0';
    }
}

/*
 * One renderer at work: it writes into the view of the renderer that
 * called it, when that one did, or else into a view of its own, which it
 * returns. Nothing is written or rendered once the rendering is stopped
 * (its text passed the cap, or no stack could be had for a level); a
 * renderer of its own view then returns the code it stopped with and no
 * text, as every slot does.
 */
class writer {
public:
    writer(builder* self, const void* node, void* spaces,
           std::size_t (*measure)(const void*, std::size_t, std::size_t))
        : spaces_(spaces) {
        if (current_view != nullptr && node != nullptr && current_view->joining == node) {
            into_ = current_view;
            into_->joining = nullptr;
            return;
        }
        into_ = &own_;
        outer_ = std::exchange(current_view, &own_);
        if (renders_by_itself(self)) {
            own_.root = node;
            own_.measure_root = measure;
            own_.root_blanks = blanks_of(spaces);
        }
    }
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;
    ~writer() {
        if (into_ == &own_) {
            current_view = outer_;
            std::free(own_.lines);
        }
    }

    /* The node's line: indentation, label and " [0]". */
    void label(const char* kind, std::size_t kind_length) {
        const line_tail tail(0);
        const std::size_t blanks = blanks_of(spaces_);
        if (char* line = reserve(*into_, blanks + kind_length + tail.length)) {
            write_label_line(line, blanks, kind, kind_length, tail);
            into_->size += blanks + kind_length + tail.length;
        }
    }

    /* An int field: its value on a line of its own, without indentation. */
    void number(int value) {
        char line[16];
        std::size_t length = write_decimal(line, value);
        line[length++] = '\n';
        append(*into_, line, length);
    }

    /* A child, one level deeper, through `call` (its dispatch function);
     * `joins` tells that the child's slot is the view's own renderer,
     * which writes into this view. The child's code is not collected. */
    template <typename Call>
    void child(const void* node, bool joins, Call&& call) {
        if (kestrane::rendering.stopped != 0) return;
        build_result* rendered = nullptr;
        if (joins) into_->joining = node;
        kestrane::on_stack_with_room([&] { rendered = call(deeper(spaces_)); });
        into_->joining = nullptr;
        if (rendered == nullptr) return;
        if (rendered->query != nullptr) append(*into_, rendered->query, std::strlen(rendered->query));
        std::free(rendered->query);
        kestrane::drop_result(rendered);
    }

    /* What the renderer returns: nothing when it wrote into its caller's
     * view; else a result with its view as text. */
    build_result* finish() {
        if (into_ != &own_) return nullptr;
        build_result* result = kestrane::make_result();
        if (kestrane::rendering.stopped != 0) {
            result->build_result = kestrane::rendering.stopped;
        } else {
            result->query = std::exchange(own_.lines, nullptr);
        }
        return result;
    }

private:
    kestrane::slot_scope scope_;
    void* spaces_;
    view own_;
    view* into_ = nullptr;
    view* outer_ = nullptr;
};

/* The builder record: no parent, the 55 node slots holding the renderers,
 * every other slot empty. */
constexpr builder tree_view_slots() {
    builder made{};
#define KESTRANE_NODE(kind) made.build_##kind = kestrane_##kind##_tree_view;
#include "kestrane_structure.h"
    return made;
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
    static constexpr builder slots = tree_view_slots();
    return kestrane::make_builder(slots);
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
 * sql_type are never printed. */
#define KESTRANE_NODE(kind)                                                                      \
    build_result* kestrane_##kind##_tree_view(builder* self, node_##kind* node, void* spaces) {  \
        writer view(self, node, spaces, measure_any_##kind);                                      \
        view.label(#kind, sizeof(#kind) - 1);                                                    \
        if (node != nullptr) {
#define KESTRANE_INT(kind, field) view.number(node->field);
#define KESTRANE_CHILD(kind, field, child_kind)                                                  \
            if (node->KESTRANE_FIELD_NAME(field) != nullptr)                                     \
                view.child(node->KESTRANE_FIELD_NAME(field),                                     \
                           self->build_##child_kind == kestrane_##child_kind##_tree_view,        \
                           [&](void* depth) {                                                    \
                               return kestrane_call_build_##child_kind(                          \
                                   self, node->KESTRANE_FIELD_NAME(field), depth);               \
                           });
#define KESTRANE_NODE_END(kind)                                                                  \
        }                                                                                        \
        return view.finish();                                                                    \
    }
#include "kestrane_structure.h"

}  // extern "C"
