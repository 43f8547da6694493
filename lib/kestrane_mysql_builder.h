/*
 * The mysql builder: a default builder, with a second default builder as
 * its parent, in which 106 slots are replaced by MySQL renderings. Whatever
 * it does not replace is written by the standard rendering, which runs with
 * this builder, so every child still passes through the MySQL slots.
 *
 * A construct that MySQL cannot express fails with code -3 and leaves a
 * detailed code in mysql_error_code (-1 to -45 for constructs, and from
 * -46 on a function that MySQL does not have), read through the registry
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
    X(function_call, node_function_call)              \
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
    X(operator_equal, node_expression)                \
    X(operator_not_equal, node_expression)            \
    X(operator_greater, node_expression)              \
    X(operator_not_greater, node_expression)          \
    X(operator_lesser, node_expression)               \
    X(operator_not_lesser, node_expression)           \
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
    X(function_pi, node_function_call)                \
    X(function_random, node_function_call)            \
    X(function_round, node_function_call)             \
    X(function_setseed, node_function_call)           \
    X(function_trunc, node_function_call)             \
    X(function_width_bucket, node_function_call)      \
    X(function_convert, node_function_call)           \
    X(function_overlay, node_function_call)           \
    X(function_position, node_function_call)          \
    X(function_substring, node_function_call)         \
    X(function_trim, node_function_call)              \
    X(function_ascii, node_function_call)             \
    X(function_btrim, node_function_call)             \
    X(function_chr, node_function_call)               \
    X(function_decode, node_function_call)            \
    X(function_encode, node_function_call)            \
    X(function_initcap, node_function_call)           \
    X(function_length, node_function_call)            \
    X(function_lpad, node_function_call)              \
    X(function_ltrim, node_function_call)             \
    X(function_pg_client_encoding, node_function_call) \
    X(function_quote_ident, node_function_call)       \
    X(function_quote_literal, node_function_call)     \
    X(function_replace, node_function_call)           \
    X(function_rpad, node_function_call)              \
    X(function_rtrim, node_function_call)             \
    X(function_split_part, node_function_call)        \
    X(function_strpos, node_function_call)            \
    X(function_substr, node_function_call)            \
    X(function_to_ascii, node_function_call)          \
    X(function_to_hex, node_function_call)            \
    X(function_translate, node_function_call)         \
    X(function_age, node_function_call)               \
    X(function_isfinite, node_function_call)          \
    X(function_timeofday, node_function_call)         \
    X(function_timezone, node_function_call)          \
    X(function_nullif, node_function_call)            \
    X(function_bit_and, node_function_call)           \
    X(function_bit_or, node_function_call)            \
    X(function_bool_and, node_function_call)          \
    X(function_bool_or, node_function_call)           \
    X(function_every, node_function_call)             \
    X(function_stddev, node_function_call)            \
    X(function_variance, node_function_call)          \
    X(function_date_part, node_function_call)         \
    X(function_date_trunc, node_function_call)        \
    X(function_extract, node_function_call)           \
    X(function_to_char, node_function_call)           \
    X(function_to_date, node_function_call)           \
    X(function_to_timestamp, node_function_call)      \
    X(function_to_number, node_function_call)

#define KESTRANE_MYSQL_DECLARE_SLOT(slot, node_type) \
    build_result* kestrane_##slot##_mysql_builder(builder* self, node_type* node, void* data);
KESTRANE_MYSQL_SLOTS(KESTRANE_MYSQL_DECLARE_SLOT)
#undef KESTRANE_MYSQL_DECLARE_SLOT

/*
 * The field words of date_part and EXTRACT, in the order they are
 * compared, each with the MySQL expression of its field for a date or time
 * value ($1 stands for the value's text), the expression for a time of day
 * where it differs (empty: the same), and the part of an interval it names
 * (none: PostgreSQL has no such field of an interval). MySQL has no
 * interval values: the field of an interval literal is computed from the
 * literal itself. The week is the ISO week (weeks start on Monday, and
 * week 1 is the first with four days of the new year), which is MySQL's
 * WEEK mode 3. The second, its microseconds and its milliseconds are read
 * in one piece, SECOND_MICROSECOND (12.5 seconds are 12500000), so that
 * the value is written once; the second keeps its six decimals, as MySQL
 * would round a quotient by 1000000 to four: the microseconds are
 * multiplied by 0.000001 instead. The epoch of a time of day is the
 * seconds since midnight, counted from a day's start to that day at the
 * time (TIME_TO_SEC gives MariaDB's fraction but not MySQL's).
 *
 *   X(word, plain form, time-of-day form, interval part)
 */
