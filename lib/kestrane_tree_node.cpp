#include "kestrane_tree_node.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kestrane_alloc.h"

namespace {

enum class Kind : unsigned char {
#define KESTRANE_NODE(kind) k_##kind,
#include "kestrane_structure.h"
};

constexpr std::size_t kind_count = 0
#define KESTRANE_NODE(kind) +1
#include "kestrane_structure.h"
    ;

struct Pending {
    Kind kind;
    void* node;
};

/*
 * Node records freed with their tree, kept by kind for the next parse. A
 * translation makes and frees some fifty nodes; taking the records of the
 * last statement's tree again spares every one of them a trip through the
 * allocator. At most `per_kind` records of each kind are kept, in a table
 * that each thread allocates when it first frees a node and that is freed,
 * with the records, when the thread ends.
 *
 * The thread-local pointer to the table has nothing to construct or
 * destroy, so reaching it costs no more than any thread-local variable; the
 * object that frees the table when the thread ends is made once, with the
 * table.
 */
constexpr int per_kind = 32;

/* The record size of each kind, by its position in the kind list. */
constexpr std::size_t record_sizes[] = {
#define KESTRANE_NODE(kind) sizeof(node_##kind),
#include "kestrane_structure.h"
};
/*
 * Texts freed with their nodes are kept the same way, by size class, for
 * the tokenizer's and the grammar's copies of the next parse: a statement
 * hands out some fifteen token texts, and the C library takes a slow path
 * for most of them when a whole tree's texts are freed at once. Class c
 * holds blocks with room for at least (c + 1) * 16 bytes.
 */
constexpr std::size_t text_step = 16;
constexpr std::size_t text_classes = 4;
constexpr int per_text_class = 64;

struct spare_table {
    kestrane::record_shelf<per_kind> shelves[kind_count];
    kestrane::record_shelf<per_text_class> texts[text_classes];
};

/* NULL until the thread first keeps a node. */
thread_local spare_table* spares = nullptr;
/* Set once the table was freed at the thread's end: a node freed after
 * that (by another object's destructor) goes straight to the heap. */
thread_local bool spares_closed = false;

/* Frees the thread's table with everything kept in it. */
void free_spares() {
    if (spares == nullptr) return;
    for (std::size_t k = 0; k < kind_count; ++k) spares->shelves[k].drain(record_sizes[k]);
    for (std::size_t c = 0; c < text_classes; ++c) spares->texts[c].drain((c + 1) * text_step);
    std::free(spares);
    spares = nullptr;
}

void free_spares_at_thread_end() {
    spares_closed = true;
    free_spares();
}

void* take_spare(Kind kind) {
    if (spares == nullptr) return nullptr;
    const auto k = static_cast<std::size_t>(kind);
    return spares->shelves[k].take(record_sizes[k]);
}

/* The table to keep freed records in, made when the thread first frees a
 * node; NULL once the thread's end has freed it. */
spare_table* spare_table_for_keeping() {
    if (spares == nullptr && !spares_closed) {
        spares = kestrane::allocate_zeroed<spare_table>();
        kestrane::thread_end_hook<free_spares_at_thread_end>::arm();
    }
    return spares;
}

/* Inlined at the end of each kind's case in release_subtree, where the
 * kind, and so its record size, is a constant. */
[[gnu::always_inline]] inline void keep_spare(spare_table* table, Kind kind, void* record) {
    const auto k = static_cast<std::size_t>(kind);
    if (table == nullptr || !table->shelves[k].keep(record, record_sizes[k])) std::free(record);
}

/* Keeps a text freed with its node for a later copy, or frees it. */
[[gnu::always_inline]] inline void keep_text(spare_table* table, char* text) {
    if (text == nullptr) return;
    if (table != nullptr) {
        const std::size_t room = malloc_usable_size(text) / text_step;
        if (room >= 1) {
            const std::size_t c = std::min(room, text_classes) - 1;
            if (table->texts[c].keep(text, (c + 1) * text_step)) return;
        }
    }
    std::free(text);
}

/* A zero-filled record of a node kind, a kept one when there is one. */
template <typename Node>
Node* make_node(Kind kind) {
    if (void* kept = take_spare(kind)) return static_cast<Node*>(std::memset(kept, 0, sizeof(Node)));
    return kestrane::allocate_zeroed<Node>();
}

/*
 * The children still to be freed. Most trees are small and shallow, so the
 * first entries live in the frame; only a tree with more pending children
 * than that spills to the heap.
 */
class pending_stack {
public:
    pending_stack() = default;
    pending_stack(const pending_stack&) = delete;
    pending_stack& operator=(const pending_stack&) = delete;
    ~pending_stack() {
        if (entries_ != inline_) std::free(entries_);
    }

