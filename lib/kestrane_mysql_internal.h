/*
 * What the MySQL slot functions share between their sources (C++ only, not
 * exported): how a slot fails with a detailed code, and the conversion of a
 * rendered text to a MySQL type.
 *
 * A construct that MySQL cannot express makes its slot return code -3 and
 * leave the reason in mysql_error_code, so that the library can say both
 * "can not translate" and why. The last slot that fails in a translation
 * names the reason.
 */
#ifndef KESTRANE_MYSQL_INTERNAL_H
#define KESTRANE_MYSQL_INTERNAL_H

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kestrane_mysql_builder.h"
#include "kestrane_render.h"

namespace kestrane::mysql {

/* The code of a result that MySQL cannot express. */
inline constexpr int untranslatable = -3;

/*
 * The cube root of $1 (the ||/ operator and cbrt). MySQL reads 1/3 as the
 * decimal 0.3333, so the exponent is written as a double; and MySQL has no
 * power of a negative number to a fraction, so the root is taken of the
 * magnitude and given the operand's sign. The operand is written twice. The
 * parentheses keep the product one operand wherever it stands (2 / cbrt(8)).
 */
inline constexpr std::string_view cube_root_form = "(SIGN($1) * POWER(ABS($1), 1/3E0))";

/*
 * The collation of every text this builder makes (casts to a text, and
 * the pattern of LIKE, which the text beside it must share): utf8mb4
 * compared character by character, by code point, as PostgreSQL's texts
 * compare in the C collation, so that letter case counts. It must not pad
 * either: MySQL's utf8mb4_bin compares 'a' equal to 'a ', where no
 * PostgreSQL text does. The binary collation without padding has another
 * name in each server (utf8mb4_nopad_bin in MariaDB, utf8mb4_0900_bin in
 * MySQL 8), so each name stands in a comment of the versioned kind that
 * only its server reads: MariaDB reads the M! one and ignores the MySQL
 * 8 one, MySQL the reverse. The form reader skips comments.
 */
#define KESTRANE_MYSQL_TEXT_COLLATION "COLLATE /*M!100202 utf8mb4_nopad_bin*//*!80017 utf8mb4_0900_bin*/"

/* The collation whose LOWER lowers letters as PostgreSQL's locale does
 * (Unicode's case mapping; the older collations leave many letters, such
 * as ẞ, as they are), under the name each server gives its newest one:
 * UCA 14 in MariaDB, UCA 9 in MySQL 8. */
#define KESTRANE_MYSQL_LOWERING_COLLATION "COLLATE /*M!101001 utf8mb4_uca1400_ai_ci*//*!80000 utf8mb4_0900_ai_ci*/"

/* The detailed codes: why MySQL cannot express a construct, each the
 * negated index of its message in mysql_error_descriptions. */
namespace detailed {
inline constexpr int at_time_zone = -1;
inline constexpr int factorial = -2;
inline constexpr int similar_to = -3;
inline constexpr int not_similar_to = -4;
inline constexpr int setseed = -5;
inline constexpr int width_bucket = -6;
inline constexpr int convert = -7;
inline constexpr int btrim = -8;
inline constexpr int decode = -9;
inline constexpr int encode = -10;
inline constexpr int initcap = -11;
inline constexpr int pg_client_encoding = -12;
inline constexpr int quote_ident = -13;
inline constexpr int quote_literal = -14;
inline constexpr int split_part = -15;
inline constexpr int to_ascii = -16;
inline constexpr int to_hex = -17;
inline constexpr int translate = -18;
inline constexpr int age = -19;
inline constexpr int isfinite = -20;
inline constexpr int timeofday = -21;
inline constexpr int timezone = -22;
inline constexpr int to_char_of_type = -23;
inline constexpr int to_date = -24;
inline constexpr int to_timestamp = -25;
inline constexpr int to_number = -26;
inline constexpr int offset_without_limit = -27;
inline constexpr int interval_addition = -28;
inline constexpr int interval_subtraction = -29;
inline constexpr int interval_multiplication = -30;
inline constexpr int interval_division = -31;
inline constexpr int overlay_arguments = -32;
inline constexpr int substring_regexp = -33;
inline constexpr int trim_characters = -34;
inline constexpr int date_part_field = -35;
inline constexpr int date_trunc_field = -36;
inline constexpr int date_trunc_interval = -37;
inline constexpr int default_without_column = -38;
inline constexpr int to_char_format = -39;
inline constexpr int interval_outside_arithmetic = -40;
inline constexpr int interval_literal = -41;
inline constexpr int text_to_boolean = -42;
inline constexpr int order_by_star_position = -43;
inline constexpr int full_join = -44;
inline constexpr int distinct_on = -45;
/* The later reasons, after the absent functions. */
#define KESTRANE_MYSQL_LATER_CODE(name, message) \
    inline constexpr int name = KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_##name;
KESTRANE_MYSQL_LATER_REASONS(KESTRANE_MYSQL_LATER_CODE)
#undef KESTRANE_MYSQL_LATER_CODE
}  // namespace detailed

/* The detailed code of a call of a function that MySQL does not have
 * (KESTRANE_MYSQL_ABSENT_FUNCTIONS), by the name as typed; 0 for any
 * other call. */
int absent_function(const node_function_call* call);

/* The text of a call as typed, its name as rendered and its one argument
 * form as that form's slot writes it, as the standard function-call slot
 * writes a call it does not hand over: for a function slot, a form of the
 * call it does not rewrite. */
text call_as_typed(slot_result& result, builder* self, node_function_call* call);

/* An operand of a comparison of texts (greatest, nullif, a search) as
 * written: a string literal is given the binary collation of its
 * characters, which MySQL then compares the other texts in, byte by byte
 * as PostgreSQL does (MySQL's connection collation would ignore letter
 * case); a number or a date it is compared with is still compared as one.
 * Any other operand is written as it is. */
text compared_as_postgresql(text written, const node_expression* operand);

/* The MySQL rendering of a call of one of PostgreSQL's functions that
 * MySQL has under the same name with another meaning, and that this
 * library knows by no slot (concat, greatest, regexp_replace, format ...),
 * chosen by the name as typed; NULL for any other call. */
using call_rendering = build_result* (*)(builder* self, node_function_call* call);
call_rendering same_name_function(const node_function_call* call);

/* Marks `result` as untranslatable for the reason `detail` (one of the
 * negative codes of mysql_error_descriptions), keeping whatever text the
 * slot still gives it. A rendering that was stopped (its output passed the
 * cap) fails for that reason alone: what a slot finds missing then was
 * never rendered, and says nothing about the statement. */
inline void mark_failed(slot_result& result, int detail) {
    if (rendering.stopped == 0) kestrane_mysql_error_code = detail;
    result.fail(untranslatable);
}

/* The whole failure of a slot: untranslatable for the reason `detail`, and
 * no text. */
inline build_result* fail(slot_result& result, int detail) {
    mark_failed(result, detail);
    return result.release();
}

/* A failure for which no detailed code exists: code -3, no text, and
 * mysql_error_code left as it stands. */
inline build_result* refuse(slot_result& result) {
    result.fail(untranslatable);
    return result.release();
}

/* Counts `bytes` of a rendered text about to be written once more (a form
 * that names an operand twice, a copy of a text) against the repeat
 * budget: past it, the rendering stops with code -3 for the reason
 * too_large, and the caller, told false, writes nothing. */
inline bool may_repeat(std::size_t bytes) {
    if (repeat_within_budget(bytes)) return true;
    if (rendering.stopped == 0) kestrane_mysql_error_code = detailed::too_large;
    stop_rendering(untranslatable);
    return false;
}

/* The string literal that `expression` is, also between parentheses: an
 * untyped constant holding a string; NULL for anything else. */
const node_const_string* string_literal(const node_expression* expression);

/* A string literal (as typed, quotes included) read as PostgreSQL reads a
 * boolean, as MySQL's "1" or "0"; nothing for a text that spells no
 * boolean. */
std::optional<text> boolean_literal(std::string_view literal);

/* The same, where a text that spells no boolean makes `result`
 * untranslatable, for that reason: PostgreSQL rejects it. */
std::optional<text> boolean_value(slot_result& result, std::string_view literal);

/*
 * `expression` (the MySQL text of a value whose SQL type is `type_from`,
 * or -1 when none is claimed) converted to the SQL type `type_to`: a CAST
 * to the MySQL type (or the MySQL form of the type: a truth value for a
 * boolean, PostgreSQL's text of a value made a text), the text unchanged,
 * or for INTERVAL the MySQL interval terms of a quoted interval literal.
 * `rendered_type`, the type the rendering gave the value, only chooses
 * among the forms (the text of a time, the decimal of a double): the
 * rendering's types are not sure enough to leave a conversion out.
 * Empty (nothing) when the text cannot be converted: an INTERVAL target,
 * for a text that is not a quoted interval literal, and a type code that
 * names no type.
 */
std::optional<text> cast(text expression, int type_from, int type_to, int rendered_type = -1);

/* Ends a slot whose text is `expression` converted by `cast`: the result
 * keeps the codes its children gave it, and a refused conversion makes it
 * untranslatable without text. */
build_result* finish_cast(slot_result& result, text expression, int type_from, int type_to);

/* The last argument of a call's plain list (the head record's
 * expression), tested as a required part: the list and its expression must
 * both be there, else the result's code becomes -2 and NULL is returned. */
inline node_expression* last_argument(slot_result& result, node_function_call* node) {
    if (!result.ready(node->expressions_list)) return nullptr;
    if (!result.ready(node->expressions_list->expression)) return nullptr;
    return node->expressions_list->expression;
}

/* The argument before the last (the chain record's expression), tested
 * as a required part after the last argument. */
inline node_expression* argument_before_last(slot_result& result, node_function_call* node) {
    if (last_argument(result, node) == nullptr) return nullptr;
    node_expressions_list* earlier = node->expressions_list->expressions_list;
    if (!result.ready(earlier)) return nullptr;
    if (!result.ready(earlier->expression)) return nullptr;
    return earlier->expression;
}

/* A form with its operands' texts put in: "$k" (k from 1 to 9) stands for
 * the text of operands[k - 1], an absent text for an empty place. The
 * forms are the library's own tables; '$' appears in them only as a mark.
 * An operand a form names more than once is counted against the repeat
 * budget (may_repeat) for every time after the first; past it the result
 * is absent. */
text fill(std::string_view form, std::span<text> operands);

/* The form filled in around `inner`, the text of operands[hole]: in place
 * (the form's text before and after it put around it) when the form names
 * that operand once, else filled anew; `operands` gives the other texts. */
void fill_around(std::string_view form, std::span<text> operands, std::size_t hole, text& inner);

/* ---- intervals ---------------------------------------------------------------------- */

/*
 * An interval literal as PostgreSQL reads it: months, days and
 * microseconds, added to a date in this order; and what is needed to
 * write it again as typed.
 */
struct interval_value {
    std::int64_t months = 0;
    std::int64_t days = 0;
    std::int64_t microseconds = 0;
    std::string_view content; /* the literal between its quotes */
    bool as_typed = false;    /* MySQL adds the terms as typed as PostgreSQL adds the parts */
    bool month_term = false;  /* as typed, a term of months or years comes first */
    int terms = 0;            /* the terms as typed */
    int negations = 0;        /* the minus signs before it */
};

/* A quoted interval literal read as PostgreSQL reads it; nothing for a
 * text that is no literal of the forms read here, or that PostgreSQL
 * refuses. */
std::optional<interval_value> read_interval_literal(std::string_view literal);

/* What an expression is as an interval: none (no interval literal, also
 * through parentheses, minus signs and casts to interval), an interval
 * literal that cannot be read, or a readable one with its value (minus
 * signs applied). Renders nothing. */
struct interval_reading {
    enum kind_t { none, unreadable, readable } kind = none;
    interval_value value;
};
interval_reading read_interval(const node_expression* expression);
/* A cast to interval read the same way: unreadable unless its operand is a
 * readable literal or interval. */
interval_reading read_interval(const node_cast_expression* cast);
/* A typed interval literal read (it has its string). */
interval_reading read_interval(const node_const_generic* constant);

/* Refuses an interval that stands where MySQL has no interval: code -3,
 * and why (an interval outside date arithmetic, or one that cannot be
 * read). */
inline void refuse_interval(slot_result& result, const interval_reading& reading) {
    mark_failed(result, reading.kind == interval_reading::readable ? detailed::interval_outside_arithmetic
                                                                  : detailed::interval_literal);
}

/* The interval as MySQL terms: "INTERVAL " before the first, `joint`
 * (" + INTERVAL " or " - INTERVAL ") between them. */
text interval_terms(const interval_value& value, std::string_view joint);

/* The form of a time of day ($1) plus the interval, as PostgreSQL adds
 * them: the interval's time only (its days and months leave a time of day
 * as it is), wrapped at midnight (23:30 plus an hour is 00:30, where
 * MySQL's TIME would reach 24:30). */
text time_of_day_plus(const interval_value& value);

/* Whether the terms may be written before the value they are added to:
 * MySQL adds terms that come first last, which is the same only when no
 * term of months has to go first. */
bool interval_leads(const interval_value& value);

/* The parts of an interval that date_part and EXTRACT read. */
enum class interval_part {
    none,
    century,
    day,
    decade,
    epoch,
    hour,
    microseconds,
    millennium,
    milliseconds,
    minute,
    month,
    quarter,
    second,
    year,
};

/* A field of the interval as PostgreSQL computes it, as an exact decimal
 * text; nothing for a field an interval has not. */
std::optional<text> interval_field(interval_part part, const interval_value& value);

}  // namespace kestrane::mysql

#endif