#define KESTRANE_MYSQL_DATE_FIELDS(X)                                                             \
    X(century, "FLOOR((EXTRACT(YEAR FROM $1) + 99) / 100)", "", century)                           \
    X(day, "DAYOFMONTH($1)", "", day)                                                              \
    X(decade, "FLOOR(EXTRACT(YEAR FROM $1) / 10)", "", decade)                                     \
    X(dow, "(DAYOFWEEK($1) - 1)", "", none)                                                        \
    X(doy, "DAYOFYEAR($1)", "", none)                                                              \
    X(epoch, "UNIX_TIMESTAMP($1)",                                                                 \
      "TIMESTAMPDIFF(MICROSECOND, '2000-01-01', TIMESTAMP('2000-01-01', $1)) * 0.000001", epoch)   \
    X(hour, "HOUR($1)", "", hour)                                                                  \
    X(microseconds, "EXTRACT(SECOND_MICROSECOND FROM $1)", "", microseconds)                       \
    X(millennium, "FLOOR((EXTRACT(YEAR FROM $1) + 999) / 1000)", "", millennium)                   \
    X(miliseconds, "EXTRACT(SECOND_MICROSECOND FROM $1) / 1000", "", milliseconds)                 \
    X(minute, "MINUTE($1)", "", minute)                                                            \
    X(month, "MONTH($1)", "", month)                                                               \
    X(quarter, "FLOOR((MONTH($1) + 2) / 3)", "", quarter)                                          \
    X(second, "EXTRACT(SECOND_MICROSECOND FROM $1) * 0.000001", "", second)                        \
    X(week, "WEEK($1, 3)", "", none)                                                               \
    X(year, "YEAR($1)", "", year)

/* The MySQL expression of one field of `value` (a rendered text, NULL for
 * none), whose SQL type is `type`: a new heap text, or NULL when `type` is
 * INTERVAL (an interval's text holds no value MySQL can read a field of). */
#define KESTRANE_MYSQL_DECLARE_DATE_FIELD(word, plain, time, interval) \
    char* _kestrane_mysql_extract_date_##word(const char* value, int type);
KESTRANE_MYSQL_DATE_FIELDS(KESTRANE_MYSQL_DECLARE_DATE_FIELD)
#undef KESTRANE_MYSQL_DECLARE_DATE_FIELD

/* The field word `field` (compared without regard to letter case) of
 * `value` of type `type`, as a new heap text; NULL for a word that names no
 * field, and for an INTERVAL. */
char* _kestrane_mysql_extract_date(const char* field, const char* value, int type);

/* date_trunc to the field word `field` as a DATE_FORMAT call on `value`, a
 * new heap text; NULL for a field MySQL cannot truncate to this way. */
char* _kestrane_mysql_trunc_date(const char* field, const char* value);

/*
 * Functions of PostgreSQL that neither MariaDB nor MySQL 8 has and that
 * this library knows by no slot: the mysql builder refuses a call of one
 * (its function-call slot, kestrane_function_call_mysql_builder) with the
 * detailed code of its own, from -46 on in the order of this list, rather
 * than write a call its server does not know. New names go at the end, so
 * that every code keeps its meaning. The name matches without regard to
 * letter case; a name typed between double quotes is another function.
 *
 *   X(name, name in capitals)
 */
