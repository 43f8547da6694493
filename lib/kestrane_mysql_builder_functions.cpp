/*
 * The MySQL output of the SQL functions that MySQL writes differently
 * (cbrt, log, random, trunc, overlay, substring, ascii, chr, length, ltrim,
 * rtrim, strpos and the aggregates bit_and, bit_or, bool_and, bool_or,
 * every, stddev, variance) and of those it cannot express at all, which
 * only say why.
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
#include "kestrane_text.h"
#include "kestrane_tree_shape.h"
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

/* ---- functions MySQL does not have ------------------------------------------------ */

struct absent_function_row {
    std::string_view name;
};
constexpr std::array kAbsentFunctions{
#define KESTRANE_MYSQL_ABSENT_ROW(name, upper) absent_function_row{#name},
    KESTRANE_MYSQL_ABSENT_FUNCTIONS(KESTRANE_MYSQL_ABSENT_ROW)
#undef KESTRANE_MYSQL_ABSENT_ROW
};
static_assert(kAbsentFunctions.size() == kestrane_mysql_absent_function_count);
constexpr kestrane::name_index<kAbsentFunctions.size(), kestrane::letter_case::ignored> kAbsentFunctionNames{
    kAbsentFunctions, &absent_function_row::name};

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
/* The aggregates of PostgreSQL give NULL over no rows (or only NULLs),
 * MySQL's BIT_AND and BIT_OR give a neutral value instead, so the count
 * of values is asked first, which names the argument twice. MySQL's
 * BIT_AND and BIT_OR are unsigned 64-bit numbers, whose bits are those of
 * PostgreSQL's signed result: a cast to SIGNED reads them so. The booleans
 * are 0 and 1, all true when the least is 1 and any when the greatest is,
 * and MIN and MAX give NULL as PostgreSQL does. */
constexpr last_argument_form kBitAnd{"IF(COUNT($1) = 0, NULL, CAST(BIT_AND($1) AS SIGNED))", KESTRANE_TYPE_INT8};
constexpr last_argument_form kBitOr{"IF(COUNT($1) = 0, NULL, CAST(BIT_OR($1) AS SIGNED))", KESTRANE_TYPE_INT8};
constexpr last_argument_form kBoolAnd{"MIN($1 != 0)", KESTRANE_TYPE_BOOL};
constexpr last_argument_form kBoolOr{"MAX($1 != 0)", KESTRANE_TYPE_BOOL};

build_result* render_last_argument(builder* self, node_function_call* node, const last_argument_form& rewrite) {
    slot_result result;
    node_expression* argument = last_argument(result, node);
    if (argument == nullptr) return result.release();
    std::array<text, 1> operand{result.render(self, argument)};
    node->sql_type = rewrite.type;
    return result.finish(mysql::fill(rewrite.form, operand));
}

/* ---- rewrites of the whole argument list -------------------------------------- */

/* A MySQL form in which $1 stands for the whole argument list as the
 * expressions-list slot writes it (the arguments separated by ", "), and
 * the call's type. A call with more arguments than the function takes
 * keeps them all, and the server refuses it as PostgreSQL does. */
struct whole_list_form {
    std::string_view form;
    int type;
};

/*
 * MySQL counts a text's bytes where PostgreSQL counts its characters
 * (code points): LENGTH is CHAR_LENGTH, and ascii and chr go through
 * UTF-32, whose one unit per character is the code point (ASCII and CHAR
 * would take a byte). CHAR skips a NULL argument, giving '' where chr
 * gives NULL, and writes a NUL, or the bytes of a surrogate, which
 * PostgreSQL rejects as it rejects a code past U+10FFFF. So chr writes the
 * code point's four bytes in hexadecimal (CONV reads the number as CHAR
 * would, a text's digits included), keeps them only when they spell a
 * character (a NUL, a surrogate or a code past U+10FFFF, also one cut to
 * the eight digits every alternative of the pattern takes, matches
 * nothing and becomes NULL; the digits are all hexadecimal, which the
 * pattern's dots stand for), and reads them as
 * UTF-32; every step gives NULL for NULL, and the argument is written once.
 */
