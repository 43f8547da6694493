/*
 * The MySQL output of the 27 operators that MySQL writes differently from
 * PostgreSQL, or cannot write at all.
 *
 * Most are fixed rewrites: a form in which $1, $2, ... stand for the
 * operands' MySQL texts, and a rule for the result's type. Date arithmetic
 * chooses its form by the operands' types; what needs no rewriting keeps
 * the standard operator's form.
 */
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include "kestrane_mysql_internal.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;
namespace mysql = kestrane::mysql;
namespace detailed = kestrane::mysql::detailed;

namespace kestrane::mysql {

/*
 * A form with its operands' texts put in: "$k" stands for operand k. A
 * form that begins with its first operand and names it only there grows
 * that operand's text in place, so a chain of such operators costs the
 * length of its text, not the square of it.
 */
text fill(std::string_view form, std::span<text> operands) {
    text filled;
    std::size_t at = 0;
    if (form.starts_with("$1") && form.find("$1", 2) == std::string_view::npos) {
        filled = std::move(operands[0]);
        at = 2;
    }
    while (at < form.size()) {
        const std::size_t mark = form.find('$', at);
        filled.append(form.substr(at, mark == std::string_view::npos ? mark : mark - at));
        if (mark == std::string_view::npos) break;
        filled.append(operands[static_cast<std::size_t>(form[mark + 1] - '1')].view());
        at = mark + 2;
    }
    return filled;
}

}  // namespace kestrane::mysql

