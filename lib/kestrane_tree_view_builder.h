/*
 * The tree builder: prints the parse tree as indented lines, one line per
 * node with its kind's name, and the values of the node's int fields on
 * lines of their own. It shows structure only: no names, literals,
 * operators or types.
 */
#ifndef KESTRANE_TREE_VIEW_BUILDER_H
#define KESTRANE_TREE_VIEW_BUILDER_H

#include "kestrane.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The view's size grows with the depth of the tree times its lines (every
 * level indents two blanks more), so a long list, a deep chain in the
 * tree, would give gigabytes: a view that would pass the output cap of
 * every builder (KESTRANE_OUTPUT_CAP_BASE and so many bytes per byte of
 * statement, lib/kestrane.h) fails with code -3.
 *
 * The renderers work in any builder record: a child rendered by a slot
 * that is not the view's own renderer has its text put at its place, and a
 * renderer called on its own returns its subtree's text.
 */

extern kestrane_builder_info kestrane_tree_view_builder_info;

builder* kestrane_tree_view_builder_create(void);
kestrane_builder_info* kestrane_tree_view_builder_get_info(void);

/* One line of the view: `count` blanks (the pointer's value), the label,
 * " [", result, "]" and a line break, as a new heap text. */
char* kestrane_print(void* count, char* string, int result);

#define KESTRANE_NODE(kind) \
    build_result* kestrane_##kind##_tree_view(builder* self, node_##kind* node, void* spaces);
#include "kestrane_structure.h"

#ifdef __cplusplus
}

#include <cstddef>

namespace kestrane {
/* The size in bytes of the view of the statement `root`, counted without
 * writing it; the count stops once it passes the cap of the rendering
 * under way (kestrane::max_text_size). */
std::size_t tree_view_size(const node_main* root);
}  // namespace kestrane
#endif

#endif
