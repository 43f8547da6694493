#include "kestrane_types.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kestrane_alloc.h"
#include "kestrane_text.h"
#include "kestrane_tree_shape.h"

namespace {

struct TypeName {
    std::string_view accepted;
    int type;
};

/* Accepted spellings: the one equal to the name (without regard to case)
 * gives the code; no two are equal. PostgreSQL's own names of the types
 * with a time zone are read as the dialect's. */
constexpr std::array<TypeName, 30> kAcceptedNames{{
    {"bigint", 1},     {"int8", 1},
    {"bigserial", 2},  {"serial", 2},
    {"boolean", 3},    {"bool", 3},
    {"varchar", 4},
    {"character", 5},  {"char", 5},
    {"date", 6},
    {"float8", 7},     {"double precision", 7},
    {"integer", 8},    {"int", 8},         {"int4", 8},
    {"interval", 9},
    {"numeric", 10},   {"decimal", 10},
    {"real", 11},      {"float", 11},
    {"smallint", 12},  {"int2", 12},
    {"serial4", 13},
    {"text", 14},
    {"time", 15},
    {"timez", 16},     {"timetz", 16},
    {"timestamp", 17},
    {"timestampz", 18}, {"timestamptz", 18},
}};
constexpr kestrane::name_index<kAcceptedNames.size(), kestrane::letter_case::ignored> kAcceptedIndex{
    kAcceptedNames, &TypeName::accepted};

/* Printed names by code. Code 5 prints as CHAR: it is written into CASTs
 * and typed literals, where only the real type name is valid SQL. */
constexpr std::array<const char*, 19> kPrintedNames{
    "",     "INT8",     "SERIAL",  "BOOL",  "VARCHAR", "CHAR", "DATE",
    "FLOAT8", "INT4",   "INTERVAL", "DECIMAL", "FLOAT", "INT2", "SERIAL4",
    "TEXT", "TIME",     "TIMEZ",   "TIMESTAMP", "TIMESTAMPZ",
};

/* PostgreSQL's names of the types, as a cast or a typed literal names
 * them: the serial types are no types a value is cast to (only a column
 * definition takes them), so they are written as an integer type that
 * holds their values (serial and bigserial share a code, and bigserial
 * needs 64 bits); the types with a time zone have PostgreSQL's names. */
constexpr std::array<const char*, 19> kPostgresqlNames{
    "",     "INT8",     "INT8",    "BOOL",  "VARCHAR", "CHAR", "DATE",
    "FLOAT8", "INT4",   "INTERVAL", "DECIMAL", "FLOAT", "INT2", "INT4",
    "TEXT", "TIME",     "TIMETZ",  "TIMESTAMP", "TIMESTAMPTZ",
};

/* Gives 7 (FLOAT8) for "second" in any letter case, else 1 (INT8): the
 * type of a date field extracted from a value. */
int field_type(std::string_view field) {
    return kestrane::equals_ignore_case(field, "second") ? KESTRANE_TYPE_FLOAT8 : KESTRANE_TYPE_INT8;
}

/* The shared cases of addition and subtraction; they differ only in what
 * two date/time operands give (case 11). */
int add_or_sub(int type1, int type2, int both_datetime) {
    if (kestrane_is_integer(type1) && kestrane_is_integer(type2)) return KESTRANE_TYPE_INT8;
    if (type1 == KESTRANE_TYPE_INTERVAL && type2 == KESTRANE_TYPE_INTERVAL) return KESTRANE_TYPE_INTERVAL;
    if (type1 == KESTRANE_TYPE_INTERVAL && kestrane_is_numeric(type2)) return KESTRANE_TYPE_INTERVAL;
    if (kestrane_is_datetime(type1) && kestrane_is_integer(type2)) return type1;
    if (type1 == KESTRANE_TYPE_TIME && type2 == KESTRANE_TYPE_INTERVAL) return KESTRANE_TYPE_TIME;
    if (type1 == KESTRANE_TYPE_INTERVAL && type2 == KESTRANE_TYPE_TIME) return KESTRANE_TYPE_TIME;
    if (kestrane_is_datetime(type1) && type2 == KESTRANE_TYPE_INTERVAL) return KESTRANE_TYPE_TIMESTAMP;
    if (kestrane_is_datetime(type2) && kestrane_is_integer(type1)) return type2;
    if (kestrane_is_datetime(type2) && type1 == KESTRANE_TYPE_INTERVAL) return KESTRANE_TYPE_TIMESTAMP;
    if (type1 == KESTRANE_TYPE_DATE && type2 == KESTRANE_TYPE_DATE) return KESTRANE_TYPE_INT8;
    if (kestrane_is_datetime(type1) && kestrane_is_datetime(type2)) return both_datetime;
    return KESTRANE_TYPE_FLOAT8;
}

/* ---- common types ------------------------------------------------------------------ */

/* Where a numeric type stands in PostgreSQL's implicit widening: int2,
 * int4, int8, numeric, real, double precision; 0 for a type that is not
 * numeric. A serial type is the integer of its width. */
int numeric_rank(int type) {
    switch (type) {
        case KESTRANE_TYPE_INT2: return 1;
        case KESTRANE_TYPE_INT4:
        case KESTRANE_TYPE_SERIAL4: return 2;
        case KESTRANE_TYPE_INT8:
        case KESTRANE_TYPE_SERIAL: return 3;
        case KESTRANE_TYPE_DECIMAL: return 4;
        case KESTRANE_TYPE_FLOAT: return 5;
        case KESTRANE_TYPE_FLOAT8: return 6;
        default: return 0;
    }
}
constexpr std::array<int, 7> kNumericByRank{KESTRANE_TYPE_UNKNOWN, KESTRANE_TYPE_INT2,    KESTRANE_TYPE_INT4,
                                            KESTRANE_TYPE_INT8,    KESTRANE_TYPE_DECIMAL, KESTRANE_TYPE_FLOAT,
                                            KESTRANE_TYPE_FLOAT8};

/* The untyped literals that take the type of the values beside them, as
 * PostgreSQL resolves them: NULL, and a string (whose text must then read
 * as that type). Parentheses around them change nothing. */
enum class adapting { no, null, string };

adapting adapting_literal(const node_expression* expression) {
    while (kestrane::is_parentheses(expression)) expression = expression->expression_1;
    const node_const_generic* constant = expression != nullptr ? kestrane::constant_leaf(expression) : nullptr;
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN || constant->at_time_zone != nullptr ||
        constant->const_boolean != nullptr || constant->const_integer != nullptr || constant->const_floating != nullptr)
        return adapting::no;
    return constant->const_string != nullptr ? adapting::string : adapting::null;
}

