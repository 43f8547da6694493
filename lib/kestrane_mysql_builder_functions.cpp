/*
 * The MySQL output of the SQL functions that MySQL writes differently
 * (cbrt, log, random, trunc, overlay, substring, chr, ltrim, rtrim, strpos
 * and the aggregates bit_and, bit_or, bool_and, bool_or, every) and of
 * those it cannot express at all, which only say why.
 *
 * A function slot is handed the whole call by the function-call slot
 * before any argument has been rendered; it alone decides the call's text,
 * code and type. An argument list is a left-recursive chain: the head's
 * expression is the LAST argument, the chain record's expression the one
 * before it.
 */
#include <array>
#include <string_view>
#include <utility>

#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_internal.h"
#include "kestrane_string_literals.h"
#include "kestrane_types.h"

using kestrane::slot_result;
using kestrane::text;
namespace mysql = kestrane::mysql;
namespace detailed = kestrane::mysql::detailed;

namespace {

using mysql::argument_before_last;
using mysql::last_argument;

bool has_one_argument(const node_function_call* node) {
    return node->expressions_list != nullptr && node->expressions_list->expressions_list == nullptr;
}

/* ---- rewrites of the last argument ------------------------------------------- */

/* A MySQL form in which $1 stands for the last argument's text (written as
 * often as the form names it, rendered once), and the call's type. The
 * earlier arguments are neither rendered nor written. */
struct last_argument_form {
    std::string_view form;
    int type;
};

constexpr last_argument_form kCbrt{mysql::cube_root_form, KESTRANE_TYPE_FLOAT8};
constexpr last_argument_form kLog10{"LOG(10, $1)", KESTRANE_TYPE_FLOAT8};
constexpr last_argument_form kTruncToInteger{"TRUNCATE($1, 0)", KESTRANE_TYPE_INT8};
/* The aggregates of PostgreSQL give NULL over no rows, MySQL's BIT_AND
 * and BIT_OR give a neutral value instead; the booleans are 0 and 1.
 * MySQL's BIT_AND and BIT_OR are unsigned 64-bit numbers, whose bits are
 * those of PostgreSQL's signed result: a cast to SIGNED reads them so. */
constexpr last_argument_form kBitAnd{"IF(COUNT($1) = 0, NULL, CAST(BIT_AND($1) AS SIGNED))", KESTRANE_TYPE_INT8};
constexpr last_argument_form kBitOr{"IF(COUNT($1) = 0, NULL, CAST(BIT_OR($1) AS SIGNED))", KESTRANE_TYPE_INT8};
constexpr last_argument_form kBoolAnd{"IF(COUNT($1) = 0, NULL, BIT_AND($1 != 0))", KESTRANE_TYPE_BOOL};
constexpr last_argument_form kBoolOr{"IF(COUNT($1) = 0, NULL, BIT_OR($1 != 0))", KESTRANE_TYPE_BOOL};

build_result* render_last_argument(builder* self, node_function_call* node, const last_argument_form& rewrite) {
    slot_result result;
    node_expression* argument = last_argument(result, node);
    if (argument == nullptr) return result.release();
    std::array<text, 1> operand{result.render(self, argument)};
    node->sql_type = rewrite.type;
    return result.finish(mysql::fill(rewrite.form, operand));
}

/* `name` "(" the whole argument list ")", the list written by the
 * expressions-list slot with its arguments separated by ", ". */
build_result* render_whole_list(slot_result& result, builder* self, node_function_call* node, text name, int type) {
    text arguments = result.render(self, node->expressions_list);
    node->sql_type = type;
    return result.finish(std::move(name) + "(" + std::move(arguments) + ")");
}

/* ---- ltrim and rtrim ---------------------------------------------------------------- */

struct trim_words {
    const char* plain;   /* trims blanks */
    const char* leading; /* trims one given character */
};

/*
 * ltrim(s) and ltrim(s, ' ') trim blanks, which MySQL's LTRIM does;
 * ltrim(s, 'x') trims one character, which MySQL writes with TRIM(LEADING
 * 'x' FROM s). MySQL has no form that trims a set of characters, so any
 * other string literal is refused (the result keeps the blank-trimming
 * text). A second argument that is no string literal is dropped.
 */
build_result* render_trim(builder* self, node_function_call* node, const trim_words& words) {
    slot_result result;
    node_expression* characters = last_argument(result, node);
    if (characters == nullptr) return result.release();
    node_expressions_list* earlier = node->expressions_list->expressions_list;
    text before_last;
    if (earlier != nullptr && earlier->expression != nullptr) before_last = result.render(self, earlier->expression);
    text last = result.render(self, characters);
    const bool two_arguments = before_last.present();
    text source = two_arguments ? std::move(before_last) : std::move(last);
    node->sql_type = KESTRANE_TYPE_VARCHAR;

    const node_const_generic* constant = characters->const_generic;
    if (two_arguments && constant != nullptr && constant->const_string != nullptr &&
        constant->const_string->string != nullptr) {
        const std::string_view literal = constant->const_string->string;
        if (literal != "' '") {
            if (literal.size() == 3) {
                /* Written as MySQL reads it: '\' holds a backslash. */
                text trimmed = text::copy(words.leading);
                trimmed.append(kestrane::mysql_string_literal(constant->const_string->string).view())
                    .append(" FROM ")
                    .append(source.view())
                    .append(")");
                return result.finish(std::move(trimmed));
            }
            mysql::mark_failed(result, detailed::trim_characters);
        }
    }
    return result.finish(words.plain + ("(" + std::move(source)) + ")");
}

constexpr trim_words kLtrim{"LTRIM", "TRIM(LEADING "};
constexpr trim_words kRtrim{"RTRIM", "TRIM(TRAILING "};

/* ---- substring -------------------------------------------------------------------------- */

bool is_string_type(int type) {
    return type == KESTRANE_TYPE_VARCHAR || type == KESTRANE_TYPE_CHAR || type == KESTRANE_TYPE_TEXT;
}

/* The second argument of a plain list (the position of substring(s, f,
 * n)), NULL for a list of one argument. */
node_expression* second_argument(node_expressions_list* list) {
    for (; list != nullptr && list->expressions_list != nullptr; list = list->expressions_list)
        if (list->expressions_list->expressions_list == nullptr) return list->expression;
    return nullptr;
}

}  // namespace

