/*
 * The builder: a parent link and one slot per node kind, operator and SQL
 * function, each slot a rendering function or NULL. Rendering always goes
 * through the dispatch functions below, so a derived builder that replaces
 * a slot is used wherever that kind occurs, at any depth.
 *
 * For every slot <slot> (main, operator_addition, function_abs, ...):
 *   kestrane_implements_<slot>(this)           1 when the slot is filled
 *   kestrane_call_build_<slot>(this, node, d)  calls the slot; NULL if empty
 *   kestrane_call_parent_build_<slot>(...)     calls the parent's slot with
 *       the derived builder as `this`; the builder's own slot when there is
 *       no parent or the parent's slot is empty
 */
#ifndef KESTRANE_BUILDER_H
#define KESTRANE_BUILDER_H

#include "kestrane_build_result.h"
#include "kestrane_tree_node.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct builder builder;

#define KESTRANE_SLOT(slot, node_type) \
    typedef build_result* (*kestrane_build_##slot##_function)(builder*, node_type*, void*);
#include "kestrane_builder_slots.h"

struct builder {
    builder* parent;
#define KESTRANE_SLOT(slot, node_type) kestrane_build_##slot##_function build_##slot;
#include "kestrane_builder_slots.h"
};

#define KESTRANE_SLOT(slot, node_type)                                                       \
    int kestrane_implements_##slot(builder* self);                                           \
    build_result* kestrane_call_build_##slot(builder* self, node_type* node, void* data);    \
    build_result* kestrane_call_parent_build_##slot(builder* self, node_type* node, void* data);
#include "kestrane_builder_slots.h"

/* The standard (PostgreSQL) slot functions of the node and operator slots. */
#define KESTRANE_FUNCTION_SLOT(name)
#define KESTRANE_SLOT(slot, node_type) \
    build_result* kestrane_##slot##_default_builder(builder* self, node_type* node, void* data);
#include "kestrane_builder_slots.h"

/* A builder with every node and operator slot set to its standard function
 * and every function slot empty; no parent. */
builder* kestrane_default_builder_create(void);

/* Frees a builder after its parent chain. NULL is ignored. */
void kestrane_builder_free(builder* self);

#ifdef __cplusplus
}

namespace kestrane {

/* The contents of a builder made by kestrane_default_builder_create: every
 * node and operator slot standard, every function slot empty, no parent.
 * Builders are made by copying such contents, one block copy instead of a
 * store per slot. */
constexpr builder standard_slots() {
    builder made{};
#define KESTRANE_FUNCTION_SLOT(name)
#define KESTRANE_SLOT(slot, node_type) made.build_##slot = kestrane_##slot##_default_builder;
#include "kestrane_builder_slots.h"
    return made;
}

/* A new builder record holding a copy of `slots`, released with
 * kestrane_builder_free. */
builder* make_builder(const builder& slots);

}  // namespace kestrane
#endif

#endif
