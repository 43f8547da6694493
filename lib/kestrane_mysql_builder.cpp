/*
 * The mysql builder: its construction and registry record, its detailed
 * errors, the conversion of values to MySQL types, the MySQL form of
 * interval literals, and the node slots it replaces. Its operators and
 * functions live in sources of their own.
 */
#include "kestrane_mysql_builder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kestrane_alloc.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_internal.h"
#include "kestrane_plain_names.h"
#include "kestrane_render_binding.h"
#include "kestrane_render_spine.h"
#include "kestrane_string_literals.h"
#include "kestrane_text.h"
#include "kestrane_tree_shape.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;
namespace mysql = kestrane::mysql;

namespace {

/*
 * How a value becomes each SQL type in MySQL, by type code: a form in which
 * $1 stands for the value's text. A code without form (0, a type name this
 * library does not know, or outside the table) names no type to convert
 * to, and the conversion is refused.
 *
 * A boolean is MySQL's 1 for a value other than 0, 0 for 0, NULL for NULL.
 * A text is a string of characters, in the collation of every text of
 * this builder (case and trailing blanks count, as in PostgreSQL), so that
 * upper, lower and the length read its characters; $1 stands here for
 * PostgreSQL's text of the value (kTextForms). A CHAR is PostgreSQL's
 * char(1): one character, padded to one when the text is empty. The
 * floating point types are MySQL's DOUBLE (real and float share one type
 * code, and float without a precision is PostgreSQL's double precision),
 * so that arithmetic on them is done in floating point. A DECIMAL takes
 * the widest scale MySQL has, 30 places (and so up to 35 digits before the
 * point), since MySQL's DECIMAL without one would round to an integer;
 * what is exact already keeps its own (kDecimalForms). Times and
 * timestamps keep microseconds, as PostgreSQL's do.
 */
constexpr std::array<std::string_view, 19> kMysqlCasts{{
    {},                                            /* 0: no known type */
    "CAST($1 AS SIGNED INTEGER)",                  /* INT8 */
    "CAST($1 AS SIGNED INTEGER)",                  /* SERIAL */
    "(($1) <> 0)",                                 /* BOOL */
    "$1 " KESTRANE_MYSQL_TEXT_COLLATION,           /* VARCHAR */
    "RPAD($1, 1, ' ') " KESTRANE_MYSQL_TEXT_COLLATION, /* CHAR */
    "CAST($1 AS DATE)",                            /* DATE */
    "CAST($1 AS DOUBLE)",                          /* FLOAT8 */
    "CAST($1 AS SIGNED INTEGER)",                  /* INT4 */
    {},                                            /* INTERVAL: rewritten, see cast() */
    "CAST($1 AS DECIMAL(65, 30))",                 /* DECIMAL */
    "CAST($1 AS DOUBLE)",                          /* FLOAT */
    "CAST($1 AS SIGNED INTEGER)",                  /* INT2 */
    "CAST($1 AS SIGNED INTEGER)",                  /* SERIAL4 */
    "$1 " KESTRANE_MYSQL_TEXT_COLLATION,           /* TEXT */
    "CAST($1 AS TIME(6))",                         /* TIME */
    "CAST($1 AS TIME(6))",                         /* TIMEZ */
    "CAST($1 AS DATETIME(6))",                     /* TIMESTAMP */
    "CAST($1 AS DATETIME(6))",                     /* TIMESTAMPZ */
}};

/* A form chosen by the type of the value converted. */
struct form_by_type {
    int type;
    std::string_view form;
};

/*
 * PostgreSQL's text of a value, by the value's type, as a utf8mb4 string:
 * the words true and false for a boolean; a time or timestamp with the
 * fraction of its second only as long as it needs (none when it is zero),
 * which MySQL would write with all six digits, so the six are written and
 * the zeros trimmed off their end (with the point when nothing is left of
 * them). The time zone of a TIMEZ or TIMESTAMPZ is not written: MySQL has
 * none. Any other value is written as MySQL writes it.
 */
constexpr std::string_view kPlainText = "CONVERT($1 USING utf8mb4)";
constexpr std::string_view kTimeText =
    "CONVERT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST($1 AS TIME(6)))) USING utf8mb4)";
constexpr std::string_view kTimestampText =
    "CONVERT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST($1 AS DATETIME(6)))) USING utf8mb4)";
constexpr std::array<form_by_type, 5> kTextForms{{
    {KESTRANE_TYPE_BOOL, "CONVERT(ELT((($1) <> 0) + 1, 'false', 'true') USING utf8mb4)"},
    {KESTRANE_TYPE_TIME, kTimeText},
    {KESTRANE_TYPE_TIMEZ, kTimeText},
    {KESTRANE_TYPE_TIMESTAMP, kTimestampText},
    {KESTRANE_TYPE_TIMESTAMPZ, kTimestampText},
}};

/*
 * A decimal, by the type of the value converted. An integer or a decimal
 * is exact already and stays as it is. PostgreSQL makes a double the
 * decimal of its first 15 significant digits, trailing zeros dropped,
 * where MySQL's conversion keeps up to 17 (0.1 + 0.2 would be
 * 0.30000000000000004): the conversion is rounded at the 15th digit, whose
 * place the magnitude of the value tells (a zero, whose logarithm MySQL
 * has not, counts as a tiny value, and rounds to zero all the same). This
 * names the value twice. A double whose shortest form ends on a 5 at
 * its 16th digit is rounded up from that half, where PostgreSQL rounds the
 * binary value, which lies on either side of it. Any other value (a
 * column, whose type is not known here) is converted as it is, all its
 * digits kept.
 */
constexpr std::string_view kDoubleDecimal =
    "ROUND(CAST($1 AS DECIMAL(65, 30)), 14 - FLOOR(LOG10(GREATEST(ABS($1), 1E-300))))";
constexpr std::array<form_by_type, 8> kDecimalForms{{
    {KESTRANE_TYPE_INT8, "$1"},
    {KESTRANE_TYPE_SERIAL, "$1"},
    {KESTRANE_TYPE_INT4, "$1"},
    {KESTRANE_TYPE_INT2, "$1"},
    {KESTRANE_TYPE_SERIAL4, "$1"},
    {KESTRANE_TYPE_DECIMAL, "$1"},
    {KESTRANE_TYPE_FLOAT8, kDoubleDecimal},
    {KESTRANE_TYPE_FLOAT, kDoubleDecimal},
}};

/* The form of `forms` for a value of type `type`, or `otherwise`. */
template <std::size_t N>
constexpr std::string_view form_for(const std::array<form_by_type, N>& forms, int type, std::string_view otherwise) {
    for (const form_by_type& entry : forms)
        if (entry.type == type) return entry.form;
    return otherwise;
}

bool is_text_type(int type) {
    return type == KESTRANE_TYPE_VARCHAR || type == KESTRANE_TYPE_CHAR || type == KESTRANE_TYPE_TEXT;
}

using kestrane::ascii_digit;
using kestrane::next_word;

/*
 * The words PostgreSQL reads as a boolean: any beginning of one of them at
 * least `shortest` letters long, in any letter case (o alone could be on or
 * off, so those two need two letters).
 */
struct boolean_word {
    std::string_view word;
    std::size_t shortest;
    bool value;
};
constexpr std::array<boolean_word, 8> kBooleanWords{{
    {"true", 1, true},
    {"false", 1, false},
    {"yes", 1, true},
    {"no", 1, false},
    {"on", 2, true},
    {"off", 2, false},
    {"1", 1, true},
    {"0", 1, false},
}};

/*
 * A string literal that PostgreSQL reads as a numeric (quotes included, as
 * typed) written as MySQL's decimal literal of the same digits, which
 * keeps the value and its scale exactly ('1.50' is 1.50): an optional
 * sign, digits and at most one point, white space around them. Nothing
 * for anything else (an exponent, NaN, more digits than a MySQL decimal
 * holds, which MySQL would read as a double), which the conversion takes.
 */
std::optional<text> decimal_literal(std::string_view literal) {
    std::string_view content = kestrane::unquoted(literal);
    const std::string_view number = next_word(content);
    if (number.empty() || !next_word(content).empty()) return std::nullopt;
    std::string_view digits = number;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
    const auto all_digits = [](std::string_view part) { return std::ranges::all_of(part, ascii_digit); };
    if (whole.size() + fraction.size() == 0 || !all_digits(whole) || !all_digits(fraction) ||
        whole.size() + fraction.size() > 65 || fraction.size() > 30)
        return std::nullopt;
    text written;
    if (negative) written.append("-");
    written.append(whole.empty() ? "0" : whole);
    if (!fraction.empty()) written.append(".").append(fraction);
    if (negative) {
        const kestrane::grammar& target = kestrane::mysql_grammar;
        written.bind(kestrane::applied(target, kestrane::role::unary, kestrane::operator_shape::prefix, {}, {}));
    }
    return written;
}

/* Whether `expression` is a number that PostgreSQL and MySQL both read
 * as an exact number: digits, with a point or without (an exponent makes
 * a double of it in MySQL), in any parentheses and minus signs. */
bool exact_number_literal(const node_expression* expression) {
    const node_const_generic* constant = kestrane::constant_leaf(kestrane::under_signs(expression).node);
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN) return false;
    if (constant->const_integer != nullptr) return constant->const_integer->integer != nullptr;
    if (constant->const_floating == nullptr || constant->const_floating->floating == nullptr) return false;
    const std::string_view floating = constant->const_floating->floating;
    return floating.find_first_of("eE") == std::string_view::npos;
}