extern "C" {

build_result* kestrane_function_cbrt_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_last_argument(self, node, kCbrt);
}

/* log(x) is the decimal logarithm in PostgreSQL and the natural one in
 * MySQL, so the base is written; log(b, x) means the same in both and is
 * written back as typed. */
build_result* kestrane_function_log_mysql_builder(builder* self, node_function_call* node, void*) {
    if (has_one_argument(node)) return render_last_argument(self, node, kLog10);
    slot_result result;
    if (last_argument(result, node) == nullptr) return result.release();
    text name = kestrane::call_name(result, self, node);
    return render_whole_list(result, self, node, std::move(name), KESTRANE_TYPE_FLOAT8);
}

build_result* kestrane_function_random_mysql_builder(builder*, node_function_call* node, void*) {
    slot_result result;
    node->sql_type = KESTRANE_TYPE_FLOAT8;
    return result.finish(text::copy("RAND()"));
}

build_result* kestrane_function_trunc_mysql_builder(builder* self, node_function_call* node, void*) {
    if (has_one_argument(node)) return render_last_argument(self, node, kTruncToInteger);
    slot_result result;
    if (last_argument(result, node) == nullptr) return result.release();
    return render_whole_list(result, self, node, text::copy("TRUNCATE"), KESTRANE_TYPE_INT8);
}

/* MySQL's OVERLAY does not exist: the string is cut around the replaced
 * part, which needs both the position and the length. */
build_result* kestrane_function_overlay_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    node_placing_from_for_argument* argument = node->placing_from_for_argument;
    if (!result.ready(argument)) return result.release();
    if (!result.ready(argument->expression_1, argument->expression_2)) return result.release();
    if (argument->expression_3 == nullptr || argument->expression_4 == nullptr)
        return mysql::fail(result, detailed::overlay_arguments);
    std::array<text, 4> operands{
        result.render(self, argument->expression_1),
        result.render(self, argument->expression_2),
        result.render(self, argument->expression_3),
        result.render(self, argument->expression_4),
    };
    node->sql_type = KESTRANE_TYPE_VARCHAR;
    return result.finish(mysql::fill("CONCAT(SUBSTR($1, 1, $3 - 1), $2, SUBSTR($1, $3 + $4))", operands));
}