constexpr whole_list_form kLength{"CHAR_LENGTH($1)", KESTRANE_TYPE_INT8};
constexpr whole_list_form kAscii{"ORD(CONVERT($1 USING utf32))", KESTRANE_TYPE_INT8};
constexpr whole_list_form kChr{"CONVERT(CONVERT(UNHEX(NULLIF(REGEXP_SUBSTR(LPAD(CONV($1, 10, 16), 8, '0'), "
                               "'^(?:0000(?:00(?:0[1-9A-F]|[1-9A-F].)|0[1-9A-F]..|[1-9A-CEF]...|D[0-7]..)"
                               "|000[1-9A-F]....|0010....)'), '')) USING utf32) USING utf8mb4)",
                               KESTRANE_TYPE_VARCHAR};
/* PostgreSQL's stddev and variance are those of a sample; MySQL's STDDEV
 * and VARIANCE those of the population. */
constexpr whole_list_form kStddev{"STDDEV_SAMP($1)", KESTRANE_TYPE_FLOAT8};
constexpr whole_list_form kVariance{"VAR_SAMP($1)", KESTRANE_TYPE_FLOAT8};

build_result* render_whole_list_form(builder* self, node_function_call* node, const whole_list_form& rewrite) {
    slot_result result;
    if (!result.ready(node->expressions_list)) return result.release();
    std::array<text, 1> operand{result.render(self, node->expressions_list)};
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

/* ---- trimming a set of characters ----------------------------------------------- */

/*
 * PostgreSQL's trim removes from the chosen end every character that is
 * one of a set (trim(BOTH 'ab' FROM 'abcba') is 'c'); MySQL's TRIM removes
 * copies of the whole text given ('cba'). The two agree for a set of one
 * character (or none), which MySQL's TRIM keeps. A set of several is
 * written as a regular expression whose class holds its characters,
 * anchored at the chosen end and replaced by nothing: REGEXP_REPLACE,
 * which MariaDB and MySQL 8 both have. The match is made case-sensitive
 * ((?-i): it would follow the text's collation otherwise), and the end is
 * \z, since $ also matches before a final line break. The class is built
 * from the literal as typed, so a set whose literal holds a backslash or a
 * quote (whose characters depend on how the literal is read) is refused,
 * as is a set that is no string literal: what it holds is not known when
 * the call is written.
 */
enum class trimmed_end { leading, trailing, both };

/* A trim's set of characters: the body of the string literal it is. */
struct trim_set {
    enum kind { single, several, unreadable } kind = unreadable;
    const char* literal = nullptr; /* the literal as typed */
};

trim_set classify_set(const node_expression* set) {
    if (set == nullptr || set->const_generic == nullptr || set->const_generic->const_string == nullptr) return {};
    const char* literal = set->const_generic->const_string->string;
    if (literal == nullptr || !kestrane::is_quoted_literal(literal)) return {};
    const std::string_view body = kestrane::unquoted(literal);
    /* One byte (a lone backslash among them) or one character of several
     * bytes, or none at all. */
    std::size_t characters = 0;
    for (const char c : body)
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++characters;
    const bool escapes = body.find_first_of("\\'") != std::string_view::npos;
    if (body.size() <= 1 || (characters == 1 && !escapes)) return {trim_set::single, literal};
    if (escapes) return {trim_set::unreadable, literal};
    return {trim_set::several, literal};
}

/* The MySQL string literal of the regular expression that matches the
 * set's characters at the chosen end: punctuation is escaped inside the
 * class (a backslash, doubled for the literal), letters, digits, blanks
 * and the bytes of other characters stand for themselves. */
text trim_pattern(std::string_view body, trimmed_end end) {
    text characters = text::copy("[");
    for (const char c : body) {
        const bool letter_or_digit = kestrane::ascii_digit(c) || kestrane::ascii_letter(c);
        const bool punctuation = c > ' ' && c < 0x7F && !letter_or_digit;
        if (punctuation) characters.append("\\\\");
        characters.append(std::string_view(&c, 1));
    }
    characters.append("]+");
    text pattern = text::copy("'(?-i)");
    if (end != trimmed_end::trailing) pattern.append("^").append(characters.view());
    if (end == trimmed_end::both) pattern.append("|");
    if (end != trimmed_end::leading) pattern.append(characters.view()).append("\\\\z");
    return std::move(pattern.append("'"));
}

/* The source trimmed of the set's characters at the end. */
text trimmed(text source, const trim_set& set, trimmed_end end) {
    std::array<text, 2> operands{std::move(source), trim_pattern(kestrane::unquoted(set.literal), end)};
    return mysql::fill("REGEXP_REPLACE($1, $2, '')", operands);
}

/* ltrim and rtrim, and the words MySQL writes them with. */
struct trim_words {
    const char* plain;   /* trims blanks */
    const char* leading; /* trims one given character */
    trimmed_end end;
};

/*
 * ltrim(s) and ltrim(s, ' ') trim blanks, which MySQL's LTRIM does;
 * ltrim(s, 'x') trims one character, which MySQL writes with TRIM(LEADING
 * 'x' FROM s); a set of several characters is trimmed as above. A set
 * MySQL cannot be given is refused (the result keeps the blank-trimming
 * text).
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
    if (!two_arguments) return result.finish(words.plain + ("(" + std::move(source)) + ")");

    const trim_set set = classify_set(characters);
    switch (set.kind) {
        case trim_set::single: {
            if (std::string_view(set.literal) == "' '") break;
            /* Written as MySQL reads it: '\' holds a backslash. */
            text trimmed_text = text::copy(words.leading);
            trimmed_text.append(kestrane::mysql_string_literal(set.literal).view())
                .append(" FROM ")
                .append(source.view())
                .append(")");
            return result.finish(std::move(trimmed_text));
        }
        case trim_set::several: return result.finish(trimmed(std::move(source), set, words.end));
        case trim_set::unreadable: mysql::mark_failed(result, detailed::trim_characters); break;
    }
    return result.finish(words.plain + ("(" + std::move(source)) + ")");
}

