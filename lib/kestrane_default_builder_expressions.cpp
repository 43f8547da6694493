/*
 * The standard (PostgreSQL) output of the expression node, CASE with its
 * WHEN list, WHEN items and ELSE, the cast, and one side of OVERLAPS.
 *
 * The expression slot is the hub of every expression: it writes a leaf or
 * a parenthesised sub-expression itself and hands an operator node on, node
 * and all, to the operator slot that the node's operator name picks. The
 * input's own parentheses are parenthesised-expression nodes and come back
 * as they were; the operator slots add others only where their forms need
 * them.
 */
#include <utility>

#include "kestrane_builder.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_render.h"
#include "kestrane_render_spine.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;

namespace {

/*
 * Renders a node that is no operator: a leaf, or a parenthesised
 * sub-expression. The leaves present are all rendered, in a fixed order;
 * the first of generic constant, function call, column reference, cast and
 * CASE that applies gives the text, and every other leaf text is dropped.
 * A column reference applies whenever it is present; the others only when
 * they produced text. Only the constant, the call, the cast, the CASE
 * (the common type of its results) and the parenthesised expression give
 * the node a type.
 */
build_result* render_operand(builder* self, node_expression* node, bool* hand_over) {
    slot_result result;
    int call_type = 0, constant_type = 0, cast_type = 0;
    text call = result.render(self, node->function_call, call_type);
    text column = result.render(self, node->column_reference);
    text constant = result.render(self, node->const_generic, constant_type);
    text cast = result.render(self, node->cast_expression, cast_type);
    text case_text = result.render(self, node->case_expression);

    if (constant.present()) {
        node->sql_type = constant_type;
        return result.finish(std::move(constant));
    }
    if (call.present()) {
        node->sql_type = call_type;
        return result.finish(std::move(call));
    }
    if (node->column_reference != nullptr) return result.finish(std::move(column));
    if (cast.present()) {
        node->sql_type = cast_type;
        return result.finish(std::move(cast));
    }
    if (case_text.present()) {
        node->sql_type = kestrane::case_type(node->case_expression);
        return result.finish(std::move(case_text));
    }

    if (node->expression_2 == nullptr && node->operator_ == nullptr) {
        if (node->expression_1 == nullptr) {
            if (result.code() == 0) result.fail();
            return result.release();
        }
        int inner_type = 0;
        text inner = result.render(self, node->expression_1, inner_type);
        node->sql_type = inner_type;
        return result.finish("(" + std::move(inner) + ")");
    }
    /* Operands without an operator name never come from the grammar; such a
     * node is treated like one whose name matches no operator. */
    *hand_over = node->operator_ != nullptr;
    return result.release();
}

/* Parentheses as a level of a spine: the sub-expression between them,
 * whose type the parenthesised expression takes. */
bool open_parentheses(builder*, kestrane::spine::level& at, slot_result&) {
    at.deep = at.node->expression_1;
    return true;
}
void close_parentheses(builder*, kestrane::spine::level& at, slot_result&, text& inner, int inner_type) {
    at.node->sql_type = inner_type;
    inner.parenthesize();
}

/* Whether a cast's type code names a type: a type name this library does
 * not know gives code 0, whose name is empty, and a cast to it could only
 * be written without its type, which no database takes. Such a cast is
 * refused (code -3, no text). */
bool names_a_type(const node_cast_expression* cast) { return *kestrane_type_to_string(cast->type) != '\0'; }

/* A cast leaf as a level of a spine: the cast's operand is the deep part;
 * the cast node and the expression both take the cast's type. A cast
 * without operand renders nothing, nor does the expression around it, and
 * nor does a refused cast. */
bool open_cast(builder*, kestrane::spine::level& at, slot_result& result) {
    node_cast_expression* cast = at.node->cast_expression;
    if (!result.ready(cast->expression)) return false;
    at.deep = cast->expression;
    return true;
}
void close_cast(builder*, kestrane::spine::level& at, slot_result& result, text& inner, int) {
    node_cast_expression* cast = at.node->cast_expression;
    cast->sql_type = cast->type;
    if (!names_a_type(cast)) {
        result.fail(kestrane::untranslatable);
        inner = text();
        return;
    }
    inner.prepend("CAST(").append(" AS ").append(kestrane::postgresql_type_name(cast->type)).append(")").bind({});
    at.node->sql_type = cast->sql_type;
}

}  // namespace