/*
 * The cast of a value whose MySQL text is `operand` and whose type is
 * `operand_type` to the cast's type. A string literal cast to a boolean
 * is read as a boolean literal, and one cast to a decimal as a decimal
 * literal where it is one. Any other text has no MySQL form as a
 * boolean: PostgreSQL reads its words (true, yes, on ...) and rejects
 * every other text, where MySQL would read a number from it; the cast is
 * refused, with its reason in `result`. A number literal is exact in both
 * and stays as it is when cast to a decimal. A boolean cast to a text is
 * the word PostgreSQL writes, and an interval cast to INTERVAL is that
 * interval, whose text is already MySQL's: both are claimed as what they
 * are, and the interval is kept rather than rewritten again.
 */
std::optional<text> cast_operand(slot_result& result, const node_cast_expression* cast, text operand,
                                 int operand_type) {
    const node_const_string* literal = mysql::string_literal(cast->expression);
    if (literal != nullptr && literal->string != nullptr) {
        if (cast->type == KESTRANE_TYPE_BOOL) return mysql::boolean_value(result, literal->string);
        if (cast->type == KESTRANE_TYPE_DECIMAL)
            if (std::optional<text> number = decimal_literal(literal->string)) return number;
    }
    if (cast->type == KESTRANE_TYPE_BOOL && is_text_type(operand_type)) {
        mysql::mark_failed(result, mysql::detailed::text_to_boolean);
        return std::nullopt;
    }
    if (cast->type == KESTRANE_TYPE_DECIMAL && exact_number_literal(cast->expression)) return operand;
    const int claimed =
        operand_type == KESTRANE_TYPE_INTERVAL || operand_type == KESTRANE_TYPE_BOOL ? operand_type : -1;
    return kestrane::mysql::cast(std::move(operand), claimed, cast->type, operand_type);
}

}  // namespace