#define KESTRANE_MYSQL_ABSENT_FUNCTIONS(X) \
    /* aggregates */                                      \
    X(string_agg, "STRING_AGG")                           \
    X(array_agg, "ARRAY_AGG")                             \
    X(json_agg, "JSON_AGG")                               \
    X(jsonb_agg, "JSONB_AGG")                             \
    X(json_object_agg, "JSON_OBJECT_AGG")                 \
    X(jsonb_object_agg, "JSONB_OBJECT_AGG")               \
    X(corr, "CORR")                                       \
    X(covar_pop, "COVAR_POP")                             \
    X(covar_samp, "COVAR_SAMP")                           \
    X(regr_avgx, "REGR_AVGX")                             \
    X(regr_avgy, "REGR_AVGY")                             \
    X(regr_count, "REGR_COUNT")                           \
    X(regr_intercept, "REGR_INTERCEPT")                   \
    X(regr_r2, "REGR_R2")                                 \
    X(regr_slope, "REGR_SLOPE")                           \
    X(regr_sxx, "REGR_SXX")                               \
    X(regr_sxy, "REGR_SXY")                               \
    X(regr_syy, "REGR_SYY")                               \
    /* mathematics */                                     \
    X(div, "DIV")                                         \
    X(factorial, "FACTORIAL")                             \
    X(gcd, "GCD")                                         \
    X(lcm, "LCM")                                         \
    X(scale, "SCALE")                                     \
    X(min_scale, "MIN_SCALE")                             \
    X(trim_scale, "TRIM_SCALE")                           \
    X(sinh, "SINH")                                       \
    X(cosh, "COSH")                                       \
    X(tanh, "TANH")                                       \
    X(asinh, "ASINH")                                     \
    X(acosh, "ACOSH")                                     \
    X(atanh, "ATANH")                                     \
    X(sind, "SIND")                                       \
    X(cosd, "COSD")                                       \
    X(tand, "TAND")                                       \
    X(cotd, "COTD")                                       \
    X(asind, "ASIND")                                     \
    X(acosd, "ACOSD")                                     \
    X(atand, "ATAND")                                     \
    X(atan2d, "ATAN2D")                                   \
    /* text and bytes */                                  \
    X(starts_with, "STARTS_WITH")                         \
    X(quote_nullable, "QUOTE_NULLABLE")                   \
    X(regexp_count, "REGEXP_COUNT")                       \
    X(regexp_matches, "REGEXP_MATCHES")                   \
    X(regexp_split_to_array, "REGEXP_SPLIT_TO_ARRAY")     \
    X(regexp_split_to_table, "REGEXP_SPLIT_TO_TABLE")     \
    X(string_to_array, "STRING_TO_ARRAY")                 \
    X(array_to_string, "ARRAY_TO_STRING")                 \
    X(unistr, "UNISTR")                                   \
    X(parse_ident, "PARSE_IDENT")                         \
    X(sha224, "SHA224")                                   \
    X(sha256, "SHA256")                                   \
    X(sha384, "SHA384")                                   \
    X(sha512, "SHA512")                                   \
    X(convert_from, "CONVERT_FROM")                       \
    X(convert_to, "CONVERT_TO")                           \
    X(get_byte, "GET_BYTE")                               \
    X(set_byte, "SET_BYTE")                               \
    X(get_bit, "GET_BIT")                                 \
    X(set_bit, "SET_BIT")                                 \
    /* arrays and sets of rows */                         \
    X(array_length, "ARRAY_LENGTH")                       \
    X(array_upper, "ARRAY_UPPER")                         \
    X(array_lower, "ARRAY_LOWER")                         \
    X(array_append, "ARRAY_APPEND")                       \
    X(array_prepend, "ARRAY_PREPEND")                     \
    X(array_cat, "ARRAY_CAT")                             \
    X(array_position, "ARRAY_POSITION")                   \
    X(array_remove, "ARRAY_REMOVE")                       \
    X(cardinality, "CARDINALITY")                         \
    X(unnest, "UNNEST")                                   \
    X(generate_series, "GENERATE_SERIES")                 \
    /* dates and times */                                 \
    X(clock_timestamp, "CLOCK_TIMESTAMP")                 \
    X(statement_timestamp, "STATEMENT_TIMESTAMP")         \
    X(transaction_timestamp, "TRANSACTION_TIMESTAMP")     \
    X(date_bin, "DATE_BIN")                               \
    X(justify_days, "JUSTIFY_DAYS")                       \
    X(justify_hours, "JUSTIFY_HOURS")                     \
    X(justify_interval, "JUSTIFY_INTERVAL")               \
    X(make_date, "MAKE_DATE")                             \
    X(make_time, "MAKE_TIME")                             \
    X(make_timestamp, "MAKE_TIMESTAMP")                   \
    X(make_timestamptz, "MAKE_TIMESTAMPTZ")               \
    X(make_interval, "MAKE_INTERVAL")                     \
    /* JSON */                                            \
    X(to_json, "TO_JSON")                                 \
    X(to_jsonb, "TO_JSONB")                               \
    X(row_to_json, "ROW_TO_JSON")                         \
    X(json_build_object, "JSON_BUILD_OBJECT")             \
    X(jsonb_build_object, "JSONB_BUILD_OBJECT")           \
    X(json_build_array, "JSON_BUILD_ARRAY")               \
    X(jsonb_build_array, "JSONB_BUILD_ARRAY")             \
    X(json_array_length, "JSON_ARRAY_LENGTH")             \
    X(jsonb_array_length, "JSONB_ARRAY_LENGTH")           \
    X(json_typeof, "JSON_TYPEOF")                         \
    X(jsonb_typeof, "JSONB_TYPEOF")                       \
    X(jsonb_set, "JSONB_SET")                             \
    X(jsonb_pretty, "JSONB_PRETTY")                       \
    X(json_extract_path, "JSON_EXTRACT_PATH")             \
    X(json_extract_path_text, "JSON_EXTRACT_PATH_TEXT")   \
    X(jsonb_extract_path, "JSONB_EXTRACT_PATH")           \
    X(jsonb_extract_path_text, "JSONB_EXTRACT_PATH_TEXT") \
    /* the system and sequences */                        \
    X(num_nulls, "NUM_NULLS")                             \
    X(num_nonnulls, "NUM_NONNULLS")                       \
    X(gen_random_uuid, "GEN_RANDOM_UUID")                 \
    X(current_database, "CURRENT_DATABASE")               \
    X(current_schema, "CURRENT_SCHEMA")                   \
    X(pg_typeof, "PG_TYPEOF")                             \
    X(pg_sleep, "PG_SLEEP")                               \
    X(txid_current, "TXID_CURRENT")                       \
    X(nextval, "NEXTVAL")                                 \
    X(currval, "CURRVAL")                                 \
    X(setval, "SETVAL")                                   \
    X(lastval, "LASTVAL")

