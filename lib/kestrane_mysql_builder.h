/*
 * The mysql builder: a default builder, with a second default builder as
 * its parent, in which 83 slots are replaced by MySQL renderings. Whatever
 * it does not replace is written by the standard rendering, which runs with
 * this builder, so every child still passes through the MySQL slots.
 *
 * A construct that MySQL cannot express fails with code -3 and leaves a
 * detailed code (-1 to -43) in mysql_error_code, read through the registry
 * record's hooks.
 */
#ifndef KESTRANE_MYSQL_BUILDER_H
#define KESTRANE_MYSQL_BUILDER_H

#include "kestrane.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The replaced slots, in the order of the builder record. Slot build_<slot>
 * holds kestrane_<slot>_mysql_builder.
 *
 *   KESTRANE_MYSQL_SLOT(slot, node_type)
 */
#define KESTRANE_MYSQL_SLOTS(X)                       \
    /* node slots */                                  \
    X(select, node_select)                            \
    X(insert, node_insert)                            \
    X(expression_or_default_item, node_expression_or_default_item) \
    X(delete, node_delete)                            \
    X(join, node_join)                                \
    X(limit_clausule, node_limit_clausule)            \
    X(distinct, node_distinct)                        \
    X(cast_expression, node_cast_expression)          \
    X(const_generic, node_const_generic)              \
    X(at_time_zone, node_at_time_zone)                \
    X(const_string, node_const_string)                \
    X(escape, node_escape)                            \
    X(const_boolean, node_const_boolean)              \
    X(select_item, node_select_item)                  \
    X(identifier, node_identifier)                    \
    /* operator slots */                              \
    X(operator_multiplicity, node_expression)         \
    X(operator_divide, node_expression)               \
    X(operator_addition, node_expression)             \
    X(operator_substraction, node_expression)         \
    X(operator_uminus, node_expression)               \
    X(operator_distinct_from, node_expression)        \
    X(operator_is, node_expression)                   \
    X(operator_is_not, node_expression)               \
    X(operator_like, node_expression)                 \
    X(operator_not_like, node_expression)             \
    X(operator_ilike, node_expression)                \
    X(operator_not_ilike, node_expression)            \
    X(operator_similar_to, node_expression)           \
    X(operator_not_similar_to, node_expression)       \
    X(operator_square_root, node_expression)          \
    X(operator_cubic_root, node_expression)           \
    X(operator_factorial, node_expression)            \
    X(operator_shift_left, node_expression)           \
    X(operator_shift_right, node_expression)          \
    X(operator_concatenate, node_expression)          \
    X(operator_abs, node_expression)                  \
    X(operator_power, node_expression)                \
    X(operator_bitwise_and, node_expression)          \
    X(operator_bitwise_or, node_expression)           \
    X(operator_bitwise_xor, node_expression)          \
    X(operator_bitwise_not, node_expression)          \
    X(operator_regex, node_expression)                \
    X(operator_iregex, node_expression)               \
    X(operator_not_regex, node_expression)            \
    X(operator_not_iregex, node_expression)           \
    X(operator_overlaps, node_expression)             \
    /* function slots */                              \
    X(function_cbrt, node_function_call)              \
    X(function_log, node_function_call)               \
    X(function_random, node_function_call)            \
    X(function_setseed, node_function_call)           \
    X(function_trunc, node_function_call)             \
    X(function_width_bucket, node_function_call)      \
    X(function_convert, node_function_call)           \
    X(function_overlay, node_function_call)           \
    X(function_substring, node_function_call)         \
    X(function_btrim, node_function_call)             \
    X(function_chr, node_function_call)               \
    X(function_decode, node_function_call)            \
    X(function_encode, node_function_call)            \
    X(function_initcap, node_function_call)           \
    X(function_ltrim, node_function_call)             \
    X(function_pg_client_encoding, node_function_call) \
    X(function_quote_ident, node_function_call)       \
    X(function_quote_literal, node_function_call)     \
    X(function_rtrim, node_function_call)             \
    X(function_split_part, node_function_call)        \
    X(function_strpos, node_function_call)            \
    X(function_to_ascii, node_function_call)          \
    X(function_to_hex, node_function_call)            \
    X(function_translate, node_function_call)         \
    X(function_age, node_function_call)               \
    X(function_isfinite, node_function_call)          \
    X(function_timeofday, node_function_call)         \
    X(function_timezone, node_function_call)          \
    X(function_bit_and, node_function_call)           \
    X(function_bit_or, node_function_call)            \
    X(function_bool_and, node_function_call)          \
    X(function_bool_or, node_function_call)           \
    X(function_every, node_function_call)             \
    X(function_date_part, node_function_call)         \
    X(function_date_trunc, node_function_call)        \
    X(function_extract, node_function_call)           \
    X(function_to_char, node_function_call)

#define KESTRANE_MYSQL_DECLARE_SLOT(slot, node_type) \
    build_result* kestrane_##slot##_mysql_builder(builder* self, node_type* node, void* data);
KESTRANE_MYSQL_SLOTS(KESTRANE_MYSQL_DECLARE_SLOT)
#undef KESTRANE_MYSQL_DECLARE_SLOT

/* Defined for completeness but installed in no slot: to_date, to_timestamp
 * and to_number are written generically. */
build_result* kestrane_function_to_date_mysql_builder(builder* self, node_function_call* node, void* data);
build_result* kestrane_function_to_timestamp_mysql_builder(builder* self, node_function_call* node, void* data);
build_result* kestrane_function_to_number_mysql_builder(builder* self, node_function_call* node, void* data);