namespace kestrane::mysql {

/*
 * A boolean literal (a string literal as typed, quotes included) as MySQL
 * writes the value: "1" or "0". MySQL would read the string as a number,
 * which makes 'true' and 'yes' false, so the spelling is read here as
 * PostgreSQL reads it, white space around the word ignored.
 */
std::optional<text> boolean_literal(std::string_view literal) {
    std::string_view content = kestrane::unquoted(literal);
    const std::string_view word = next_word(content);
    if (word.empty() || !next_word(content).empty()) return std::nullopt;
    for (const boolean_word& spelling : kBooleanWords)
        if (word.size() >= spelling.shortest && word.size() <= spelling.word.size() &&
            kestrane::equals_ignore_case(word, spelling.word.substr(0, word.size())))
            return text::copy(spelling.value ? "1" : "0");
    return std::nullopt;
}

std::optional<text> boolean_value(slot_result& result, std::string_view literal) {
    std::optional<text> value = boolean_literal(literal);
    if (!value) mark_failed(result, detailed::boolean_word);
    return value;
}

const node_const_string* string_literal(const node_expression* expression) {
    while (spine::is_parentheses(expression)) expression = expression->expression_1;
    if (expression == nullptr || expression->const_generic == nullptr) return nullptr;
    const node_const_generic* constant = expression->const_generic;
    if (constant->type != KESTRANE_TYPE_UNKNOWN || constant->at_time_zone != nullptr) return nullptr;
    return constant->const_string;
}

std::optional<text> cast(text expression, int type_from, int type_to, int rendered_type) {
    if (type_to == type_from) return expression;
    if (type_to == KESTRANE_TYPE_INTERVAL) {
        /* Only a literal says which interval it is: a column or an
         * expression is refused. */
        std::optional<interval_value> literal = read_interval_literal(expression.view());
        if (!literal) return std::nullopt;
        return interval_terms(*literal, " + INTERVAL ");
    }
    std::string_view form = type_to >= 0 && type_to < static_cast<int>(kMysqlCasts.size())
                                ? kMysqlCasts[static_cast<std::size_t>(type_to)]
                                : kMysqlCasts[KESTRANE_TYPE_UNKNOWN];
    if (form.empty()) return std::nullopt;
    const int source = type_from >= 0 ? type_from : rendered_type;
    /* Each form is written around the text in place, so that a chain of
     * casts costs the length of its text. */
    std::array<text, 1> operands;
    if (is_text_type(type_to)) fill_around(form_for(kTextForms, source, kPlainText), operands, 0, expression);
    if (type_to == KESTRANE_TYPE_DECIMAL) form = form_for(kDecimalForms, source, form);
    if (form == "$1") return expression;
    fill_around(form, operands, 0, expression);
    return expression;
}

build_result* finish_cast(slot_result& result, text expression, int type_from, int type_to) {
    std::optional<text> converted = cast(std::move(expression), type_from, type_to);
    if (!converted) return refuse(result);
    return result.finish(std::move(*converted));
}

}  // namespace kestrane::mysql

