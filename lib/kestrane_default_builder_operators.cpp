/*
 * The standard (PostgreSQL) output of the 45 operators.
 *
 * Every operator is one row of the operator list (name, form, piece, rule),
 * and every form is written by one function below; the 45 slot functions
 * are expanded from the list. The pieces carry their own blanks. The tree
 * groups the operators as PostgreSQL reads the input, so written as typed
 * they read back the same; an operand goes in parentheses only where a
 * piece written otherwise than typed (LIKE for ~~) would be read otherwise,
 * or where the target would not read two operators side by side (see
 * kestrane_render_binding.h).
 */
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrane_builder.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_render.h"
#include "kestrane_render_binding.h"
#include "kestrane_render_spine.h"
#include "kestrane_text.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;

namespace {

enum class form { infix, prefix, postfix, call, range, truth, pattern, overlaps };

using binary_rule = int (*)(int, int);
using unary_rule = int (*)(int);

struct operator_row {
    std::string_view name; /* as an expression node names it */
    form shape;
    const char* piece;
    binary_rule two_operands; /* the type rule of infix and pattern rows */
    unary_rule one_operand;   /* the type rule of prefix, postfix and call rows */
    kestrane::operator_slot slot;
    kestrane_build_operator_multiplicity_function standard;
    kestrane::role as; /* how its piece binds (see kestrane_render_binding.h) */
};

/* Each form takes the one kind of rule that it applies; range, truth and
 * overlaps always give BOOL and name none. */
#define KESTRANE_RULES_infix(rule) kestrane_get_result_type_##rule, nullptr
#define KESTRANE_RULES_pattern(rule) kestrane_get_result_type_##rule, nullptr
#define KESTRANE_RULES_prefix(rule) nullptr, kestrane_get_result_type_##rule
#define KESTRANE_RULES_postfix(rule) nullptr, kestrane_get_result_type_##rule
#define KESTRANE_RULES_call(rule) nullptr, kestrane_get_result_type_##rule
#define KESTRANE_RULES_range(rule) nullptr, nullptr
#define KESTRANE_RULES_truth(rule) nullptr, nullptr
#define KESTRANE_RULES_overlaps(rule) nullptr, nullptr

/* In slot order. */
constexpr std::array kOperators{
#define KESTRANE_OPERATOR(op, shape, piece, rule, as)                                           \
    operator_row{"operator_" #op,         form::shape,                                          \
                 piece,                   KESTRANE_RULES_##shape(rule),                         \
                 &builder::build_operator_##op, kestrane_operator_##op##_default_builder,     \
                 kestrane::role::as},
#include "kestrane_structure_operators.h"
};

enum operator_index : std::size_t {
#define KESTRANE_OPERATOR(op, shape, piece, rule, role) index_##op,
#include "kestrane_structure_operators.h"
};

constexpr kestrane::name_index<kOperators.size()> kOperatorNames{kOperators, &operator_row::name};

const operator_row* find_row(const char* name) {
    const int row = kOperatorNames.find(name);
    return row < 0 ? nullptr : &kOperators[static_cast<std::size_t>(row)];
}

bool has_required_parts(const node_expression* node, form shape) {
    switch (shape) {
        case form::infix: return node->expression_1 != nullptr && node->expression_2 != nullptr;
        case form::prefix:
        case form::postfix:
        case form::call: return node->expression_1 != nullptr;
        case form::range:
            return node->expression_1 != nullptr && node->expression_2 != nullptr && node->expression_3 != nullptr;
        case form::truth: return node->expression_1 != nullptr && node->const_boolean != nullptr;
        case form::pattern: return true;
        case form::overlaps: return node->overlaps_expression_1 != nullptr && node->overlaps_expression_2 != nullptr;
    }
    return false;
}

/*
 * Whether a prefix operator's piece and its operand's text would read as
 * one longer operator: PostgreSQL takes a run of operator characters for a
 * single operator name, so @ followed by -2.5 is the operator @-, and ~
 * followed by ~5 is ~~ (LIKE). A blank then goes between them; a piece
 * that ends in a blank ("- ", "NOT ") keeps its text as it is.
 */
bool merges_with_operand(std::string_view piece, std::string_view operand) {
    constexpr std::string_view operator_characters = "+-*/<>=~!@#%^&|`?";
    return !piece.empty() && piece.back() != ' ' && !operand.empty() &&
           operator_characters.find(operand.front()) != std::string_view::npos;
}

const operator_row& row_of(const kestrane::spine::level& at) { return *static_cast<const operator_row*>(at.row); }

/*
 * An operator as a level of a spine. The deep operand is the first, the
 * one a left-leaning chain such as a = 1 OR a = 2 OR ... nests in; an infix
 * operator whose first operand is no level but whose second is (b = c = a,
 * NOT NOT a) follows the second, rendering the first before it.
 */
bool open_operator(builder* self, kestrane::spine::level& at, slot_result& result) {
    node_expression* node = at.node;
    const operator_row& row = row_of(at);
    if (!has_required_parts(node, row.shape)) {
        result.fail();
        return false;
    }
    at.deep_second = row.shape == form::infix && !kestrane::spine::might_nest(self, node->expression_1) &&
                     kestrane::spine::might_nest(self, node->expression_2);
    if (at.deep_second) {
        at.before = result.render(self, node->expression_1, at.before_type);
        at.deep = node->expression_2;
    } else {
        at.deep = node->expression_1;
    }
    return true;
}

/* The texts of the parts around the deep operand, joined with no
 * separator (the pieces carry their blanks), and the type of the row's
 * rule. Each operand goes in parentheses where the target would read it
 * otherwise beside the operator (the input's own text never needs them;
 * a piece written otherwise than the input did, LIKE for ~~, may), and the
 * text binds as the operator does. */
void close_operator(builder* self, kestrane::spine::level& at, slot_result& result, text& inner, int inner_type) {
    using kestrane::operator_shape;
    node_expression* node = at.node;
    const operator_row& row = row_of(at);
    using kestrane::placed;
    const kestrane::grammar& target = kestrane::target_grammar(self);
    const kestrane::place before_operator = kestrane::place_before(target, row.as);
    const kestrane::place after_operator = kestrane::place_after(target, row.as);
    int other_type = 0;
    switch (row.shape) {
        case form::infix:
            if (at.deep_second) {
                node->sql_type = row.two_operands(at.before_type, inner_type);
                const kestrane::binding first = placed(at.before, before_operator);
                const kestrane::binding second = placed(inner, after_operator);
                inner.prepend(row.piece).prepend(at.before.view());
                inner.bind(kestrane::applied(target, row.as, operator_shape::infix, first, second));
            } else {
                text right = result.render(self, node->expression_2, other_type);
                node->sql_type = row.two_operands(inner_type, other_type);
                const kestrane::binding first = placed(inner, before_operator);
                const kestrane::binding second = placed(right, after_operator);
                inner.append(row.piece).append(right.view());
                inner.bind(kestrane::applied(target, row.as, operator_shape::infix, first, second));
            }
            return;
        case form::prefix: {
            node->sql_type = row.one_operand(inner_type);
            const kestrane::binding operand = placed(inner, after_operator);
            if (merges_with_operand(row.piece, inner.view())) inner.prepend(" ");
            inner.prepend(row.piece);
            inner.bind(kestrane::applied(target, row.as, operator_shape::prefix, {}, operand));
            return;
        }
        case form::postfix: {
            node->sql_type = row.one_operand(inner_type);
            const kestrane::binding operand = placed(inner, before_operator);
            inner.append(row.piece);
            inner.bind(kestrane::applied(target, row.as, operator_shape::postfix, operand, {}));
            return;
        }
        case form::call:
            node->sql_type = row.one_operand(inner_type);
            inner.prepend("(").prepend(row.piece);
            inner.append(")").bind({});
            return;
        case form::range: {
            text low = result.render(self, node->expression_2);
            text high = result.render(self, node->expression_3);
            node->sql_type = KESTRANE_TYPE_BOOL;
            const kestrane::range_places places = kestrane::between_places(target);
            const kestrane::binding value = placed(inner, places.value);
            placed(low, places.low);
            const kestrane::binding upper = placed(high, places.high);
            inner.append(row.piece).append(low.view()).append(" AND ").append(high.view());
            inner.bind(kestrane::applied(target, row.as, operator_shape::infix, value, upper));
            return;
        }
        case form::truth: {
            text truth = result.render(self, node->const_boolean);
            node->sql_type = KESTRANE_TYPE_BOOL;
            const kestrane::binding operand = placed(inner, before_operator);
            inner.append(row.piece).append(truth.view());
            inner.bind(kestrane::applied(target, row.as, operator_shape::postfix, operand, {}));
            return;
        }
        case form::pattern: {
            /* The pattern and its ESCAPE part are joined by one blank. */
            text pattern = result.render(self, node->expression_2, other_type);
            text escape = result.render(self, node->escape);
            node->sql_type = row.two_operands(inner_type, other_type);
            const kestrane::binding value = placed(inner, before_operator);
            const kestrane::binding pattern_binding = placed(pattern, after_operator);
            inner.append(row.piece).append(blank_join(std::move(pattern), std::move(escape)).view());
            inner.bind(kestrane::applied(target, row.as, operator_shape::infix, value, pattern_binding));
            return;
        }
        case form::overlaps: return;
    }
}

constexpr kestrane::spine::form kOperatorLevel{open_operator, close_operator};

/* Each side is put between parentheses around the middle piece. */
build_result* render_overlaps(builder* self, node_expression* node, const operator_row& row) {
    slot_result result;
    if (!result.ready(node->overlaps_expression_1, node->overlaps_expression_2)) return result.release();
    text first = result.render(self, node->overlaps_expression_1);
    text second = result.render(self, node->overlaps_expression_2);
    node->sql_type = KESTRANE_TYPE_BOOL;
    return result.finish("(" + std::move(first) + row.piece + std::move(second) + ")");
}

build_result* render_operator(builder* self, node_expression* node, const operator_row& row) {
    if (row.shape == form::overlaps) return render_overlaps(self, node, row);
    kestrane::spine::level top;
    top.node = node;
    top.shape = &kOperatorLevel;
    top.row = &row;
    return kestrane::spine::render(self, std::move(top));
}

}  // namespace

namespace kestrane {

operator_slot find_operator_slot(const char* name) {
    const operator_row* row = find_row(name);
    return row == nullptr ? nullptr : row->slot;
}

namespace spine {

const form* operator_level(builder* self, const char* name, const void** row) {
    const operator_row* found = find_row(name);
    if (found == nullptr) return nullptr;
    auto* function = self->*found->slot;
    if (function == nullptr) return nullptr;
    if (function != found->standard) return mysql_operator(function, row);
    if (found->shape == ::form::overlaps) return nullptr;
    *row = found;
    return &kOperatorLevel;
}

}  // namespace spine

}  // namespace kestrane

extern "C" {

#define KESTRANE_OPERATOR(op, shape, piece, rule, role)                                                  \
    build_result* kestrane_operator_##op##_default_builder(builder* self, node_expression* node, void*) { \
        return render_operator(self, node, kOperators[index_##op]);                                       \
    }
#include "kestrane_structure_operators.h"

}  // extern "C"