    bool empty() const { return size_ == 0; }
    Pending pop() { return entries_[--size_]; }
    /* Inlined at each of the hundred places that push a child. */
    [[gnu::always_inline]] void push(Pending next) {
        if (size_ == capacity_) grow();
        entries_[size_++] = next;
    }

private:
    void grow() {
        const std::size_t grown = capacity_ * 2;
        auto* moved = static_cast<Pending*>(kestrane::checked_malloc(grown * sizeof(Pending)));
        std::memcpy(moved, entries_, size_ * sizeof(Pending));
        if (entries_ != inline_) std::free(entries_);
        entries_ = moved;
        capacity_ = grown;
    }

    Pending inline_[64];
    Pending* entries_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 64;
};

/*
 * Frees a subtree with an explicit stack instead of recursion: lists are
 * chains and long operator sequences are left-leaning chains, so a tree can
 * be a million levels deep, far more than the thread's stack could hold as
 * recursive calls. The stack holds the children still to be freed; each
 * node's texts and the node itself are released as soon as its children are
 * pushed.
 */
void release_subtree(Kind kind, void* node) {
    if (node == nullptr) return;
    spare_table* const table = spare_table_for_keeping();
    pending_stack pending;
    /* The last child of a node is freed next without a trip through the
     * stack; the others wait there. */
    Pending current{kind, node};
    for (;;) {
        Pending next{Kind{}, nullptr};
        switch (current.kind) {
#define KESTRANE_NODE(kind)                                    \
    case Kind::k_##kind: {                                     \
        auto* record = static_cast<node_##kind*>(current.node);
#define KESTRANE_CHILD(kind, field, child_kind)                           \
        if (record->KESTRANE_FIELD_NAME(field) != nullptr) {              \
            if (next.node != nullptr) pending.push(next);                 \
            next = {Kind::k_##child_kind, record->KESTRANE_FIELD_NAME(field)}; \
        }
#define KESTRANE_TEXT(kind, field) keep_text(table, record->KESTRANE_FIELD_NAME(field));
#define KESTRANE_NODE_END(kind)          \
        keep_spare(table, Kind::k_##kind, record);         \
        break;                           \
    }
#include "kestrane_structure.h"
        }
        if (next.node != nullptr)
            current = next;
        else if (!pending.empty())
            current = pending.pop();
        else
            break;
    }
}

}  // namespace

char* kestrane::copy_node_text(const char* text, std::size_t length) {
    const std::size_t size = length + 1;
    const std::size_t c = (size + text_step - 1) / text_step;
    void* block = nullptr;
    if (c <= text_classes) {
        if (spares != nullptr) block = spares->texts[c - 1].take(c * text_step);
        if (block == nullptr) block = kestrane::checked_malloc(c * text_step);
    } else {
        block = kestrane::checked_malloc(size);
    }
    auto* copy = static_cast<char*>(block);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

extern "C" {

#define KESTRANE_NODE(kind)                                                  \
    node_##kind* kestrane_node_##kind##_create(void) {                       \
        return make_node<node_##kind>(Kind::k_##kind);                       \
    }                                                                        \
    void kestrane_node_##kind##_free(node_##kind* node) {                    \
        release_subtree(Kind::k_##kind, node);                               \
    }
#include "kestrane_structure.h"

}  // extern "C"

void kestrane::release_kept_nodes() { free_spares(); }