extern "C" {

KESTRANE_INTERNAL int kestrane_mysql_error_code = 0;
KESTRANE_PLAIN_NAME(int, mysql_error_code, kestrane_mysql_error_code);

KESTRANE_INTERNAL char* kestrane_mysql_error_descriptions[KESTRANE_MYSQL_ERROR_COUNT] = {
    const_cast<char*>(""),
    const_cast<char*>("AT TIME ZONE struct not implemented in MySQL backend"),
    const_cast<char*>("FACTORIAL operator not implemented in MySQL backend"),
    const_cast<char*>("SIMILAR TO operator not implemented in MySQL backend"),
    const_cast<char*>("NOT SIMILAR TO operator not implemented in MySQL backend"),
    const_cast<char*>("SETSEED function not implemented in MySQL backend"),
    const_cast<char*>("WIDTH_BUCKET function not implemented in MySQL backend"),
    const_cast<char*>("CONVERT function not implemented in MySQL backend"),
    const_cast<char*>("BTRIM function not implemented in MySQL backend"),
    const_cast<char*>("DECODE function not implemented in MySQL backend"),
    const_cast<char*>("ENCODE function not implemented in MySQL backend"),
    const_cast<char*>("INITCAP function not implemented in MySQL backend"),
    const_cast<char*>("PG_CLIENT_ENCODING function not implemented in MySQL backend"),
    const_cast<char*>("QUOTE_IDENT function not implemented in MySQL backend"),
    const_cast<char*>("QUOTE_LITERAL function not implemented in MySQL backend"),
    const_cast<char*>("SPLIT_PART function not implemented in MySQL backend"),
    const_cast<char*>("TO_ASCII function not implemented in MySQL backend"),
    const_cast<char*>("TO_HEX function not implemented in MySQL backend"),
    const_cast<char*>("TRANSLATE function not implemented in MySQL backend"),
    const_cast<char*>("AGE function not implemented in MySQL backend"),
    const_cast<char*>("ISFINITE function not implemented in MySQL backend"),
    const_cast<char*>("TIMEOFDAY function not implemented in MySQL backend"),
    const_cast<char*>("TIMEZONE function not implemented in MySQL backend"),
    const_cast<char*>("TO_CHAR function not yet implemented in MySQL backend"),
    const_cast<char*>("TO_DATE function not yet implemented in MySQL backend"),
    const_cast<char*>("TO_TIMESTAMP function not yet implemented in MySQL backend"),
    const_cast<char*>("TO_NUMBER function not yet implemented in MySQL backend"),
    const_cast<char*>("LIMIT structure with only OFFSET is not supported in MySQL 4.1.13"),
    const_cast<char*>("MySQL backend does not support adding interval to interval or time"),
    const_cast<char*>("MySQL backend does not support substracting these arguments (interval, time, timestamp)"),
    const_cast<char*>("MySQL backend does not support multipling intervals"),
    const_cast<char*>("MySQL backend does not support dividing intervals"),
    const_cast<char*>("OVERLAY function without all arguments not implemented in MySQL backend"),
    const_cast<char*>("SUBSTRING function with regexps not implemented in MySQL backend"),
    const_cast<char*>("TRIM function with string argument not implemented in MySQL backend"),
    const_cast<char*>("EXTRACT/DATE_PART functions with this field and intervals not implemented in MySQL backend"),
    const_cast<char*>("DATE_TRUNC functions with this field not implemented in MySQL backend"),
    const_cast<char*>("DATE_TRUNC with intervals not implemented in MySQL backend"),
    const_cast<char*>("MYSQL backend does not support inserting default values without identifier list"),
    const_cast<char*>("TO_CHAR: format not supported in MYSQL backend"),
    const_cast<char*>("MySQL backend does not support intervals outside date arithmetic, OVERLAPS and "
                      "EXTRACT/DATE_PART (MySQL has no interval values)"),
    const_cast<char*>("INTERVAL values other than literals of numbers with units, hh:mm:ss and years-months "
                      "not implemented in MySQL backend"),
    const_cast<char*>("CAST of a text to BOOLEAN not implemented in MySQL backend"),
    const_cast<char*>("ORDER BY position of a column that a * select item stands for not implemented in MySQL backend"),
    const_cast<char*>("FULL OUTER JOIN not implemented in MySQL backend"),
    const_cast<char*>("SELECT DISTINCT ON not implemented in MySQL backend"),
#define KESTRANE_MYSQL_ABSENT_MESSAGE(name, upper) const_cast<char*>(upper " function not implemented in MySQL backend"),
    KESTRANE_MYSQL_ABSENT_FUNCTIONS(KESTRANE_MYSQL_ABSENT_MESSAGE)
#undef KESTRANE_MYSQL_ABSENT_MESSAGE
#define KESTRANE_MYSQL_LATER_MESSAGE(name, message) const_cast<char*>(message),
    KESTRANE_MYSQL_LATER_REASONS(KESTRANE_MYSQL_LATER_MESSAGE)
#undef KESTRANE_MYSQL_LATER_MESSAGE
};
KESTRANE_PLAIN_NAME(char*, mysql_error_descriptions[KESTRANE_MYSQL_ERROR_COUNT], kestrane_mysql_error_descriptions);

kestrane_builder_info kestrane_mysql_builder_info = {
    const_cast<char*>("mysql"),
    const_cast<char*>("outputs mysql statement"),
    0,
    kestrane_mysql_builder_create,
    kestrane_mysql_get_error_code,
    kestrane_mysql_get_error_description,
};

kestrane_builder_info* kestrane_mysql_builder_get_info(void) { return &kestrane_mysql_builder_info; }

builder* kestrane_mysql_builder_create(void) {
    static constexpr builder mysql_slots = [] {
        builder slots = kestrane::standard_slots();
#define KESTRANE_MYSQL_INSTALL_SLOT(slot, node_type) slots.build_##slot = kestrane_##slot##_mysql_builder;
        KESTRANE_MYSQL_SLOTS(KESTRANE_MYSQL_INSTALL_SLOT)
#undef KESTRANE_MYSQL_INSTALL_SLOT
        return slots;
    }();
    builder* made = kestrane::make_builder(mysql_slots);
    made->parent = kestrane_default_builder_create();
    kestrane_mysql_error_code = 0;
    return made;
}

int kestrane_mysql_get_error_code(void) { return kestrane_mysql_error_code; }

char* kestrane_mysql_get_error_description(void) {
    if (kestrane_mysql_error_code > 0 || kestrane_mysql_error_code <= -KESTRANE_MYSQL_ERROR_COUNT)
        return kestrane_mysql_error_descriptions[0];
    return kestrane_mysql_error_descriptions[-kestrane_mysql_error_code];
}


build_result* _kestrane_mysql_cast(char* expression, int type_from, int type_to) {
    slot_result result;
    return mysql::finish_cast(result, text::adopt(expression), type_from, type_to);
}

/*
 * The literal read as PostgreSQL reads it and written as MySQL's terms,
 * without the first "INTERVAL ": "1 day + INTERVAL 750 minute". What is
 * not such a literal gives NULL: its characters are never copied, so
 * that nothing of a string becomes SQL text.
 */
char* _kestrane_mysql_extract_interval(char* interval) {
    const text literal = text::adopt(interval);
    const std::optional<mysql::interval_value> value =
        literal.present() ? mysql::read_interval_literal(literal.view()) : std::nullopt;
    if (!value) return nullptr;
    constexpr std::string_view opening = "INTERVAL ";
    const text terms = mysql::interval_terms(*value, " + INTERVAL ");
    text rest;
    rest.append(terms.view().substr(opening.size()));
    return rest.release();
}

/* ---- node slots ------------------------------------------------------------ */

/* MySQL has no boolean literals: TRUE and FALSE are 1 and 0. */
build_result* kestrane_const_boolean_mysql_builder(builder*, node_const_boolean* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_mysql_const_boolean);
}