constexpr trim_words kLtrim{"LTRIM", "TRIM(LEADING ", trimmed_end::leading};
constexpr trim_words kRtrim{"RTRIM", "TRIM(TRAILING ", trimmed_end::trailing};

/*
 * trim(BOTH|LEADING|TRAILING [set] FROM s), trim(set FROM s) and trim(s,
 * set): MySQL's TRIM for blanks and for a set of one character, which it
 * writes as typed (but for the last form, which MySQL writes as BOTH set
 * FROM s); the regular expression for a set of several characters; a
 * refusal for a set MySQL cannot be given, whose result keeps the call as
 * typed.
 */
build_result* render_trim_call(builder* self, node_function_call* node) {
    slot_result result;
    node->sql_type = KESTRANE_TYPE_VARCHAR;
    node_expression* set = nullptr;
    node_expression* source = nullptr;
    trimmed_end end = trimmed_end::both;
    bool listed = false;
    if (const node_trim_argument* argument = node->trim_argument) {
        set = argument->expression_1;
        source = argument->expression_2;
        end = argument->mode == 2 ? trimmed_end::leading : argument->mode == 3 ? trimmed_end::trailing : trimmed_end::both;
    } else if (const node_from_for_argument* from = node->from_for_argument; from != nullptr && from->expression_3 == nullptr) {
        set = from->expression_1;
        source = from->expression_2;
    } else if (const node_expressions_list* last = node->expressions_list;
               last != nullptr && last->expressions_list != nullptr && last->expressions_list->expressions_list == nullptr) {
        set = last->expression;
        source = last->expressions_list->expression;
        listed = true;
    }
    if (set == nullptr || source == nullptr) return result.finish(mysql::call_as_typed(result, self, node));
    const trim_set kind = classify_set(set);
    if (kind.kind == trim_set::single && listed) {
        text characters = result.render(self, set);
        text trimmed_source = result.render(self, source);
        return result.finish("TRIM(BOTH " + std::move(characters) + (" FROM " + std::move(trimmed_source)) + ")");
    }
    if (kind.kind == trim_set::several) return result.finish(trimmed(result.render(self, source), kind, end));
    text typed = mysql::call_as_typed(result, self, node);
    if (kind.kind == trim_set::unreadable) mysql::mark_failed(result, detailed::trim_characters);
    return result.finish(std::move(typed));
}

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

