/*
 * What an expression node is, read from which of its fields are set (C++
 * only, not exported). The grammar sets one leaf (a call, a column, a
 * constant, a cast, a CASE) or an operator with its operands on each node;
 * these tests say which, for the code that walks or rewrites trees.
 */
#ifndef KESTRANE_TREE_SHAPE_H
#define KESTRANE_TREE_SHAPE_H

#include <string_view>

#include "kestrane_tree_node.h"

namespace kestrane {

/* Whether `node` holds a leaf: a call, a column, a constant, a cast or a
 * CASE. */
inline bool has_leaf(const node_expression* node) {
    return node->function_call != nullptr || node->column_reference != nullptr || node->const_generic != nullptr ||
           node->cast_expression != nullptr || node->case_expression != nullptr;
}

/* Whether `node` is an operator applied to its operands: an operator
 * name and no leaf, whose text is the operator's. */
inline bool is_operation(const node_expression* node) {
    return node != nullptr && node->operator_ != nullptr && !has_leaf(node);
}

/* Whether `node` is a parenthesised sub-expression and nothing else: no
 * leaf, no operator, its one operand in expression_1. */
inline bool is_parentheses(const node_expression* node) {
    return node != nullptr && !has_leaf(node) && node->operator_ == nullptr && node->expression_2 == nullptr &&
           node->expression_1 != nullptr;
}

/* The cast leaf alone: a cast and no other leaf, no operator, no operand. */
inline bool is_cast_leaf(const node_expression* node) {
    return node->cast_expression != nullptr && node->function_call == nullptr && node->column_reference == nullptr &&
           node->const_generic == nullptr && node->case_expression == nullptr && node->operator_ == nullptr &&
           node->expression_1 == nullptr && node->expression_2 == nullptr;
}

/* The constant that `node` is, with no other leaf and no operator; NULL
 * for anything else. */
inline const node_const_generic* constant_leaf(const node_expression* node) {
    if (node == nullptr || node->const_generic == nullptr || node->function_call != nullptr ||
        node->column_reference != nullptr || node->cast_expression != nullptr || node->case_expression != nullptr ||
        node->operator_ != nullptr)
        return nullptr;
    return node->const_generic;
}

/* Whether `node` is a column reference and nothing else. */
inline bool is_column_leaf(const node_expression* node) {
    return node != nullptr && node->column_reference != nullptr && node->function_call == nullptr &&
           node->const_generic == nullptr && node->cast_expression == nullptr && node->case_expression == nullptr &&
           node->operator_ == nullptr;
}

/* What `node` is under its parentheses and minus signs (a number written
 * -(-1), say), and whether an odd number of minus signs stands before it. */
struct signed_part {
    const node_expression* node;
    bool negative;
};
inline signed_part under_signs(const node_expression* node) {
    bool negative = false;
    for (;;) {
        if (is_parentheses(node)) {
            node = node->expression_1;
        } else if (is_operation(node) && std::string_view(node->operator_) == "operator_uminus") {
            negative = !negative;
            node = node->expression_1;
        } else {
            return {node, negative};
        }
    }
}

}  // namespace kestrane

#endif
