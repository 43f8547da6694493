#include "kestrane_types.h"

#include <array>
#include <string_view>

#include "kestrane_text.h"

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

}  // extern "C"

const char* kestrane::postgresql_type_name(int type) {
    if (type < 1 || type > 18) return kPostgresqlNames[0];
    return kPostgresqlNames[static_cast<std::size_t>(type)];
}