/* MySQL writes the offset first, LIMIT offset,count, and has no form for an
 * offset without a count. LIMIT ALL without OFFSET is no limit at all. */
build_result* kestrane_limit_clausule_mysql_builder(builder* self, node_limit_clausule* node, void*) {
    slot_result result;
    text count = result.render(self, node->const_integer_1);
    text offset = result.render(self, node->const_integer_2);
    if (node->const_integer_1 == nullptr) {
        if (node->const_integer_2 != nullptr) return mysql::fail(result, mysql::detailed::offset_without_limit);
        return result.release();
    }
    if (node->const_integer_2 == nullptr) return result.finish("LIMIT " + std::move(count));
    return result.finish("LIMIT " + std::move(offset) + "," + std::move(count));
}

/*
 * A boolean select item would print as 1 or 0; it is written as the words
 * TRUE and FALSE instead, and a NULL (an unknown truth value, a boolean
 * aggregate over no rows) stays NULL: ELT picks the word by the truth of
 * the value and gives NULL for a NULL index. The value is written, and so
 * computed, once. Only whole items are wrapped: inside a larger expression
 * or a condition the plain value is what MySQL needs.
 */
build_result* kestrane_select_item_mysql_builder(builder* self, node_select_item* node, void*) {
    slot_result result;
    int type = 0;
    text value = result.render(self, node->expression, type);
    text name = result.render(self, node->identifier);
    if (type == KESTRANE_TYPE_BOOL && value.present()) {
        std::array<text, 1> item{std::move(value)};
        value = mysql::fill("ELT((($1) <> 0) + 1, 'FALSE', 'TRUE')", item);
    }
    return result.finish(kestrane::select_item_text(std::move(value), std::move(name)));
}

/* MySQL quotes names with backquotes: a name typed between double quotes
 * gets them instead; every other character is kept. */
build_result* kestrane_identifier_mysql_builder(builder*, node_identifier* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_mysql_identifier);
}

