/*
 * The standard (PostgreSQL) output of the 45 operators.
 *
 * Every operator is one row of the operator list (name, form, piece, rule),
 * and every form is written by one function below; the 45 slot functions
 * are expanded from the list. The pieces carry their own blanks and no
 * parentheses are added, so the output keeps exactly the grouping of the
 * input's parentheses.
 */
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrane_builder.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_render.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;

namespace {

enum class form { infix, prefix, postfix, range, truth, pattern, overlaps };

using binary_rule = int (*)(int, int);
using unary_rule = int (*)(int);

struct operator_row {
    std::string_view name; /* as an expression node names it */
    form shape;
    const char* piece;
    binary_rule two_operands; /* the type rule of infix and pattern rows */
    unary_rule one_operand;   /* the type rule of prefix and postfix rows */
    kestrane::operator_slot slot;
    kestrane_build_operator_multiplicity_function standard;
};

/* Each form takes the one kind of rule that it applies; range, truth and
 * overlaps always give BOOL and name none. */
#define KESTRANE_RULES_infix(rule) kestrane_get_result_type_##rule, nullptr
#define KESTRANE_RULES_pattern(rule) kestrane_get_result_type_##rule, nullptr
#define KESTRANE_RULES_prefix(rule) nullptr, kestrane_get_result_type_##rule
#define KESTRANE_RULES_postfix(rule) nullptr, kestrane_get_result_type_##rule
#define KESTRANE_RULES_range(rule) nullptr, nullptr
#define KESTRANE_RULES_truth(rule) nullptr, nullptr
#define KESTRANE_RULES_overlaps(rule) nullptr, nullptr

/* In slot order, which is also the order in which names are compared. */
constexpr std::array kOperators{
#define KESTRANE_OPERATOR(op, shape, piece, rule)                                               \
    operator_row{"operator_" #op,         form::shape,                                          \
                 piece,                   KESTRANE_RULES_##shape(rule),                         \
                 &builder::build_operator_##op, kestrane_operator_##op##_default_builder},
#include "kestrane_structure_operators.h"
};

enum operator_index : std::size_t {
#define KESTRANE_OPERATOR(op, shape, piece, rule) index_##op,
#include "kestrane_structure_operators.h"
};

/* The name is measured once; rows of another length are passed over
 * without comparing their bytes. */
const operator_row* find_row(const char* name) {
    const std::string_view wanted(name);
    for (const operator_row& row : kOperators)
        if (row.name == wanted) return &row;
    return nullptr;
}

bool has_required_parts(const node_expression* node, form shape) {
    switch (shape) {
        case form::infix: return node->expression_1 != nullptr && node->expression_2 != nullptr;
        case form::prefix:
        case form::postfix: return node->expression_1 != nullptr;
        case form::range:
            return node->expression_1 != nullptr && node->expression_2 != nullptr && node->expression_3 != nullptr;
        case form::truth: return node->expression_1 != nullptr && node->const_boolean != nullptr;
        case form::pattern: return true;
        case form::overlaps: return node->overlaps_expression_1 != nullptr && node->overlaps_expression_2 != nullptr;
    }
    return false;
}

/* The forms whose text begins with the first operand's text. */
bool appends_to_left(form shape) { return shape != form::prefix && shape != form::overlaps; }

/*
 * The row whose standard slot would render `operand` if the builder
 * rendered it now: the builder's expression slot is the standard one, which
 * hands a node without leaves that names an operator to that operator's
 * slot, and the builder's slot for the operator is the standard one too.
 * NULL for anything else.
 */
const operator_row* standard_row_of(builder* self, const node_expression* operand) {
    if (operand == nullptr || self->build_expression != kestrane_expression_default_builder) return nullptr;
    if (operand->function_call != nullptr || operand->column_reference != nullptr ||
        operand->const_generic != nullptr || operand->cast_expression != nullptr ||
        operand->case_expression != nullptr || operand->operator_ == nullptr)
        return nullptr;
    const operator_row* row = find_row(operand->operator_);
    if (row == nullptr || self->*row->slot != row->standard) return nullptr;
    return row;
}

/* Renders what follows the first operand in the forms that begin with it,
 * and writes the node's type from the first operand's type. */
text render_after_left(slot_result& result, builder* self, node_expression* node, const operator_row& row,
                       int left_type) {
    int right_type = 0;
    switch (row.shape) {
        case form::infix: {
            text right = result.render(self, node->expression_2, right_type);
            node->sql_type = row.two_operands(left_type, right_type);
            return row.piece + std::move(right);
        }
        case form::postfix:
            node->sql_type = row.one_operand(left_type);
            return text::copy(row.piece);
        case form::range: {
            text low = result.render(self, node->expression_2);
            text high = result.render(self, node->expression_3);
            node->sql_type = KESTRANE_TYPE_BOOL;
            return row.piece + std::move(low) + " AND " + std::move(high);
        }
        case form::truth: {
            text truth = result.render(self, node->const_boolean);
            node->sql_type = KESTRANE_TYPE_BOOL;
            return row.piece + std::move(truth);
        }
        case form::pattern: {
            /* The pattern and its ESCAPE part are joined by one blank. */
            text pattern = result.render(self, node->expression_2, right_type);
            text escape = result.render(self, node->escape);
            node->sql_type = row.two_operands(left_type, right_type);
            return row.piece + blank_join(std::move(pattern), std::move(escape));
        }
        case form::prefix:
        case form::overlaps: break;
    }
    return text();
}

/*
 * The forms that begin with their first operand. A left-leaning chain such
 * as a = 1 OR a = 2 OR ... nests each operator in the first operand of the
 * next; where rendering that operand would only reach the standard slot of
 * another such operator, the chain is walked in a loop instead of through
 * the builder. The loop tests each operator's parts from the top down and
 * renders from the bottom up, exactly the order of the recursion, so the
 * texts, codes and types are the same; it needs no stack frame per
 * operator, and the chain's text grows in one place, so a chain of any
 * length renders in time linear in its text.
 */
build_result* render_left_chain(builder* self, node_expression* top, const operator_row& top_row) {
    struct level {
        node_expression* node;
        const operator_row* row;
    };
    std::vector<level, kestrane::checked_allocator<level>> levels;
    bool incomplete = false;
    for (level current{top, &top_row};;) {
        levels.push_back(current);
        if (!has_required_parts(current.node, current.row->shape)) {
            incomplete = true;
            break;
        }
        const operator_row* next = standard_row_of(self, current.node->expression_1);
        if (next == nullptr || !appends_to_left(next->shape)) break;
        current = {current.node->expression_1, next};
    }

    slot_result result;
    std::size_t remaining = levels.size();
    text left;
    int left_type = 0;
    if (incomplete) {
        /* That operator renders nothing and writes no type; the one above
         * it reads the type its node holds. */
        result.fail();
        --remaining;
        left_type = levels[remaining].node->sql_type;
    } else {
        left = result.render(self, levels[remaining - 1].node->expression_1, left_type);
    }
    while (remaining > 0) {
        node_expression* node = levels[--remaining].node;
        left = std::move(left) + render_after_left(result, self, node, *levels[remaining].row, left_type);
        left_type = node->sql_type;
    }
    return result.finish(std::move(left));
}

build_result* render_prefix(builder* self, node_expression* node, const operator_row& row) {
    slot_result result;
    if (!result.ready(node->expression_1)) return result.release();
    int operand_type = 0;
    text operand = result.render(self, node->expression_1, operand_type);
    node->sql_type = row.one_operand(operand_type);
    return result.finish(row.piece + std::move(operand));
}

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
    switch (row.shape) {
        case form::prefix: return render_prefix(self, node, row);
        case form::overlaps: return render_overlaps(self, node, row);
        default: return render_left_chain(self, node, row);
    }
}

}  // namespace

namespace kestrane {

operator_slot find_operator_slot(const char* name) {
    const operator_row* row = find_row(name);
    return row == nullptr ? nullptr : row->slot;
}

}  // namespace kestrane

extern "C" {

#define KESTRANE_OPERATOR(op, shape, piece, rule)                                                        \
    build_result* kestrane_operator_##op##_default_builder(builder* self, node_expression* node, void*) { \
        return render_operator(self, node, kOperators[index_##op]);                                       \
    }
#include "kestrane_structure_operators.h"

}  // extern "C"