/*
 * substring(s, f [, n]) and SUBSTRING(s FROM f [FOR n]) mean the same in
 * MySQL and are written as SUBSTRING(...) in the form they were typed.
 * With a string where the position belongs, PostgreSQL reads the call as a
 * regular-expression match (substring(s FROM 'a.c'), substring(s, 'a.c')),
 * which MySQL's SUBSTRING cannot do: the call is refused, keeping its
 * text. The position's type is the one its rendering wrote; a position of
 * unknown type (a column) is taken for a number. The PLACING form is no
 * substring at all (OVERLAY's form) and has no MySQL meaning, so it is not
 * rendered, like a call without arguments.
 */
build_result* kestrane_function_substring_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    text arguments;
    const node_expression* position = nullptr;
    if (node->expressions_list != nullptr) {
        arguments = result.render(self, node->expressions_list);
        position = second_argument(node->expressions_list);
    } else if (node->from_for_argument != nullptr) {
        arguments = result.render(self, node->from_for_argument);
        position = node->from_for_argument->expression_2;
    } else {
        result.fail();
        return result.release();
    }
    node->sql_type = KESTRANE_TYPE_VARCHAR;
    if (position != nullptr && is_string_type(position->sql_type))
        mysql::mark_failed(result, detailed::substring_regexp);
    return result.finish("SUBSTRING(" + std::move(arguments) + ")");
}

build_result* kestrane_function_chr_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    if (!result.ready(node->expressions_list)) return result.release();
    return render_whole_list(result, self, node, text::copy("CHAR"), KESTRANE_TYPE_VARCHAR);
}

build_result* kestrane_function_ltrim_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_trim(self, node, kLtrim);
}

build_result* kestrane_function_rtrim_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_trim(self, node, kRtrim);
}

/* strpos(s, t) searches t in s; MySQL's POSITION names the needle first. */
build_result* kestrane_function_strpos_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    node_expression* haystack = argument_before_last(result, node);
    if (haystack == nullptr) return result.release();
    std::array<text, 2> operands{result.render(self, haystack), result.render(self, node->expressions_list->expression)};
    node->sql_type = KESTRANE_TYPE_INT8;
    return result.finish(mysql::fill("POSITION($2 IN $1)", operands));
}

build_result* kestrane_function_bit_and_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_last_argument(self, node, kBitAnd);
}

build_result* kestrane_function_bit_or_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_last_argument(self, node, kBitOr);
}

build_result* kestrane_function_bool_and_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_last_argument(self, node, kBoolAnd);
}

build_result* kestrane_function_bool_or_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_last_argument(self, node, kBoolOr);
}

/* every is the SQL standard's name of bool_and. */
build_result* kestrane_function_every_mysql_builder(builder* self, node_function_call* node, void* data) {
    return kestrane_function_bool_and_mysql_builder(self, node, data);
}

/*
 * Functions MySQL has no counterpart for, each with the detailed code that
 * names it. They look at nothing, whatever the call's arguments, and leave
 * the call's type as it was. to_date, to_timestamp and to_number belong to
 * the family but are installed in no slot.
 */
#define KESTRANE_MYSQL_UNSUPPORTED_FUNCTIONS(X) \
    X(setseed)                                  \
    X(width_bucket)                             \
    X(convert)                                  \
    X(btrim)                                    \
    X(decode)                                   \
    X(encode)                                   \
    X(initcap)                                  \
    X(pg_client_encoding)                       \
    X(quote_ident)                              \
    X(quote_literal)                            \
    X(split_part)                               \
    X(to_ascii)                                 \
    X(to_hex)                                   \
    X(translate)                                \
    X(age)                                      \
    X(isfinite)                                 \
    X(timeofday)                                \
    X(timezone)                                 \
    X(to_date)                                  \
    X(to_timestamp)                             \
    X(to_number)

#define KESTRANE_MYSQL_UNSUPPORTED_FUNCTION(name)                                                \
    build_result* kestrane_function_##name##_mysql_builder(builder*, node_function_call*, void*) { \
        slot_result result;                                                                       \
        return mysql::fail(result, detailed::name);                                               \
    }
KESTRANE_MYSQL_UNSUPPORTED_FUNCTIONS(KESTRANE_MYSQL_UNSUPPORTED_FUNCTION)
#undef KESTRANE_MYSQL_UNSUPPORTED_FUNCTION

}  // extern "C"