/* A string literal is written so that MySQL reads it whole: a quote it
 * would take for the end is escaped. */
build_result* kestrane_const_string_mysql_builder(builder*, node_const_string* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_mysql_const_string);
}

build_result* kestrane_escape_mysql_builder(builder*, node_escape* node, void*) {
    slot_result result;
    if (!result.ready(node->string)) return result.release();
    return result.finish("ESCAPE " + kestrane::mysql_string_literal(node->string));
}

build_result* kestrane_at_time_zone_mysql_builder(builder*, node_at_time_zone*, void*) {
    slot_result result;
    return mysql::fail(result, mysql::detailed::at_time_zone);
}

}  // extern "C"

namespace {

/* A cast leaf as a level of a spine (see kestrane_render_spine.h): the
 * cast's operand is the deep part, and the expression takes the cast's
 * type when the cast gives text. When it gives none (a refused conversion,
 * or an operand without text kept as it is), the expression gives none
 * either, with code -2 when nothing inside it reported a code. */
bool open_cast(builder*, kestrane::spine::level& at, slot_result& result) {
    node_cast_expression* cast = at.node->cast_expression;
    if (!result.ready(cast->expression)) return false;
    at.deep = cast->expression;
    return true;
}

void close_cast(builder*, kestrane::spine::level& at, slot_result& result, text& inner, int inner_type) {
    node_cast_expression* cast = at.node->cast_expression;
    cast->sql_type = cast->type;
    if (cast->type == KESTRANE_TYPE_INTERVAL) {
        /* MySQL has no interval values: an interval that date arithmetic,
         * OVERLAPS or a field function reads is read there from its
         * literal, and never reaches this. */
        mysql::refuse_interval(result, mysql::read_interval(cast));
        inner = text();
        return;
    }
    std::optional<text> converted = cast_operand(result, cast, std::move(inner), inner_type);
    if (!converted) {
        result.fail(mysql::untranslatable);
        inner = text();
    } else {
        inner = std::move(*converted);
    }
    if (!inner.present()) {
        if (result.codes() == at.codes_at_open) result.fail();
        return;
    }
    at.node->sql_type = cast->sql_type;
}

}  // namespace

namespace kestrane::spine {
const form mysql_cast{open_cast, close_cast};
}  // namespace kestrane::spine

extern "C" {

build_result* kestrane_cast_expression_mysql_builder(builder* self, node_cast_expression* node, void*) {
    slot_result result;
    if (!result.ready(node->expression)) return result.release();
    int operand_type = 0;
    text operand = result.render(self, node->expression, operand_type);
    node->sql_type = node->type;
    if (node->type == KESTRANE_TYPE_INTERVAL) {
        mysql::refuse_interval(result, mysql::read_interval(node));
        return result.release();
    }
    std::optional<text> converted = cast_operand(result, node, std::move(operand), operand_type);
    if (!converted) return mysql::refuse(result);
    return result.finish(std::move(*converted));
}

/* A typed literal is its string cast to the type, or for a boolean the
 * value it spells; a boolean constant is the 1, 0 or NULL of the boolean
 * slot (the standard rendering writes the unknown truth value in
 * PostgreSQL's form); every other constant is written by the standard
 * rendering, through this builder's slots. A char literal has no length
 * (PostgreSQL's bpchar): it keeps its whole text, where a cast to char is
 * one character. */
build_result* kestrane_const_generic_mysql_builder(builder* self, node_const_generic* node, void* data) {
    if (node->type == KESTRANE_TYPE_UNKNOWN) {
        if (node->const_boolean == nullptr || node->const_string != nullptr || node->const_integer != nullptr ||
            node->const_floating != nullptr || node->at_time_zone != nullptr)
            return kestrane_call_parent_build_const_generic(self, node, data);
        slot_result result;
        text value = result.render(self, node->const_boolean);
        node->sql_type = KESTRANE_TYPE_BOOL;
        return result.finish(std::move(value));
    }
    slot_result result;
    if (!result.ready(node->const_string)) return result.release();
    if (node->at_time_zone != nullptr) return mysql::fail(result, mysql::detailed::at_time_zone);
    text literal = result.render(self, node->const_string);
    node->sql_type = node->type;
    if (node->type == KESTRANE_TYPE_INTERVAL) {
        /* As for a cast to interval: MySQL has no interval values. */
        mysql::refuse_interval(result, mysql::read_interval(node));
        return result.release();
    }
    if (node->type == KESTRANE_TYPE_BOOL && node->const_string->string != nullptr) {
        std::optional<text> value = mysql::boolean_value(result, node->const_string->string);
        if (!value) return result.release();
        return result.finish(std::move(*value));
    }
    if (node->type == KESTRANE_TYPE_DECIMAL && node->const_string->string != nullptr)
        if (std::optional<text> number = decimal_literal(node->const_string->string))
            return result.finish(std::move(*number));
    const int type = node->type == KESTRANE_TYPE_CHAR ? KESTRANE_TYPE_TEXT : node->type;
    return mysql::finish_cast(result, std::move(literal), -1, type);
}

}  // extern "C"