/*
 * The type of values of several expressions taken together (the results of
 * a CASE, the arguments of coalesce), as PostgreSQL resolves it: NULL and
 * untyped strings take the others' type (a string alone is text); numbers
 * widen to the widest; a date beside a timestamp is a timestamp. Anything
 * else (an operand of unknown type, types PostgreSQL would not unite)
 * leaves the type unknown (0).
 */
class common_type_of {
public:
    void add(const node_expression* expression) {
        if (expression == nullptr) return;
        switch (adapting_literal(expression)) {
            case adapting::null: return;
            case adapting::string: strings_ = true; return;
            case adapting::no: break;
        }
        const int type = expression->sql_type;
        if (!typed_) {
            type_ = type;
            typed_ = true;
        } else {
            type_ = kestrane::common_type(type_, type);
        }
    }
    int type() const {
        if (typed_) return type_;
        return strings_ ? KESTRANE_TYPE_VARCHAR : KESTRANE_TYPE_UNKNOWN;
    }

private:
    int type_ = KESTRANE_TYPE_UNKNOWN;
    bool typed_ = false;
    bool strings_ = false;
};

/* The arguments of a call, in any order: a plain list, or the operand of
 * an aggregate's DISTINCT or ALL. */
template <typename Visit>
void each_argument(const node_function_call* call, Visit visit) {
    for (const node_expressions_list* at = call->expressions_list; at != nullptr; at = at->expressions_list)
        visit(at->expression);
    if (call->agregate_expression != nullptr) visit(call->agregate_expression->expression);
}

/* The last argument of a call: the head of its list, or the operand of an
 * aggregate's DISTINCT or ALL; NULL when it has none. */
const node_expression* last_argument(const node_function_call* call) {
    if (call->expressions_list != nullptr) return call->expressions_list->expression;
    return call->agregate_expression != nullptr ? call->agregate_expression->expression : nullptr;
}

/* ---- integers as PostgreSQL computes them ---------------------------------------- */

/*
 * How an operator or a function passes integers on: as the widest of its
 * operands (all of which must be integers), as its first operand (the
 * shifts, whose count is any integer), as an integer of a fixed width
 * whatever its operands are (counts, lengths, positions), or as the type
 * its own rendering wrote (a division, whose operands its rendering
 * judged, and a sum, whose rule judged its operand: the walk below stops
 * there, so that no operand is judged twice).
 */