namespace {

using mysql::fill;

/* Result-type rules of the rewrites, from the types of the first and the
 * second operand. */
using type_rule = int (*)(int, int);
template <int Type>
int always(int, int) {
    return Type;
}
int first_operand(int type, int) { return type; }

/* ---- fixed rewrites ---------------------------------------------------------- */

struct fixed_rewrite {
    int operands; /* 1: x alone, 2: a and b, both required */
    std::string_view form;
    bool escape; /* the LIKE family: the ESCAPE part follows after a blank */
    type_rule type;
};

/*
 * Operator, operands, MySQL form, ESCAPE, result type. MySQL's LIKE
 * ignores case, so the case-sensitive LIKE compares BINARY and ILIKE
 * becomes the plain LIKE; the same holds for REGEXP. IS DISTINCT FROM
 * treats two NULLs as equal and one NULL as different.
 */
#define KESTRANE_MYSQL_FIXED_OPERATORS(X)                                                                      \
    X(square_root, 1, "SQRT($1)", false, always<KESTRANE_TYPE_FLOAT8>)                                         \
    X(cubic_root, 1, "POWER($1, 1/3)", false, always<KESTRANE_TYPE_FLOAT8>)                                    \
    X(power, 2, "POWER($1, $2)", false, kestrane_get_result_type_add)                                          \
    X(abs, 1, "ABS($1)", false, first_operand)                                                                 \
    X(bitwise_xor, 2, "$1 ^ $2", false, kestrane_get_result_type_int2)                                         \
    X(bitwise_not, 1, "-(~(~($1) - 1))", false, always<KESTRANE_TYPE_INT8>)                                    \
    X(concatenate, 2, "CONCAT($1, $2)", false, always<KESTRANE_TYPE_VARCHAR>)                                  \
    X(distinct_from, 2, "IF($1 IS NULL, IF($2 IS NULL, 0, 1), IF($2 IS NULL, 1, $1 != $2))", false,            \
      always<KESTRANE_TYPE_BOOL>)                                                                              \
    X(like, 2, "$1 LIKE BINARY ($2)", true, always<KESTRANE_TYPE_BOOL>)                                        \
    X(not_like, 2, "$1 NOT LIKE BINARY ($2)", true, always<KESTRANE_TYPE_BOOL>)                                \
    X(ilike, 2, "$1 LIKE $2", true, always<KESTRANE_TYPE_BOOL>)                                                \
    X(not_ilike, 2, "$1 NOT LIKE $2", true, always<KESTRANE_TYPE_BOOL>)                                        \
    X(regex, 2, "BINARY ($1) REGEXP $2", false, always<KESTRANE_TYPE_BOOL>)                                    \
    X(iregex, 2, "$1 REGEXP $2", false, always<KESTRANE_TYPE_BOOL>)                                            \
    X(not_regex, 2, "NOT (BINARY ($1) REGEXP $2)", false, always<KESTRANE_TYPE_BOOL>)                          \
    X(not_iregex, 2, "NOT ($1 REGEXP $2)", false, always<KESTRANE_TYPE_BOOL>)

/* Operators MySQL has no form for, with their detailed codes; their
 * operands are not looked at. */
#define KESTRANE_MYSQL_FAILING_OPERATORS(X) \
    X(factorial, detailed::factorial)       \
    X(similar_to, detailed::similar_to)     \
    X(not_similar_to, detailed::not_similar_to)

build_result* render_fixed(builder* self, node_expression* node, const fixed_rewrite& rewrite) {
    slot_result result;
    if (!(rewrite.operands == 1 ? result.ready(node->expression_1)
                                : result.ready(node->expression_1, node->expression_2)))
        return result.release();
    std::array<text, 2> operands;
    int first_type = 0;
    int second_type = 0;
    operands[0] = result.render(self, node->expression_1, first_type);
    if (rewrite.operands == 2) operands[1] = result.render(self, node->expression_2, second_type);
    text escape = rewrite.escape ? result.render(self, node->escape) : text();
    node->sql_type = rewrite.type(first_type, second_type);
    return result.finish(blank_join(fill(rewrite.form, operands), std::move(escape)));
}

/* ---- IS and IS NOT --------------------------------------------------------------- */

/* MySQL's IS TRUE and IS FALSE differ from PostgreSQL's for NULL, so the
 * test is spelled out; the forms are chosen by the boolean's value (1
 * TRUE, 2 FALSE, 3 UNKNOW). */
using truth_forms = std::array<std::string_view, 3>;
constexpr truth_forms kIs{"IF($1 IS NULL, 0, $1 != 0)", "IF($1 IS NULL, 0, $1 = 0)", "$1 IS NULL"};
constexpr truth_forms kIsNot{"IF($1 IS NULL, 1, $1 = 0)", "IF($1 IS NULL, 1, $1 != 0)", "$1 IS NOT NULL"};

build_result* render_truth(builder* self, node_expression* node, const truth_forms& forms) {
    slot_result result;
    if (!result.ready(node->expression_1, node->const_boolean)) return result.release();
    std::array<text, 1> operand{result.render(self, node->expression_1)};
    node->sql_type = KESTRANE_TYPE_BOOL;
    const int value = node->const_boolean->value;
    if (value < 1 || value > static_cast<int>(forms.size())) return result.release();
    return result.finish(fill(forms[static_cast<std::size_t>(value - 1)], operand));
}

/* ---- arithmetic ------------------------------------------------------------------ */

/* The standard form of an operator, from the operator list: what MySQL
 * writes as PostgreSQL does. */
struct standard_infix {
    const char* piece;
    int (*rule)(int, int);
};
struct standard_prefix {
    const char* piece;
    int (*rule)(int);
};
#define KESTRANE_MYSQL_STANDARD_infix(op, piece, rule) \
    constexpr standard_infix kStandard_##op{piece, kestrane_get_result_type_##rule};
#define KESTRANE_MYSQL_STANDARD_prefix(op, piece, rule) \
    constexpr standard_prefix kStandard_##op{piece, kestrane_get_result_type_##rule};
#define KESTRANE_MYSQL_STANDARD_postfix(op, piece, rule)
#define KESTRANE_MYSQL_STANDARD_range(op, piece, rule)
#define KESTRANE_MYSQL_STANDARD_truth(op, piece, rule)
#define KESTRANE_MYSQL_STANDARD_pattern(op, piece, rule)
#define KESTRANE_MYSQL_STANDARD_overlaps(op, piece, rule)
#define KESTRANE_OPERATOR(op, form, piece, rule) KESTRANE_MYSQL_STANDARD_##form(op, piece, rule)
#include "kestrane_structure_operators.h"

bool date_and_integer(int first, int second) {
    return first == KESTRANE_TYPE_DATE && kestrane_is_integer(second);
}
bool integer_and_date(int first, int second) { return date_and_integer(second, first); }
bool datetime_and_time(int first, int second) {
    return kestrane_is_datetime_not_interval(first) && second == KESTRANE_TYPE_TIME;
}
bool time_and_datetime(int first, int second) { return datetime_and_time(second, first); }
bool both_dates(int first, int second) { return first == KESTRANE_TYPE_DATE && second == KESTRANE_TYPE_DATE; }
bool both_times(int first, int second) { return first == KESTRANE_TYPE_TIME && second == KESTRANE_TYPE_TIME; }
bool interval_with_interval_or_time(int first, int second) {
    return (first == KESTRANE_TYPE_INTERVAL && (second == KESTRANE_TYPE_INTERVAL || second == KESTRANE_TYPE_TIME)) ||
           (first == KESTRANE_TYPE_TIME && second == KESTRANE_TYPE_INTERVAL);
}
bool intervals_times_or_timestamps(int first, int second) {
    return interval_with_interval_or_time(first, second) ||
           (first == KESTRANE_TYPE_TIMESTAMP && second == KESTRANE_TYPE_TIMESTAMP);
}
bool either_interval(int first, int second) {
    return first == KESTRANE_TYPE_INTERVAL || second == KESTRANE_TYPE_INTERVAL;
}

/* One case of date arithmetic: when it applies to the operands' types,
 * either the form with its type (the operand `to_timestamp` names, 1 or 2,
 * converted to a TIMESTAMP first) or, without form, a failure. */
struct arithmetic_case {
    bool (*applies)(int first, int second);
    std::string_view form;
    int type;
    int to_timestamp;
    int detail;
};
constexpr arithmetic_case fails(bool (*applies)(int, int), int detail) { return {applies, {}, 0, 0, detail}; }

/* The first case that applies decides. Days are added to a date as an
 * interval, the date first; a time is added to a date and time with
 * ADDTIME; two dates subtract to the days between them. */
constexpr std::array kAdditionCases{
    arithmetic_case{date_and_integer, "$1 + INTERVAL $2 DAY", KESTRANE_TYPE_DATE, 0, 0},
    arithmetic_case{integer_and_date, "$2 + INTERVAL $1 DAY", KESTRANE_TYPE_DATE, 0, 0},
    arithmetic_case{datetime_and_time, "ADDTIME($1, $2)", KESTRANE_TYPE_TIMESTAMP, 1, 0},
    arithmetic_case{time_and_datetime, "ADDTIME($2, $1)", KESTRANE_TYPE_TIMESTAMP, 2, 0},
    fails(interval_with_interval_or_time, detailed::interval_addition),
};
constexpr std::array kSubtractionCases{
    arithmetic_case{both_dates, "TO_DAYS($1) - TO_DAYS($2)", KESTRANE_TYPE_INT8, 0, 0},
    fails(both_times, detailed::interval_subtraction),
    arithmetic_case{date_and_integer, "$1 - INTERVAL $2 DAY", KESTRANE_TYPE_DATE, 0, 0},
    arithmetic_case{integer_and_date, "$2 - INTERVAL $1 DAY", KESTRANE_TYPE_DATE, 0, 0},
    fails(intervals_times_or_timestamps, detailed::interval_subtraction),
};
constexpr std::array kMultiplicationCases{fails(either_interval, detailed::interval_multiplication)};
constexpr std::array kDivisionCases{fails(either_interval, detailed::interval_division)};

/*
 * Where no case applies, the operator keeps its standard form. That form
 * is written here from the operands already rendered, with the standard
 * piece and type rule: handing the node to the standard slot would render
 * both operands a second time, and in a chain such as a + b + c + ... each
 * level would double the work of the levels below it.
 */
build_result* render_arithmetic(builder* self, node_expression* node, std::span<const arithmetic_case> cases,
                                const standard_infix& standard) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    std::array<text, 2> operands;
    std::array<int, 2> types{};
    operands[0] = result.render(self, node->expression_1, types[0]);
    operands[1] = result.render(self, node->expression_2, types[1]);
    for (const arithmetic_case& rewrite : cases) {
        if (!rewrite.applies(types[0], types[1])) continue;
        if (rewrite.form.empty()) return mysql::fail(result, rewrite.detail);
        if (rewrite.to_timestamp != 0) {
            const std::size_t index = static_cast<std::size_t>(rewrite.to_timestamp - 1);
            std::optional<text> converted =
                mysql::cast(std::move(operands[index]), types[index], KESTRANE_TYPE_TIMESTAMP);
            if (!converted) return mysql::refuse(result);
            operands[index] = std::move(*converted);
        }
        node->sql_type = rewrite.type;
        return result.finish(fill(rewrite.form, operands));
    }
    node->sql_type = standard.rule(types[0], types[1]);
    return result.finish(std::move(operands[0]) + standard.piece + std::move(operands[1]));
}