/*
 * substring(s, f [, n]), SUBSTRING(s FROM f [FOR n]) and substr(s, f [,
 * n]) take the characters from position f on (n of them). MySQL counts a
 * start below 1 from the end of the text (and takes nothing from 0), where
 * PostgreSQL counts it from before the beginning: positions before the
 * first character are taken, and there are none. So the text is cut at
 * the end of the range first (LEFT keeps the characters before f + n) and
 * then from the start, raised to 1; the start is written twice. A start
 * that is an integer literal of 1 or more means the same to MySQL, and the
 * call keeps the form it was typed in.
 */
constexpr std::string_view kSubstringFrom = "SUBSTRING($1, GREATEST($2, 1))";
constexpr std::string_view kSubstringFromFor = "SUBSTRING(LEFT($1, $2 + $3 - 1), GREATEST($2, 1))";

/* Whether `start` is an integer literal of 1 or more, as typed. */
bool is_positive_integer_literal(const node_expression* start) {
    const node_const_generic* constant = kestrane::constant_leaf(start);
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN || constant->const_integer == nullptr ||
        constant->const_integer->integer == nullptr)
        return false;
    const std::string_view digits = constant->const_integer->integer;
    return digits.find_first_not_of('0') != std::string_view::npos;
}

/* The text, the start and the length (NULL when absent) of a call of
 * substring or substr; the text is NULL for an argument form that has no
 * such parts (a list of one argument or of more than three). */
struct substring_parts {
    node_expression* source = nullptr;
    node_expression* start = nullptr;
    node_expression* length = nullptr;
};

substring_parts parts_of(const node_function_call* node) {
    substring_parts parts;
    if (const node_from_for_argument* argument = node->from_for_argument) {
        parts = {argument->expression_1, argument->expression_2, argument->expression_3};
    } else if (const node_expressions_list* last = node->expressions_list; last != nullptr) {
        const node_expressions_list* before = last->expressions_list;
        if (before == nullptr) return parts;
        if (before->expressions_list == nullptr) {
            parts = {before->expression, last->expression, nullptr};
        } else if (before->expressions_list->expressions_list == nullptr) {
            parts = {before->expressions_list->expression, before->expression, last->expression};
        }
    }
    if (parts.source == nullptr || parts.start == nullptr) return {};
    return parts;
}

/*
 * With a string where the position belongs, PostgreSQL reads substring as
 * a regular-expression match (substring(s FROM 'a.c'), substring(s,
 * 'a.c')), which MySQL's SUBSTRING cannot do: the call is refused, keeping
 * the text of its arguments in the form they were typed. The position's
 * type is the one its rendering wrote; a position of unknown type (a
 * column) is taken for a number.
 */
build_result* render_substring(slot_result& result, builder* self, node_function_call* node, text name,
                               bool regular_expressions) {
    const substring_parts parts = parts_of(node);
    if (parts.source == nullptr || is_positive_integer_literal(parts.start)) {
        /* The call as it stands. */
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
        if (regular_expressions && position != nullptr && is_string_type(position->sql_type))
            mysql::mark_failed(result, detailed::substring_regexp);
        return result.finish(std::move(name) + "(" + std::move(arguments) + ")");
    }
    const bool typed_with_from = node->from_for_argument != nullptr;
    int start_type = 0;
    std::array<text, 3> operands{};
    operands[0] = result.render(self, parts.source);
    operands[1] = result.render(self, parts.start, start_type);
    if (parts.length != nullptr) operands[2] = result.render(self, parts.length);
    node->sql_type = KESTRANE_TYPE_VARCHAR;
    if (regular_expressions && is_string_type(start_type)) {
        mysql::mark_failed(result, detailed::substring_regexp);
        const char* separator = typed_with_from ? " FROM " : ", ";
        text arguments = std::move(operands[0]) + separator + std::move(operands[1]);
        if (parts.length != nullptr)
            arguments = std::move(arguments) + (typed_with_from ? " FOR " : ", ") + std::move(operands[2]);
        return result.finish(std::move(name) + "(" + std::move(arguments) + ")");
    }
    return result.finish(mysql::fill(parts.length != nullptr ? kSubstringFromFor : kSubstringFrom, operands));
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

build_result* kestrane_function_substring_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    return render_substring(result, self, node, text::copy("SUBSTRING"), true);
}