/* ---- statements and clauses ------------------------------------------------ */

namespace {

/* A name as PostgreSQL compares names: one typed between double quotes as
 * written (a doubled quote inside it one quote), any other with its ASCII
 * letters in lower case. */
kestrane::checked_string folded_name(std::string_view name) {
    kestrane::checked_string folded;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        const std::string_view inside = name.substr(1, name.size() - 2);
        for (std::size_t at = 0; at < inside.size(); ++at) {
            folded += inside[at];
            if (inside[at] == '"' && at + 1 < inside.size() && inside[at + 1] == '"') ++at;
        }
        return folded;
    }
    for (char c : name) folded += kestrane::ascii_lower(c);
    return folded;
}

/* An ORDER BY key without its parentheses. */
const node_expression* bare_key(const node_expression* key) {
    while (kestrane::spine::is_parentheses(key)) key = key->expression_1;
    return key;
}

/* The select-list position that an ORDER BY key names, as PostgreSQL reads
 * one: an integer literal, in any parentheses. Nothing for any other key. A
 * position too large to count is as good as one past the list. */
std::optional<std::size_t> position_key(const node_expression* key) {
    const node_const_generic* constant = kestrane::constant_leaf(bare_key(key));
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN || constant->const_integer == nullptr ||
        constant->const_integer->integer == nullptr)
        return std::nullopt;
    std::size_t position = 0;
    for (const char* digit = constant->const_integer->integer; *digit != '\0'; ++digit) {
        if (!ascii_digit(*digit)) return std::nullopt;
        if (position < 1000000000) position = position * 10 + static_cast<std::size_t>(*digit - '0');
    }
    return position;
}

/* The column name of a key that is a bare name (no table before it), or
 * NULL: such a name may name an output column, by its alias. */
const char* name_key(const node_expression* key) {
    key = bare_key(key);
    if (key == nullptr || key->operator_ != nullptr || key->column_reference == nullptr) return nullptr;
    const node_column_reference* column = key->column_reference;
    if (column->correlation_name != nullptr || column->column_name == nullptr) return nullptr;
    return column->column_name->name;
}

/* The items of a select list in their order, the expressions of the items
 * that have an alias, by the alias (the first item of a name), and where
 * the first * item stands (all the columns of the tables, or of one). */
struct select_items {
    kestrane::checked_vector<node_select_item*> items;
    std::size_t first_star = 0;
    std::unordered_map<kestrane::checked_string, node_expression*, kestrane::checked_string_hash,
                       std::equal_to<kestrane::checked_string>,
                       kestrane::checked_allocator<std::pair<const kestrane::checked_string, node_expression*>>>
        by_alias;

    explicit select_items(node_select* select) {
        node_select_list* list =
            select->distinct_select_list != nullptr ? select->distinct_select_list->select_list : nullptr;
        for (; list != nullptr; list = list->select_list) items.push_back(list->select_item);
        std::reverse(items.begin(), items.end());
        for (node_select_item* item : items)
            if (item != nullptr && item->expression != nullptr && item->identifier != nullptr &&
                item->identifier->name != nullptr)
                by_alias.emplace(folded_name(item->identifier->name), item->expression);
        while (first_star < items.size() && items[first_star] != nullptr && items[first_star]->expression != nullptr)
            ++first_star;
    }

    /* Whether a * item stands at or before `position`: from there on, a
     * position names a column that only the tables' definitions know. */
    bool star_up_to(std::size_t position) const { return first_star < position && first_star < items.size(); }
};

/*
 * MySQL sorts NULL before every value, PostgreSQL after (and DESC the
 * other way round in both): each key is preceded by whether its value is
 * NULL, sorted in the same direction. That value is the key's own, so the
 * key's expression is written twice; for a key that names an output column
 * (by its position in the select list, or by its alias) it is that
 * column's expression, which MySQL would otherwise read as a number or a
 * column of the tables. A position past the list keeps its form alone,
 * which MySQL rejects as PostgreSQL does; one that a * item covers is
 * refused, its column unknown here.
 */