/* ---- OVERLAPS --------------------------------------------------------------------- */

/*
 * MySQL has no OVERLAPS: two periods overlap unless the second ends before
 * the first starts or starts after the first ends. A period given by its
 * start and an interval ends at the start plus the interval.
 */
build_result* render_overlaps(builder* self, node_expression* node) {
    slot_result result;
    node_overlaps_expression* first = node->overlaps_expression_1;
    node_overlaps_expression* second = node->overlaps_expression_2;
    if (!result.ready(first, second) ||
        !result.ready(first->expression_1, first->expression_2, second->expression_1, second->expression_2))
        return result.release();
    /* $1 start and $2 end of the first period, $3 and $4 of the second. */
    std::array<text, 4> bounds;
    std::array<int, 4> types{};
    bounds[0] = result.render(self, first->expression_1, types[0]);
    bounds[1] = result.render(self, first->expression_2, types[1]);
    bounds[2] = result.render(self, second->expression_1, types[2]);
    bounds[3] = result.render(self, second->expression_2, types[3]);
    for (std::size_t start : {0u, 2u})
        if (types[start + 1] == KESTRANE_TYPE_INTERVAL)
            bounds[start + 1] = fill("($1 + $2)", std::span(bounds).subspan(start, 2));
    node->sql_type = KESTRANE_TYPE_BOOL;
    return result.finish(fill("(NOT (($4 < $1) OR ($3 > $2)))", bounds));
}

}  // namespace