enum class integer_role { of_operands, of_first, int4, int8, as_rendered };

struct integer_producer {
    std::string_view name;
    integer_role role;
};

constexpr std::array kIntegerOperators{
    integer_producer{"operator_addition", integer_role::of_operands},
    integer_producer{"operator_substraction", integer_role::of_operands},
    integer_producer{"operator_multiplicity", integer_role::of_operands},
    integer_producer{"operator_modulo", integer_role::of_operands},
    integer_producer{"operator_bitwise_and", integer_role::of_operands},
    integer_producer{"operator_bitwise_or", integer_role::of_operands},
    integer_producer{"operator_bitwise_xor", integer_role::of_operands},
    integer_producer{"operator_abs", integer_role::of_first},
    integer_producer{"operator_bitwise_not", integer_role::of_first},
    integer_producer{"operator_shift_left", integer_role::of_first},
    integer_producer{"operator_shift_right", integer_role::of_first},
    integer_producer{"operator_divide", integer_role::as_rendered},
};
constexpr kestrane::name_index<kIntegerOperators.size()> kIntegerOperatorNames{kIntegerOperators,
                                                                               &integer_producer::name};

/* The functions whose value PostgreSQL computes as an integer for integer
 * arguments, or always. Those that round (round, trunc, ceil, floor) or
 * take a sign work in floating point or numeric, and avg is numeric. */
constexpr std::array kIntegerFunctions{
    integer_producer{"abs", integer_role::of_operands},
    integer_producer{"mod", integer_role::of_operands},
    integer_producer{"coalesce", integer_role::of_operands},
    integer_producer{"nullif", integer_role::of_operands},
    integer_producer{"greatest", integer_role::of_operands},
    integer_producer{"least", integer_role::of_operands},
    integer_producer{"min", integer_role::of_operands},
    integer_producer{"max", integer_role::of_operands},
    integer_producer{"bit_and", integer_role::of_operands},
    integer_producer{"bit_or", integer_role::of_operands},
    integer_producer{"sum", integer_role::as_rendered},
    integer_producer{"count", integer_role::int8},
    integer_producer{"length", integer_role::int4},
    integer_producer{"char_length", integer_role::int4},
    integer_producer{"character_length", integer_role::int4},
    integer_producer{"octet_length", integer_role::int4},
    integer_producer{"bit_length", integer_role::int4},
    integer_producer{"position", integer_role::int4},
    integer_producer{"strpos", integer_role::int4},
    integer_producer{"ascii", integer_role::int4},
    integer_producer{"width_bucket", integer_role::int4},
};
constexpr kestrane::name_index<kIntegerFunctions.size(), kestrane::letter_case::ignored> kIntegerFunctionNames{
    kIntegerFunctions, &integer_producer::name};

/* The integer type of a literal of decimal digits, minus signs before it
 * when `negative` (see kestrane::integer_literal_type); 0 for a constant
 * that is no integer literal. */
int constant_integer_type(const node_const_generic* constant, bool negative) {
    if (constant->type != KESTRANE_TYPE_UNKNOWN) return kestrane_is_integer(constant->type) ? constant->type : 0;
    if (constant->const_integer == nullptr || constant->const_integer->integer == nullptr) return 0;
    return kestrane::integer_literal_type(constant->const_integer->integer, negative);
}

}  // namespace