/* The position of each of them in the list. */
enum kestrane_mysql_absent_function {
#define KESTRANE_MYSQL_ABSENT_POSITION(name, upper) kestrane_mysql_absent_##name,
    KESTRANE_MYSQL_ABSENT_FUNCTIONS(KESTRANE_MYSQL_ABSENT_POSITION)
#undef KESTRANE_MYSQL_ABSENT_POSITION
    kestrane_mysql_absent_function_count
};

/* The detailed code of the first of them; the others follow, one less each. */
#define KESTRANE_MYSQL_FIRST_ABSENT_FUNCTION_CODE (-46)

/*
 * Reasons for refusing a statement found after the list of absent
 * functions was made: their codes follow the last absent function's, one
 * less each, in the order of this list. New reasons go at the end (and new
 * absent functions here too, as reasons of their own), so that every code
 * keeps its meaning.
 *
 *   X(name, message)
 */
#define KESTRANE_MYSQL_LATER_REASONS(X) \
    X(too_large, "Statement too large when translated to MySQL: its rewrites repeat operands too often") \
    X(boolean_word, "BOOLEAN read from a string that is no boolean word (true, false, yes, no, on, off, 1, 0, " \
                    "or a beginning of one): PostgreSQL rejects it, MySQL would read a number")                 \
    X(date_arithmetic_types, "Date arithmetic on these operand types not implemented in MySQL backend "           \
                             "(PostgreSQL has no such operator, or gives an interval)")                          \
    X(date_arithmetic_untyped, "Date arithmetic with an operand of unknown type (a column, a string or NULL) not " \
                               "implemented in MySQL backend: PostgreSQL's result depends on that type") \
    X(regexp_replace_flags,                                                                                        \
      "REGEXP_REPLACE function with flags other than g, i and c, or with flags that are no string literal, not "   \
      "implemented in MySQL backend")                                                                              \
    X(regexp_replace_position,                                                                                     \
      "REGEXP_REPLACE function from a start position or of the n-th match not implemented in MySQL backend")       \
    X(regexp_replace_replacement,                                                                                  \
      "REGEXP_REPLACE function with a replacement that is no string literal, or that refers to groups while only " \
      "the first match is replaced, not implemented in MySQL backend")                                             \
    X(regexp_replace_empty_match,                                                                                  \
      "REGEXP_REPLACE function replacing every match of a pattern that may match an empty text, or of a pattern "  \
      "that is no string literal, not implemented in MySQL backend")                                               \
    X(regexp_instr_arguments, "REGEXP_INSTR function with more than two arguments not implemented in MySQL backend")  \
    X(regexp_substr_arguments, "REGEXP_SUBSTR function with more than two arguments not implemented in MySQL backend") \
    X(format_specifier,                                                                                            \
      "FORMAT function with a format other than a string literal of text, %s and %% (with argument positions) not " \
      "implemented in MySQL backend")                                                                              \
    X(format_arguments, "FORMAT function with fewer arguments than its format uses, which PostgreSQL rejects")     \
    X(json_object,                                                                                                 \
      "JSON_OBJECT function not implemented in MySQL backend: MySQL's takes keys and values, PostgreSQL's arrays")  \
    X(area, "AREA function not implemented in MySQL backend: MySQL's is the area of a geometry")                   \
    X(isclosed, "ISCLOSED function not implemented in MySQL backend: MySQL's is of a line string")                  \
    X(isempty, "ISEMPTY function not implemented in MySQL backend: MySQL's is of a geometry, PostgreSQL's of a range") \
    X(bit_count,                                                                                                   \
      "BIT_COUNT function not implemented in MySQL backend: MySQL's counts the bits of an integer, PostgreSQL's "   \
      "those of a byte string")                                                                                    \
    X(round_double,                                                                                                \
      "ROUND function of a double precision value to a number of decimals, which PostgreSQL does not have")

