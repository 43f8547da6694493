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

#ifdef __cplusplus
}

namespace kestrane {

/* The name PostgreSQL gives the type in a cast or a typed literal: the
 * printed name, except for the types PostgreSQL knows by another name or
 * casts to no value (the serial types); the empty text for code 0 and
 * every code outside 1 to 18. */
const char* postgresql_type_name(int type);

}  // namespace kestrane
#endif

#endif