/* substr(s, f [, n]) is substring(s, f [, n]) in its plain form, whose
 * position is a number even when typed as a string; where MySQL reads the
 * call alike, it is written as typed. */
build_result* kestrane_function_substr_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    if (!result.ready(node->expressions_list)) return result.release();
    text name = kestrane::call_name(result, self, node);
    return render_substring(result, self, node, std::move(name), false);
}

build_result* kestrane_function_chr_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_whole_list_form(self, node, kChr);
}

build_result* kestrane_function_ascii_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_whole_list_form(self, node, kAscii);
}

build_result* kestrane_function_length_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_whole_list_form(self, node, kLength);
}

build_result* kestrane_function_ltrim_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_trim(self, node, kLtrim);
}

build_result* kestrane_function_rtrim_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_trim(self, node, kRtrim);
}

build_result* kestrane_function_trim_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_trim_call(self, node);
}

/* strpos(s, t) searches t in s; MySQL's POSITION names the needle first.
 * A literal is compared as PostgreSQL compares (compared_as_postgresql). */
build_result* kestrane_function_strpos_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    node_expression* haystack = argument_before_last(result, node);
    if (haystack == nullptr) return result.release();
    node_expression* needle = node->expressions_list->expression;
    std::array<text, 2> operands{mysql::compared_as_postgresql(result.render(self, haystack), haystack),
                                 mysql::compared_as_postgresql(result.render(self, needle), needle)};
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

build_result* kestrane_function_stddev_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_whole_list_form(self, node, kStddev);
}

build_result* kestrane_function_variance_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_whole_list_form(self, node, kVariance);
}

/* every is the SQL standard's name of bool_and. */
build_result* kestrane_function_every_mysql_builder(builder* self, node_function_call* node, void* data) {
    return kestrane_function_bool_and_mysql_builder(self, node, data);
}

/*
 * Functions MySQL has no counterpart for, each with the detailed code that
 * names it. They look at nothing, whatever the call's arguments, and leave
 * the call's type as it was.
 */
#define KESTRANE_MYSQL_UNSUPPORTED_FUNCTION_LIST(X) \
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
KESTRANE_MYSQL_UNSUPPORTED_FUNCTION_LIST(KESTRANE_MYSQL_UNSUPPORTED_FUNCTION)
#undef KESTRANE_MYSQL_UNSUPPORTED_FUNCTION

/*
 * A call of a function this library knows by no slot is written as it
 * stands, by the standard function-call slot; but one of PostgreSQL's
 * functions that MySQL does not have would only make the server fail, so
 * it is refused with the function's own detailed code (its arguments are
 * not looked at, as for the functions above), and one that MySQL has under
 * the same name with another meaning is written as MySQL computes
 * PostgreSQL's value.
 */
build_result* kestrane_function_call_mysql_builder(builder* self, node_function_call* node, void* data) {
    if (const int detail = mysql::absent_function(node); detail != 0) {
        slot_result result;
        return mysql::fail(result, detail);
    }
    if (const mysql::call_rendering rendering = mysql::same_name_function(node)) return rendering(self, node);
    return kestrane_call_parent_build_function_call(self, node, data);
}

}  // extern "C"

text kestrane::mysql::call_as_typed(slot_result& result, builder* self, node_function_call* call) {
    text name = kestrane::call_name(result, self, call);
    return std::move(name) + "(" + kestrane::call_arguments(result, self, call) + ")";
}

int kestrane::mysql::absent_function(const node_function_call* call) {
    if (call->function_name == nullptr || call->function_name->name == nullptr) return 0;
    const int row = kAbsentFunctionNames.find(call->function_name->name);
    return row < 0 ? 0 : KESTRANE_MYSQL_FIRST_ABSENT_FUNCTION_CODE - row;
}