extern "C" {

int kestrane_string_to_type(char* string) {
    const int row = kAcceptedIndex.find(string);
    return row < 0 ? KESTRANE_TYPE_UNKNOWN : kAcceptedNames[static_cast<std::size_t>(row)].type;
}

char* kestrane_type_to_string(int type) {
    if (type < 1 || type > 18) return const_cast<char*>(kPrintedNames[0]);
    return const_cast<char*>(kPrintedNames[type]);
}

int kestrane_is_datetime(int type) {
    return type == KESTRANE_TYPE_INTERVAL || kestrane_is_datetime_not_interval(type);
}

int kestrane_is_datetime_not_interval(int type) {
    switch (type) {
        case KESTRANE_TYPE_DATE:
        case KESTRANE_TYPE_TIME:
        case KESTRANE_TYPE_TIMEZ:
        case KESTRANE_TYPE_TIMESTAMP:
        case KESTRANE_TYPE_TIMESTAMPZ:
            return 1;
        default:
            return 0;
    }
}

int kestrane_is_integer(int type) {
    switch (type) {
        case KESTRANE_TYPE_INT8:
        case KESTRANE_TYPE_SERIAL:
        case KESTRANE_TYPE_INT4:
        case KESTRANE_TYPE_INT2:
        case KESTRANE_TYPE_SERIAL4:
            return 1;
        default:
            return 0;
    }
}

int kestrane_is_float(int type) {
    return type == KESTRANE_TYPE_FLOAT8 || type == KESTRANE_TYPE_DECIMAL || type == KESTRANE_TYPE_FLOAT;
}

int kestrane_is_numeric(int type) {
    return kestrane_is_integer(type) || kestrane_is_float(type);
}

int kestrane_get_result_type_add(int type1, int type2) {
    return add_or_sub(type1, type2, KESTRANE_TYPE_TIMESTAMP);
}

int kestrane_get_result_type_sub(int type1, int type2) {
    return add_or_sub(type1, type2, KESTRANE_TYPE_INTERVAL);
}

int kestrane_get_result_type_divide(int type1, int type2) {
    return type1 == KESTRANE_TYPE_INTERVAL && kestrane_is_numeric(type2) ? KESTRANE_TYPE_INTERVAL
                                                                        : KESTRANE_TYPE_FLOAT8;
}

int kestrane_get_result_type_modulo(int, int) { return KESTRANE_TYPE_INT8; }
int kestrane_get_result_type_same(int type) { return type; }
int kestrane_get_result_type_bool(int, int) { return KESTRANE_TYPE_BOOL; }
int kestrane_get_result_type_bool_one(int) { return KESTRANE_TYPE_BOOL; }
int kestrane_get_result_type_string(int, int) { return KESTRANE_TYPE_VARCHAR; }
int kestrane_get_result_type_float(int) { return KESTRANE_TYPE_FLOAT8; }
int kestrane_get_result_type_int(int) { return KESTRANE_TYPE_INT8; }
int kestrane_get_result_type_int2(int, int) { return KESTRANE_TYPE_INT8; }

int kestrane_get_result_type_function_int(node_function_call*) { return KESTRANE_TYPE_INT8; }
int kestrane_get_result_type_function_float(node_function_call*) { return KESTRANE_TYPE_FLOAT8; }
int kestrane_get_result_type_function_bool(node_function_call*) { return KESTRANE_TYPE_BOOL; }
int kestrane_get_result_type_function_string(node_function_call*) { return KESTRANE_TYPE_VARCHAR; }
int kestrane_get_result_type_function_unknow(node_function_call*) { return KESTRANE_TYPE_UNKNOWN; }
int kestrane_get_result_type_function_date(node_function_call*) { return KESTRANE_TYPE_DATE; }
int kestrane_get_result_type_function_time(node_function_call*) { return KESTRANE_TYPE_TIME; }
int kestrane_get_result_type_function_timestamp(node_function_call*) { return KESTRANE_TYPE_TIMESTAMP; }
int kestrane_get_result_type_function_timestampz(node_function_call*) { return KESTRANE_TYPE_TIMESTAMPZ; }
int kestrane_get_result_type_function_varchar(node_function_call*) { return KESTRANE_TYPE_VARCHAR; }

int kestrane_get_result_type_function_date_part(node_function_call* node) {
    /* The field is the argument before the last one, a string literal. */
    const node_expressions_list* last = node->expressions_list;
    if (last == nullptr || last->expressions_list == nullptr) return KESTRANE_TYPE_UNKNOWN;
    const node_expression* field = last->expressions_list->expression;
    if (field == nullptr || field->const_generic == nullptr) return KESTRANE_TYPE_UNKNOWN;
    const node_const_string* literal = field->const_generic->const_string;
    if (literal == nullptr || literal->string == nullptr) return KESTRANE_TYPE_UNKNOWN;
    return field_type(kestrane::unquoted(literal->string));
}

int kestrane_get_result_type_function_extract(node_function_call* node) {
    /* The field is the bare word before FROM, parsed as a column name. */
    const node_from_for_argument* argument = node->from_for_argument;
    if (argument == nullptr || argument->expression_1 == nullptr) return KESTRANE_TYPE_UNKNOWN;
    const node_column_reference* column = argument->expression_1->column_reference;
    if (column == nullptr || column->column_name == nullptr || column->column_name->name == nullptr)
        return KESTRANE_TYPE_UNKNOWN;
    return field_type(column->column_name->name);
}

int kestrane_get_result_type_function_same_as_argument(node_function_call* node) {
    const node_expressions_list* last = node->expressions_list;
    if (last == nullptr || last->expression == nullptr || last->expression->sql_type == KESTRANE_TYPE_UNKNOWN)
        return KESTRANE_TYPE_FLOAT8;
    return last->expression->sql_type;
}

int kestrane_get_result_type_function_numeric_argument(node_function_call* node) {
    const node_expressions_list* last = node->expressions_list;
    if (last == nullptr || last->expression == nullptr || !kestrane_is_numeric(last->expression->sql_type))
        return KESTRANE_TYPE_FLOAT8;
    return last->expression->sql_type;
}

int kestrane_get_result_type_function_common(node_function_call* node) {
    common_type_of common;
    each_argument(node, [&](const node_expression* argument) { common.add(argument); });
    return common.type();
}

/* The modulo of two numbers is of their common type; anything else is
 * taken for integers, as before their types were known. */
int kestrane_get_result_type_function_modulo(node_function_call* node) {
    const int common = kestrane_get_result_type_function_common(node);
    return kestrane_is_numeric(common) ? common : KESTRANE_TYPE_INT8;
}

/* nullif compares its arguments as their common type and gives the first:
 * of its own type when both are integers (an int2 stays an int2 beside an
 * int8), else of the common type. */
int kestrane_get_result_type_function_nullif(node_function_call* node) {
    const int common = kestrane_get_result_type_function_common(node);
    const node_expressions_list* second = node->expressions_list;
    const node_expressions_list* first = second != nullptr ? second->expressions_list : nullptr;
    if (first == nullptr || first->expressions_list != nullptr || first->expression == nullptr ||
        !kestrane_is_integer(common) || adapting_literal(first->expression) != adapting::no)
        return common;
    return first->expression->sql_type;
}

/* The sum of int2 or int4 values is an int8, that of int8 values a numeric
 * (PostgreSQL's rule, read from the tree, since the types the rendering
 * writes do not tell an int4 from an int8); of any other values it is of
 * their type. */
int kestrane_get_result_type_function_sum(node_function_call* node) {
    const node_expression* summed = last_argument(node);
    if (summed == nullptr) return KESTRANE_TYPE_FLOAT8;
    const int integer = kestrane::postgresql_integer_type(summed);
    if (integer != KESTRANE_TYPE_UNKNOWN) return integer == KESTRANE_TYPE_INT8 ? KESTRANE_TYPE_DECIMAL : KESTRANE_TYPE_INT8;
    /* Typed as an integer, computed otherwise (a power, a field of a date):
     * a number, but not one of the integers. */
    if (kestrane_is_integer(summed->sql_type)) return KESTRANE_TYPE_FLOAT8;
    return summed->sql_type != KESTRANE_TYPE_UNKNOWN ? summed->sql_type : KESTRANE_TYPE_FLOAT8;
}

}  // extern "C"

