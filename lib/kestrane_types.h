/*
 * SQL type codes, their names, classes and result-type rules.
 *
 * A type code is a plain int from 0 to 18; 0 means that no type is known.
 * Every name returned here is a static text that nobody frees.
 */
#ifndef KESTRANE_TYPES_H
#define KESTRANE_TYPES_H

#include "kestrane_tree_node.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KESTRANE_TYPE_UNKNOWN = 0,
    KESTRANE_TYPE_INT8 = 1,
    KESTRANE_TYPE_SERIAL = 2,
    KESTRANE_TYPE_BOOL = 3,
    KESTRANE_TYPE_VARCHAR = 4,
    KESTRANE_TYPE_CHAR = 5,
    KESTRANE_TYPE_DATE = 6,
    KESTRANE_TYPE_FLOAT8 = 7,
    KESTRANE_TYPE_INT4 = 8,
    KESTRANE_TYPE_INTERVAL = 9,
    KESTRANE_TYPE_DECIMAL = 10,
    KESTRANE_TYPE_FLOAT = 11,
    KESTRANE_TYPE_INT2 = 12,
    KESTRANE_TYPE_SERIAL4 = 13,
    KESTRANE_TYPE_TEXT = 14,
    KESTRANE_TYPE_TIME = 15,
    KESTRANE_TYPE_TIMEZ = 16,
    KESTRANE_TYPE_TIMESTAMP = 17,
    KESTRANE_TYPE_TIMESTAMPZ = 18
};

/* Conversion between type names and codes. */
int kestrane_string_to_type(char* string);
char* kestrane_type_to_string(int type);

/* Classes, each 1 or 0. */
int kestrane_is_datetime(int type);
int kestrane_is_datetime_not_interval(int type);
int kestrane_is_integer(int type);
int kestrane_is_float(int type);
int kestrane_is_numeric(int type);

/* Operator rules: the result type from the operands' types. */
int kestrane_get_result_type_add(int type1, int type2);
int kestrane_get_result_type_sub(int type1, int type2);
int kestrane_get_result_type_divide(int type1, int type2);
int kestrane_get_result_type_modulo(int type1, int type2);
int kestrane_get_result_type_same(int type);
int kestrane_get_result_type_bool(int type1, int type2);
int kestrane_get_result_type_bool_one(int type);
int kestrane_get_result_type_string(int type1, int type2);
int kestrane_get_result_type_float(int type);
int kestrane_get_result_type_int(int type);
int kestrane_get_result_type_int2(int type1, int type2);

/* Function rules: the result type of a call, read from the call node after
 * its arguments have been rendered. */
int kestrane_get_result_type_function_int(node_function_call* node);
int kestrane_get_result_type_function_float(node_function_call* node);
int kestrane_get_result_type_function_bool(node_function_call* node);
int kestrane_get_result_type_function_string(node_function_call* node);
int kestrane_get_result_type_function_unknow(node_function_call* node);
int kestrane_get_result_type_function_date(node_function_call* node);
int kestrane_get_result_type_function_time(node_function_call* node);
int kestrane_get_result_type_function_timestamp(node_function_call* node);
int kestrane_get_result_type_function_timestampz(node_function_call* node);
int kestrane_get_result_type_function_varchar(node_function_call* node);
int kestrane_get_result_type_function_date_part(node_function_call* node);
int kestrane_get_result_type_function_extract(node_function_call* node);
int kestrane_get_result_type_function_same_as_argument(node_function_call* node);
/* The last argument's type when it is a number, else FLOAT8 (abs). */
int kestrane_get_result_type_function_numeric_argument(node_function_call* node);
/* The common type of the arguments (coalesce; see kestrane::common_type). */
int kestrane_get_result_type_function_common(node_function_call* node);
/* The common type of two numbers, else INT8 (mod). */
int kestrane_get_result_type_function_modulo(node_function_call* node);
/* The first argument's type where both are integers, else the common type. */
int kestrane_get_result_type_function_nullif(node_function_call* node);
/* INT8 for a sum of int2 or int4 values, DECIMAL for one of int8 values,
 * else the type of what is summed (FLOAT8 when unknown). */
int kestrane_get_result_type_function_sum(node_function_call* node);

#ifdef __cplusplus
}

#include <string_view>

namespace kestrane {

/* The type two values of types `type1` and `type2` take together where
 * PostgreSQL unites them (CASE, coalesce): the same type, the wider of two
 * numbers (int2, int4, int8, numeric, real, double precision), a timestamp
 * for a date and a timestamp (with a time zone when either has one), a
 * time with a time zone for both times; 0 for anything else. */
int common_type(int type1, int type2);

/* Whether `expression` is an untyped NULL or string literal (also in
 * parentheses): PostgreSQL gives it the type of the values beside it. */
bool takes_neighbours_type(const node_expression* expression);

/* The common type of the results of a CASE (its THEN and ELSE values, after
 * they were rendered); NULL and untyped strings take the others' type. */
int case_type(const node_case_expression* node);

/* The type PostgreSQL gives an integer literal of the decimal `digits`
 * (leading zeros allowed), with minus signs before it (in any parentheses)
 * whose number is odd when `negative`: INT4 within 32 bits, INT8 within 64
 * bits, 0 beyond (a numeric) or for anything but digits. */
int integer_literal_type(std::string_view digits, bool negative);

/* The integer type PostgreSQL computes `expression` as: INT2, INT4 or INT8,
 * judged from the tree (literals, integer casts and typed literals, counts
 * and lengths, and the integer operators, functions and CASE of such
 * values); 0 when it is no integer or its type is not known (a column).
 * A division and a sum below count as the type they were rendered with, so
 * the expression must have been rendered. */
int postgresql_integer_type(const node_expression* expression);

/* The name PostgreSQL gives the type in a cast or a typed literal: the
 * printed name, except for the types PostgreSQL knows by another name or
 * casts to no value (the serial types); the empty text for code 0 and
 * every code outside 1 to 18. */
const char* postgresql_type_name(int type);

}  // namespace kestrane
#endif

#endif
