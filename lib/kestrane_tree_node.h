/*
 * Parse-tree node records and their create and free functions, all expanded
 * from the node-kind list in kestrane_structure.h.
 *
 * Every record begins with `int sql_type`, then holds its fields in the
 * order the list declares them. Nodes are created zero-filled; freeing a
 * node frees its whole subtree with every text it owns, and NULL is ignored
 * at every level.
 */
#ifndef KESTRANE_TREE_NODE_H
#define KESTRANE_TREE_NODE_H

/*
 * Two field names of the tree, `operator` (of node_expression) and `delete`
 * (of node_main), are keywords in C++. C sees them under their own names;
 * C++ sources see them with a trailing underscore. The records are laid out
 * identically either way.
 *
 * KESTRANE_FIELD_NAME(field) gives the name under which the current language
 * sees a field; it is an identity for every other field. The probe trick
 * works because only the two keyword fields have a KESTRANE_FIELD_PROBE_
 * macro that expands to two arguments.
 */
#ifdef __cplusplus
#define KESTRANE_FIELD_PROBE_operator ~, operator_
#define KESTRANE_FIELD_PROBE_delete ~, delete_
#define KESTRANE_FIELD_SECOND(first, second, ...) second
#define KESTRANE_FIELD_SECOND_EXPANDED(...) KESTRANE_FIELD_SECOND(__VA_ARGS__)
#define KESTRANE_FIELD_NAME(field) \
    KESTRANE_FIELD_SECOND_EXPANDED(KESTRANE_FIELD_PROBE_##field, field, ~)
#else
#define KESTRANE_FIELD_NAME(field) field
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every record type can be named before any is defined. */
#define KESTRANE_NODE(kind) typedef struct node_##kind node_##kind;
#include "kestrane_structure.h"

#define KESTRANE_NODE(kind) \
    struct node_##kind {    \
        int sql_type;
#define KESTRANE_CHILD(kind, field, child_kind) node_##child_kind* KESTRANE_FIELD_NAME(field);
#define KESTRANE_INT(kind, field) int field;
#define KESTRANE_TEXT(kind, field) char* KESTRANE_FIELD_NAME(field);
#define KESTRANE_NODE_END(kind) \
    }                           \
    ;
#include "kestrane_structure.h"

#define KESTRANE_NODE(kind)                             \
    node_##kind* kestrane_node_##kind##_create(void);   \
    void kestrane_node_##kind##_free(node_##kind* node);
#include "kestrane_structure.h"

#ifdef __cplusplus
}
#endif

#endif