enum kestrane_mysql_later_reason {
#define KESTRANE_MYSQL_LATER_POSITION(name, message) kestrane_mysql_later_##name,
    KESTRANE_MYSQL_LATER_REASONS(KESTRANE_MYSQL_LATER_POSITION)
#undef KESTRANE_MYSQL_LATER_POSITION
    kestrane_mysql_later_reason_count
};

/* The detailed code of the first later reason. */
#define KESTRANE_MYSQL_FIRST_LATER_REASON_CODE \
    (KESTRANE_MYSQL_FIRST_ABSENT_FUNCTION_CODE - kestrane_mysql_absent_function_count)

/* The detailed error of the last translation through a MySQL builder, and
 * the messages indexed by the negated code (entry 0 is ""): codes -1 to -45
 * for the constructs the builder cannot write, then one per function of
 * KESTRANE_MYSQL_ABSENT_FUNCTIONS, then one per KESTRANE_MYSQL_LATER_REASONS. Exported as mysql_error_code and
 * mysql_error_descriptions (kestrane_plain_names.h). */
#define KESTRANE_MYSQL_ERROR_COUNT (-KESTRANE_MYSQL_FIRST_LATER_REASON_CODE + kestrane_mysql_later_reason_count)
extern int kestrane_mysql_error_code;
extern char* kestrane_mysql_error_descriptions[KESTRANE_MYSQL_ERROR_COUNT];

extern kestrane_builder_info kestrane_mysql_builder_info;

builder* kestrane_mysql_builder_create(void);
kestrane_builder_info* kestrane_mysql_builder_get_info(void);
int kestrane_mysql_get_error_code(void);
char* kestrane_mysql_get_error_description(void);

/* Converts `expression` (a heap text the function takes over) from type
 * type_from (-1 for none claimed) to type_to, as a new result with code 0.
 * An INTERVAL target takes only a quoted interval literal that reads as
 * PostgreSQL reads it, and gives its MySQL interval terms (months, then
 * days, then the time); any other text gives code -3 and no text (and no
 * detailed code). */
build_result* _kestrane_mysql_cast(char* expression, int type_from, int type_to);
/* Rewrites a quoted interval literal (a heap text the function takes over)
 * as a sum of MySQL interval terms after the first "INTERVAL ", in a new
 * heap text; NULL for a text that is no interval literal PostgreSQL reads
 * (its characters are never copied into SQL). */
char* _kestrane_mysql_extract_interval(char* interval);

#ifdef __cplusplus
}
#endif

#endif