int kestrane::common_type(int type1, int type2) {
    if (type1 == type2) return type1;
    const int rank1 = numeric_rank(type1);
    const int rank2 = numeric_rank(type2);
    if (rank1 != 0 && rank2 != 0) return kNumericByRank[static_cast<std::size_t>(std::max(rank1, rank2))];
    const auto either = [&](int a, int b) { return (type1 == a && type2 == b) || (type1 == b && type2 == a); };
    if (either(KESTRANE_TYPE_DATE, KESTRANE_TYPE_TIMESTAMP)) return KESTRANE_TYPE_TIMESTAMP;
    if (either(KESTRANE_TYPE_DATE, KESTRANE_TYPE_TIMESTAMPZ) || either(KESTRANE_TYPE_TIMESTAMP, KESTRANE_TYPE_TIMESTAMPZ))
        return KESTRANE_TYPE_TIMESTAMPZ;
    if (either(KESTRANE_TYPE_TIME, KESTRANE_TYPE_TIMEZ)) return KESTRANE_TYPE_TIMEZ;
    return KESTRANE_TYPE_UNKNOWN;
}

bool kestrane::takes_neighbours_type(const node_expression* expression) {
    return adapting_literal(expression) != adapting::no;
}

int kestrane::case_type(const node_case_expression* node) {
    common_type_of common;
    for (const node_when_list* at = node->when_list; at != nullptr; at = at->when_list)
        if (at->when_item != nullptr) common.add(at->when_item->expression_2);
    if (node->else_clausule != nullptr) common.add(node->else_clausule->expression);
    return common.type();
}

