#include "kestrane_tree_node.h"

#include <cstdlib>
#include <vector>

#include "kestrane_alloc.h"

namespace {

enum class Kind : unsigned char {
#define KESTRANE_NODE(kind) k_##kind,
#include "kestrane_structure.h"
};

struct Pending {
    Kind kind;
    void* node;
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
    std::vector<Pending> pending;
    pending.push_back({kind, node});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        switch (next.kind) {
#define KESTRANE_NODE(kind)                                    \
    case Kind::k_##kind: {                                     \
        auto* record = static_cast<node_##kind*>(next.node);
#define KESTRANE_CHILD(kind, field, child_kind)                      \
        if (record->KESTRANE_FIELD_NAME(field) != nullptr)           \
            pending.push_back({Kind::k_##child_kind, record->KESTRANE_FIELD_NAME(field)});
#define KESTRANE_TEXT(kind, field) std::free(record->KESTRANE_FIELD_NAME(field));
#define KESTRANE_NODE_END(kind) \
        std::free(record);      \
        break;                  \
    }
#include "kestrane_structure.h"
        }
    }
}

}  // namespace

extern "C" {

#define KESTRANE_NODE(kind)                                                  \
    node_##kind* kestrane_node_##kind##_create(void) {                       \
        return kestrane::allocate_zeroed<node_##kind>();                     \
    }                                                                        \
    void kestrane_node_##kind##_free(node_##kind* node) {                    \
        release_subtree(Kind::k_##kind, node);                               \
    }
#include "kestrane_structure.h"

}  // extern "C"