namespace kestrane::spine {
const form parentheses{open_parentheses, close_parentheses};
const form standard_cast{open_cast, close_cast};
}  // namespace kestrane::spine

extern "C" {

build_result* kestrane_expression_default_builder(builder* self, node_expression* node, void*) {
    /* A column, a constant or a CASE is no level of a spine; anything else
     * may be. */
    if (node->column_reference == nullptr && node->const_generic == nullptr && node->case_expression == nullptr) {
        kestrane::spine::level top;
        if (kestrane::spine::classify(self, node, false, top)) return kestrane::spine::render(self, std::move(top));
    }
    /* Another operator node (OVERLAPS, or an operator slot this library
     * does not know) holds no leaf: it goes straight to its operator slot,
     * without a result made here only to be dropped. */
    if (node->operator_ != nullptr && node->function_call == nullptr && node->column_reference == nullptr &&
        node->const_generic == nullptr && node->cast_expression == nullptr && node->case_expression == nullptr) {
        kestrane::operator_slot slot = kestrane::find_operator_slot(node->operator_);
        if (slot != nullptr) {
            auto* operator_function = self->*slot;
            return operator_function != nullptr ? operator_function(self, node, nullptr) : nullptr;
        }
    }
    bool hand_over = false;
    build_result* rendered = render_operand(self, node, &hand_over);
    if (!hand_over) return rendered;
    kestrane::operator_slot slot = kestrane::find_operator_slot(node->operator_);
    if (slot == nullptr) return rendered;
    /* The operator slot renders the node afresh and writes its type; what
     * was prepared here is dropped. The call is the last thing done, so an
     * operator chain costs one frame per level, not two. */
    std::free(rendered->query);
    std::free(rendered);
    auto* operator_function = self->*slot;
    return operator_function != nullptr ? operator_function(self, node, nullptr) : nullptr;
}

/* Without ELSE the blank of the join stands before the blank of " END":
 * the text then ends in two blanks and END. */
build_result* kestrane_case_expression_default_builder(builder* self, node_case_expression* node, void*) {
    slot_result result;
    if (!result.ready(node->when_list)) return result.release();
    text operand = result.render(self, node->expression);
    text whens = result.render(self, node->when_list);
    text otherwise = result.render(self, node->else_clausule);
    text tail = blank_join(std::move(whens), std::move(otherwise) + " END");
    return result.finish("CASE " + blank_join(std::move(operand), std::move(tail)));
}

build_result* kestrane_when_list_default_builder(builder* self, node_when_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(when_list, when_item), kestrane::blank_form);
}

build_result* kestrane_when_item_default_builder(builder* self, node_when_item* node, void*) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    text condition = result.render(self, node->expression_1);
    text value = result.render(self, node->expression_2);
    return result.finish("WHEN " + std::move(condition) + " THEN " + std::move(value));
}

build_result* kestrane_else_clausule_default_builder(builder* self, node_else_clausule* node, void*) {
    slot_result result;
    if (!result.ready(node->expression)) return result.release();
    return result.finish("ELSE " + result.render(self, node->expression));
}

/* Both input forms, CAST(e AS t) and e::t, come out in the CAST form with
 * PostgreSQL's name of the type. */
build_result* kestrane_cast_expression_default_builder(builder* self, node_cast_expression* node, void*) {
    slot_result result;
    if (!result.ready(node->expression)) return result.release();
    text value = result.render(self, node->expression);
    node->sql_type = node->type;
    if (!names_a_type(node)) {
        result.fail(kestrane::untranslatable);
        return result.release();
    }
    return result.finish("CAST(" + std::move(value) + " AS " + kestrane::postgresql_type_name(node->type) + ")");
}

build_result* kestrane_overlaps_expression_default_builder(builder* self, node_overlaps_expression* node, void*) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    text first = result.render(self, node->expression_1);
    text second = result.render(self, node->expression_2);
    return result.finish(std::move(first) + ", " + std::move(second));
}

}  // extern "C"
