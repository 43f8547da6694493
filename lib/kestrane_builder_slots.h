/*
 * The builder's 193 slots in record order, expanded from the three schema
 * lists: the 55 node kinds, then the 45 operators, then the 93 functions.
 *
 *   KESTRANE_SLOT(slot, node_type)
 *
 * `slot` is the slot's name without `build_` (main, operator_addition,
 * function_abs); `node_type` the record type its functions take. Define
 * KESTRANE_NODE_SLOT, KESTRANE_OPERATOR_SLOT or KESTRANE_FUNCTION_SLOT
 * instead to expand one group alone (each defaults to KESTRANE_SLOT).
 *
 * Included several times; no include guard, and every macro it uses is
 * undefined at the end.
 */

#ifndef KESTRANE_SLOT
#define KESTRANE_SLOT(slot, node_type)
#endif
#ifndef KESTRANE_NODE_SLOT
#define KESTRANE_NODE_SLOT(kind) KESTRANE_SLOT(kind, node_##kind)
#endif
#ifndef KESTRANE_OPERATOR_SLOT
#define KESTRANE_OPERATOR_SLOT(op) KESTRANE_SLOT(operator_##op, node_expression)
#endif
#ifndef KESTRANE_FUNCTION_SLOT
#define KESTRANE_FUNCTION_SLOT(name) KESTRANE_SLOT(function_##name, node_function_call)
#endif

#define KESTRANE_NODE(kind) KESTRANE_NODE_SLOT(kind)
#include "kestrane_structure.h"

#define KESTRANE_OPERATOR(op, form, piece, rule, role) KESTRANE_OPERATOR_SLOT(op)
#include "kestrane_structure_operators.h"

#define KESTRANE_FUNCTION(name, rule) KESTRANE_FUNCTION_SLOT(name)
#include "kestrane_structure_functions.h"

#undef KESTRANE_SLOT
#undef KESTRANE_NODE_SLOT
#undef KESTRANE_OPERATOR_SLOT
#undef KESTRANE_FUNCTION_SLOT