/*
 * The field words of date_part and EXTRACT, in the order they are
 * compared, each with the MySQL expression of its field for a date or time
 * value and for an interval value ($1 stands for the value's text; an
 * empty form: the field has no MySQL form for intervals). An interval is
 * added to a zero date to read its parts; the year-based fields take the
 * zero date's own month and day off again. The week is the ISO week
 * (weeks start on Monday, and week 1 is the first with four days of the
 * new year), which is MySQL's WEEK mode 3.
 *
 *   X(word, plain form, interval form)
 */
#define KESTRANE_MYSQL_DATE_FIELDS(X)                                                                        \
    X(century, "FLOOR((EXTRACT(YEAR FROM $1) + 99) / 100)",                                                  \
      "FLOOR((EXTRACT(YEAR FROM '0000-01-01 00:00:00' + $1 - INTERVAL 1 month - INTERVAL 1 day) + 99) / 100)") \
    X(day, "DAYOFMONTH($1)", "DAYOFMONTH('0000-01-01 00:00:00' + $1)")                                       \
    X(decade, "FLOOR(EXTRACT(YEAR FROM $1) / 10)",                                                           \
      "FLOOR(EXTRACT(YEAR FROM '0000-01-01 00:00:00' + $1 - INTERVAL 1 month - INTERVAL 1 day) / 10)")       \
    X(dow, "(DAYOFWEEK($1) - 1)", "")                                                                        \
    X(doy, "DAYOFYEAR($1)", "")                                                                              \
    X(epoch, "UNIX_TIMESTAMP($1)", "UNIX_TIMESTAMP('1970-01-01 00:00:00' + $1)")                             \
    X(hour, "HOUR($1)", "HOUR('0000-01-01 00:00:00' + $1)")                                                  \
    X(microseconds, "(MICROSECOND($1) + 1000000 * SECOND($1))",                                              \
      "(MICROSECOND('0000-01-01 00:00:00' + $1) + 1000000 * SECOND('0000-01-01 00:00:00' + $1))")            \
    X(millennium, "FLOOR((EXTRACT(YEAR FROM $1) + 999) / 1000)",                                             \
      "FLOOR((EXTRACT(YEAR FROM '0000-01-01 00:00:00' + $1 - INTERVAL 1 month - INTERVAL 1 day) + 999) / 1000)") \
    X(miliseconds, "(FLOOR(MICROSECOND($1)) / 1000 + 1000 * SECOND($1))",                                    \
      "(FLOOR(MICROSECOND('0000-01-01 00:00:00' + $1)) / 1000 + 1000 * SECOND('0000-01-01 00:00:00' + $1))") \
    X(minute, "MINUTE($1)", "MINUTE('0000-01-01 00:00:00' + $1)")                                            \
    X(month, "MONTH($1)", "(MONTH('0000-01-01 00:00:00' + $1) - 1)")                                         \
    X(quarter, "FLOOR((MONTH($1) + 2) / 3)", "FLOOR((MONTH('0000-01-01 00:00:00' + $1) + 1) / 3)")           \
    X(second, "(SECOND($1) + MICROSECOND($1) / 1000000)",                                                    \
      "(SECOND('0000-01-01 00:00:00' + $1) + MICROSECOND('0000-01-01 00:00:00' + $1) / 1000000)")            \
    X(week, "WEEK($1, 3)", "")                                                                               \
    X(year, "YEAR($1)", "")

/* The MySQL expression of one field of `value` (a rendered text, NULL for
 * none), whose SQL type is `type`: a new heap text, or NULL when the field
 * has no form for an interval and `type` is INTERVAL. */
#define KESTRANE_MYSQL_DECLARE_DATE_FIELD(word, plain, interval) \
    char* _kestrane_mysql_extract_date_##word(const char* value, int type);
KESTRANE_MYSQL_DATE_FIELDS(KESTRANE_MYSQL_DECLARE_DATE_FIELD)
#undef KESTRANE_MYSQL_DECLARE_DATE_FIELD

/* The field word `field` (compared without regard to letter case) of
 * `value` of type `type`, as a new heap text; NULL for a word that names no
 * field, or a field without interval form for an INTERVAL. */
char* _kestrane_mysql_extract_date(const char* field, const char* value, int type);

/* date_trunc to the field word `field` as a DATE_FORMAT call on `value`, a
 * new heap text; NULL for a field MySQL cannot truncate to this way. */
char* _kestrane_mysql_trunc_date(const char* field, const char* value);

/* The detailed error of the last translation through a MySQL builder, and
 * the messages indexed by the negated code (entry 0 is ""). */
#define KESTRANE_MYSQL_ERROR_COUNT 44
extern int mysql_error_code;
extern char* mysql_error_descriptions[KESTRANE_MYSQL_ERROR_COUNT];

extern kestrane_builder_info kestrane_mysql_builder_info;

builder* kestrane_mysql_builder_create(void);
kestrane_builder_info* kestrane_mysql_builder_get_info(void);
int kestrane_mysql_get_error_code(void);
char* kestrane_mysql_get_error_description(void);

/* Converts `expression` (a heap text the function takes over) from type
 * type_from (-1 for none claimed) to type_to, as a new result with code 0.
 * An INTERVAL target takes only a quoted literal of interval terms; any
 * other text gives code -3 and no text (and no detailed code). */
build_result* _kestrane_mysql_cast(char* expression, int type_from, int type_to);
/* Rewrites a quoted interval literal (a heap text the function takes over)
 * as a sum of MySQL interval terms, in a new heap text. */
char* _kestrane_mysql_extract_interval(char* interval);

#ifdef __cplusplus
}
#endif

#endif