extern "C" {

#define KESTRANE_MYSQL_FIXED_SLOT(op, operands, form, escape, type)                                     \
    build_result* kestrane_operator_##op##_mysql_builder(builder* self, node_expression* node, void*) { \
        static constexpr fixed_rewrite rewrite{operands, form, escape, type};                          \
        return render_fixed(self, node, rewrite);                                                      \
    }
KESTRANE_MYSQL_FIXED_OPERATORS(KESTRANE_MYSQL_FIXED_SLOT)
#undef KESTRANE_MYSQL_FIXED_SLOT

#define KESTRANE_MYSQL_FAILING_SLOT(op, detail)                                                     \
    build_result* kestrane_operator_##op##_mysql_builder(builder*, node_expression*, void*) {      \
        slot_result result;                                                                        \
        return mysql::fail(result, detail);                                                        \
    }
KESTRANE_MYSQL_FAILING_OPERATORS(KESTRANE_MYSQL_FAILING_SLOT)
#undef KESTRANE_MYSQL_FAILING_SLOT

build_result* kestrane_operator_is_mysql_builder(builder* self, node_expression* node, void*) {
    return render_truth(self, node, kIs);
}

build_result* kestrane_operator_is_not_mysql_builder(builder* self, node_expression* node, void*) {
    return render_truth(self, node, kIsNot);
}

build_result* kestrane_operator_addition_mysql_builder(builder* self, node_expression* node, void*) {
    return render_arithmetic(self, node, kAdditionCases, kStandard_addition);
}

build_result* kestrane_operator_substraction_mysql_builder(builder* self, node_expression* node, void*) {
    return render_arithmetic(self, node, kSubtractionCases, kStandard_substraction);
}

build_result* kestrane_operator_multiplicity_mysql_builder(builder* self, node_expression* node, void*) {
    return render_arithmetic(self, node, kMultiplicationCases, kStandard_multiplicity);
}

build_result* kestrane_operator_divide_mysql_builder(builder* self, node_expression* node, void*) {
    return render_arithmetic(self, node, kDivisionCases, kStandard_divide);
}

/*
 * The negation of an interval is the interval with each term negated:
 * -INTERVAL '1 day 2 hours' is INTERVAL -1 day + INTERVAL -2 hour. An
 * interval in any other form (in parentheses, a call) cannot be negated
 * term by term and is refused. Everything else keeps the standard form,
 * written from the operand already rendered (see render_arithmetic).
 */
build_result* kestrane_operator_uminus_mysql_builder(builder* self, node_expression* node, void*) {
    slot_result result;
    if (!result.ready(node->expression_1)) return result.release();
    int type = 0;
    text operand = result.render(self, node->expression_1, type);
    if (type != KESTRANE_TYPE_INTERVAL) {
        node->sql_type = kStandard_uminus.rule(type);
        return result.finish(kStandard_uminus.piece + std::move(operand));
    }
    std::optional<text> negated = mysql::negated_interval(operand.view());
    if (!negated) return mysql::refuse(result);
    node->sql_type = KESTRANE_TYPE_INTERVAL;
    return result.finish(std::move(*negated));
}

build_result* kestrane_operator_overlaps_mysql_builder(builder* self, node_expression* node, void*) {
    return render_overlaps(self, node);
}

}  // extern "C"