text mysql_order_by(slot_result& result, builder* self, node_select* select) {
    node_order_by_clausule* clause = select->order_by_clausule;
    if (clause == nullptr) return text();
    if (!result.ready(clause->order_by_list)) return text();
    kestrane::checked_vector<node_order_by_item*> keys;
    for (node_order_by_list* list = clause->order_by_list; list != nullptr; list = list->order_by_list)
        keys.push_back(list->order_by_item);
    std::reverse(keys.begin(), keys.end());
    std::optional<select_items> outputs;
    auto output_columns = [&]() -> const select_items& {
        if (!outputs) outputs.emplace(select);
        return *outputs;
    };
    text written;
    for (node_order_by_item* key : keys) {
        if (!result.ready(key) || !result.ready(key->expression)) continue;
        std::array<text, 2> texts; /* $1 the NULL test's operand, $2 the key */
        texts[1] = result.render(self, key->expression);
        const bool ascending = key->type == 1;
        node_expression* column = nullptr;
        bool past_the_list = false;
        if (const std::optional<std::size_t> position = position_key(key->expression)) {
            const select_items& columns = output_columns();
            if (columns.star_up_to(*position)) {
                mysql::mark_failed(result, mysql::detailed::order_by_star_position);
                return text();
            }
            if (*position >= 1 && *position <= columns.items.size())
                column = columns.items[*position - 1]->expression;
            else
                past_the_list = true;
        } else if (const char* name = name_key(key->expression)) {
            const select_items& columns = output_columns();
            const auto found = columns.by_alias.find(folded_name(name));
            if (found != columns.by_alias.end()) column = found->second;
        }
        text sorted;
        if (past_the_list) {
            sorted = std::move(texts[1].append(ascending ? " ASC" : " DESC"));
        } else {
            /* The NULL test's operand is a text written twice: the key's
             * own, or the output column's, which the select list writes. */
            if (column != nullptr) texts[0] = result.render(self, column);
            const std::string_view again = column != nullptr ? texts[0].view() : texts[1].view();
            if (!mysql::may_repeat(again.size())) return text();
            if (column == nullptr) texts[0].append(again);
            sorted = mysql::fill(ascending ? "ISNULL($1) ASC, $2 ASC" : "ISNULL($1) DESC, $2 DESC", texts);
        }
        written = kestrane::list_form(std::move(written), std::move(sorted));
    }
    return "ORDER BY " + std::move(written);
}

}  // namespace

extern "C" {

/* A SELECT as the standard one, with NULL sorted where PostgreSQL sorts it. */
build_result* kestrane_select_mysql_builder(builder* self, node_select* node, void*) {
    return kestrane::render_select(self, node, mysql_order_by);
}

/* MariaDB takes no alias for the table of an INSERT; nothing in the
 * statement can name it (PostgreSQL lets no value refer to the table), so
 * the table is written by its name alone. */
build_result* kestrane_insert_mysql_builder(builder* self, node_insert* node, void* data) {
    if (node->table == nullptr || node->table->alias == nullptr) return kestrane_call_parent_build_insert(self, node, data);
    slot_result result;
    if (!result.ready(node->values_list)) return result.release();
    text table = result.ready(node->table->identifier) ? result.render(self, node->table->identifier) : text();
    return kestrane::finish_insert(result, self, node, std::move(table));
}

/* MariaDB takes no alias for the table of a DELETE of one table, which
 * the WHERE clause may use; the form of a DELETE of several tables takes
 * it, in both servers: DELETE alias FROM table AS alias. */
build_result* kestrane_delete_mysql_builder(builder* self, node_delete* node, void* data) {
    if (node->table == nullptr || node->table->alias == nullptr) return kestrane_call_parent_build_delete(self, node, data);
    slot_result result;
    text table = result.render(self, node->table);
    text alias = result.render(self, node->table->alias);
    text where = result.render(self, node->where_clausule);
    return result.finish("DELETE " + std::move(alias) + " FROM " + blank_join(std::move(table), std::move(where)));
}

/* MySQL has no FULL OUTER JOIN; its rows (those of both tables that match
 * no row of the other, besides the pairs that match) would need the
 * statement taken apart into a union. */
build_result* kestrane_join_mysql_builder(builder* self, node_join* node, void* data) {
    if (node->type != 5) return kestrane_call_parent_build_join(self, node, data);
    slot_result result;
    if (!result.ready(node->table)) return result.release();
    return mysql::fail(result, mysql::detailed::full_join);
}

/* MySQL has no DISTINCT ON (the first row of each group, in the order of
 * the statement); plain DISTINCT is written as it stands. */
build_result* kestrane_distinct_mysql_builder(builder* self, node_distinct* node, void* data) {
    if (node->select_list == nullptr) return kestrane_call_parent_build_distinct(self, node, data);
    slot_result result;
    return mysql::fail(result, mysql::detailed::distinct_on);
}

/* MySQL's DEFAULT value item names its column, which `data` carries when
 * the INSERT has a column list that reaches this item; the column is
 * written as every name is, through the identifier slot. */
build_result* kestrane_expression_or_default_item_mysql_builder(builder* self, node_expression_or_default_item* node,
                                                                void* data) {
    if (node->expression != nullptr) return kestrane_call_parent_build_expression_or_default_item(self, node, data);
    slot_result result;
    auto* column = static_cast<node_identifier*>(data);
    if (column == nullptr || column->name == nullptr) return mysql::fail(result, mysql::detailed::default_without_column);
    return result.finish("DEFAULT(" + result.render(self, column) + ")");
}

}  // extern "C"