int kestrane::integer_literal_type(std::string_view digits, bool negative) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    /* The largest value of a width, one more when negative. */
    const auto within = [&](std::string_view positive_top, std::string_view negative_top) {
        const std::string_view top = negative ? negative_top : positive_top;
        return digits.size() < top.size() || (digits.size() == top.size() && digits <= top);
    };
    if (within("2147483647", "2147483648")) return KESTRANE_TYPE_INT4;
    return within("9223372036854775807", "9223372036854775808") ? KESTRANE_TYPE_INT8 : KESTRANE_TYPE_UNKNOWN;
}

/*
 * A walk of the expression that gives up at the first part PostgreSQL does
 * not compute as an integer; the parts it looks at are the operands of the
 * integer operators and functions, down to the leaves (literals, casts,
 * counts) and to divisions and sums, whose types their rendering wrote.
 * NULL and untyped strings take the integers' type. A loop, as a chain of
 * operators may be long; it costs the size of what it looks at.
 */
int kestrane::postgresql_integer_type(const node_expression* top) {
    checked_vector<const node_expression*> pending{top};
    int widest = 0;
    const auto take = [&](int type) {
        widest = std::max(widest, numeric_rank(type));
        return kestrane_is_integer(type) != 0;
    };
    while (!pending.empty()) {
        const node_expression* node = pending.back();
        pending.pop_back();
        /* Minus signs before a literal are part of it: -2147483648 is an
         * int4, as PostgreSQL reads it. */
        const kestrane::signed_part part = kestrane::under_signs(node);
        node = part.node;
        const bool negative = part.negative;
        if (node == nullptr) return KESTRANE_TYPE_UNKNOWN;
        if (is_operation(node)) {
            const int row = kIntegerOperatorNames.find(node->operator_);
            if (row < 0) return KESTRANE_TYPE_UNKNOWN;
            switch (kIntegerOperators[static_cast<std::size_t>(row)].role) {
                case integer_role::of_operands: pending.push_back(node->expression_2); [[fallthrough]];
                case integer_role::of_first: pending.push_back(node->expression_1); break;
                default:
                    if (!take(node->sql_type)) return KESTRANE_TYPE_UNKNOWN;
            }
            continue;
        }
        if (adapting_literal(node) != adapting::no) continue;
        if (node->function_call != nullptr) {
            const node_function_call* call = node->function_call;
            const char* name = call->function_name != nullptr ? call->function_name->name : nullptr;
            const int row = name != nullptr ? kIntegerFunctionNames.find(name) : -1;
            if (row < 0) return KESTRANE_TYPE_UNKNOWN;
            switch (kIntegerFunctions[static_cast<std::size_t>(row)].role) {
                case integer_role::int4: take(KESTRANE_TYPE_INT4); break;
                case integer_role::int8: take(KESTRANE_TYPE_INT8); break;
                case integer_role::as_rendered:
                    if (!take(node->sql_type)) return KESTRANE_TYPE_UNKNOWN;
                    break;
                default: {
                    const std::size_t before = pending.size();
                    each_argument(call, [&](const node_expression* argument) { pending.push_back(argument); });
                    if (pending.size() == before) return KESTRANE_TYPE_UNKNOWN;
                }
            }
            continue;
        }
        if (node->case_expression != nullptr) {
            const node_case_expression* choice = node->case_expression;
            for (const node_when_list* at = choice->when_list; at != nullptr; at = at->when_list)
                if (at->when_item != nullptr) pending.push_back(at->when_item->expression_2);
            if (choice->else_clausule != nullptr) pending.push_back(choice->else_clausule->expression);
            continue;
        }
        if (node->column_reference != nullptr) return KESTRANE_TYPE_UNKNOWN;
        if (is_cast_leaf(node)) {
            if (!take(node->cast_expression->type)) return KESTRANE_TYPE_UNKNOWN;
            continue;
        }
        const node_const_generic* constant = constant_leaf(node);
        if (constant == nullptr || !take(constant_integer_type(constant, negative))) return KESTRANE_TYPE_UNKNOWN;
    }
    /* Only integers were taken: NULLs and strings alone give 0. */
    return kNumericByRank[static_cast<std::size_t>(widest)];
}

const char* kestrane::postgresql_type_name(int type) {
    if (type < 1 || type > 18) return kPostgresqlNames[0];
    return kPostgresqlNames[static_cast<std::size_t>(type)];
}
