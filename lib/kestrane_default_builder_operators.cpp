/*
 * The standard (PostgreSQL) output of the 45 operators.
 *
 * Every operator is one row of the operator list (name, form, piece, rule),
 * and every form is written by one function below; the 45 slot functions
 * are expanded from the list. The pieces carry their own blanks and no
 * parentheses are added, so the output keeps exactly the grouping of the
 * input's parentheses.
 *
 * The left operand's text is the one that the rest is appended to, in
 * place: a long left-leaning chain such as a = 1 OR a = 2 OR ... renders in
 * time linear in its length.
 */
#include <utility>

#include "kestrane_builder.h"
#include "kestrane_render.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;

namespace {

using binary_rule = int (*)(int, int);
using unary_rule = int (*)(int);

build_result* render_infix(builder* self, node_expression* node, const char* piece, binary_rule rule) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    int left_type = 0, right_type = 0;
    text left = result.render(self, node->expression_1, left_type);
    text right = result.render(self, node->expression_2, right_type);
    node->sql_type = rule(left_type, right_type);
    return result.finish(std::move(left) + piece + std::move(right));
}

build_result* render_prefix(builder* self, node_expression* node, const char* piece, unary_rule rule) {
    slot_result result;
    if (!result.ready(node->expression_1)) return result.release();
    int operand_type = 0;
    text operand = result.render(self, node->expression_1, operand_type);
    node->sql_type = rule(operand_type);
    return result.finish(piece + std::move(operand));
}

build_result* render_postfix(builder* self, node_expression* node, const char* piece, unary_rule rule) {
    slot_result result;
    if (!result.ready(node->expression_1)) return result.release();
    int operand_type = 0;
    text operand = result.render(self, node->expression_1, operand_type);
    node->sql_type = rule(operand_type);
    return result.finish(std::move(operand) + piece);
}

build_result* render_range(builder* self, node_expression* node, const char* piece) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2, node->expression_3)) return result.release();
    text tested = result.render(self, node->expression_1);
    text low = result.render(self, node->expression_2);
    text high = result.render(self, node->expression_3);
    node->sql_type = KESTRANE_TYPE_BOOL;
    return result.finish(std::move(tested) + piece + std::move(low) + " AND " + std::move(high));
}

build_result* render_truth(builder* self, node_expression* node, const char* piece) {
    slot_result result;
    if (!result.ready(node->expression_1, node->const_boolean)) return result.release();
    text tested = result.render(self, node->expression_1);
    text truth = result.render(self, node->const_boolean);
    node->sql_type = KESTRANE_TYPE_BOOL;
    return result.finish(std::move(tested) + piece + std::move(truth));
}

/* The LIKE family requires nothing: an absent part drops out of the text,
 * and the pattern and its ESCAPE part are joined by one blank. */
build_result* render_pattern(builder* self, node_expression* node, const char* piece, binary_rule rule) {
    slot_result result;
    int left_type = 0, right_type = 0;
    text left = result.render(self, node->expression_1, left_type);
    text pattern = result.render(self, node->expression_2, right_type);
    text escape = result.render(self, node->escape);
    node->sql_type = rule(left_type, right_type);
    return result.finish(std::move(left) + piece + blank_join(std::move(pattern), std::move(escape)));
}

build_result* render_overlaps(builder* self, node_expression* node, const char* piece) {
    slot_result result;
    if (!result.ready(node->overlaps_expression_1, node->overlaps_expression_2)) return result.release();
    text first = result.render(self, node->overlaps_expression_1);
    text second = result.render(self, node->overlaps_expression_2);
    node->sql_type = KESTRANE_TYPE_BOOL;
    return result.finish("(" + std::move(first) + piece + std::move(second) + ")");
}

}  // namespace

/* The forms that compute their type pass the row's rule on; the others
 * always give BOOL and take none. */
#define KESTRANE_OPERATOR_RULE_infix(rule) , kestrane_get_result_type_##rule
#define KESTRANE_OPERATOR_RULE_prefix(rule) , kestrane_get_result_type_##rule
#define KESTRANE_OPERATOR_RULE_postfix(rule) , kestrane_get_result_type_##rule
#define KESTRANE_OPERATOR_RULE_pattern(rule) , kestrane_get_result_type_##rule
#define KESTRANE_OPERATOR_RULE_range(rule)
#define KESTRANE_OPERATOR_RULE_truth(rule)
#define KESTRANE_OPERATOR_RULE_overlaps(rule)

extern "C" {

#define KESTRANE_OPERATOR(op, form, piece, rule)                                                        \
    build_result* kestrane_operator_##op##_default_builder(builder* self, node_expression* node, void*) { \
        return render_##form(self, node, piece KESTRANE_OPERATOR_RULE_##form(rule));                   \
    }
#include "kestrane_structure_operators.h"

}  // extern "C"
