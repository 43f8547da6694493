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
#include <string_view>
#include <utility>

#include "kestrane_alloc.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_internal.h"
#include "kestrane_render_spine.h"
#include "kestrane_string_literals.h"
#include "kestrane_text.h"
#include "kestrane_types.h"

using kestrane::slot_result;
using kestrane::text;
namespace mysql = kestrane::mysql;

namespace {

/*
 * How a value becomes each SQL type in MySQL, by type code: a CAST to the
 * named MySQL type, or (keep) the text unchanged because MySQL reads the
 * value as that type already. A code with neither (0, a type name this
 * library does not know, or outside the table) names no type to convert
 * to, and the conversion is refused.
 */
struct mysql_type {
    const char* name;
    bool keep;
};
constexpr std::array<mysql_type, 19> kMysqlTypes{{
    {nullptr, false},            /* 0: no known type */
    {"SIGNED INTEGER", false},   /* INT8 */
    {"SIGNED INTEGER", false},   /* SERIAL */
    {"UNSIGNED INTEGER", false}, /* BOOL */
    {"BINARY", false},           /* VARCHAR */
    {"BINARY", false},           /* CHAR */
    {"DATE", false},             /* DATE */
    {nullptr, true},             /* FLOAT8 */
    {"SIGNED INTEGER", false},   /* INT4 */
    {nullptr, false},            /* INTERVAL: rewritten, see cast() */
    {nullptr, true},             /* DECIMAL */
    {nullptr, true},             /* FLOAT */
    {"SIGNED INTEGER", false},   /* INT2 */
    {"SIGNED INTEGER", false},   /* SERIAL4 */
    {"BINARY", false},           /* TEXT */
    {"TIME", false},             /* TIME */
    {"TIME", false},             /* TIMEZ */
    {"DATETIME", false},         /* TIMESTAMP */
    {"DATETIME", false},         /* TIMESTAMPZ */
}};

/*
 * The grammar of interval terms. The MySQL form of an interval literal is
 * its own characters without the quotes, so the literal's content becomes
 * SQL text: it is converted only when it is a sequence of terms, each a
 * number (signs, then digits, with ':', '.' or '-' between groups of
 * digits) optionally followed by a unit word of letters, separated by
 * white space. Anything else (quotes, parentheses, operators, comment
 * marks, words that are no unit) would let a string literal of the input
 * turn into SQL code of the output, and is refused instead.
 */
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
/* White space as PostgreSQL reads it around and between the words of an
 * interval or a boolean: blank, tab, line feed, vertical tab, form feed,
 * carriage return. */
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* The next word of `content` (after any white space), taken off its
 * front; empty when only white space is left. */
std::string_view next_word(std::string_view& content) {
    std::size_t start = 0;
    while (start < content.size() && is_white(content[start])) ++start;
    std::size_t end = start;
    while (end < content.size() && !is_white(content[end])) ++end;
    const std::string_view word = content.substr(start, end - start);
    content.remove_prefix(end);
    return word;
}

bool is_interval_number(std::string_view token) {
    std::size_t at = 0;
    while (at < token.size() && (token[at] == '-' || token[at] == '+')) ++at;
    for (;;) {
        const std::size_t digits = at;
        while (at < token.size() && is_digit(token[at])) ++at;
        if (at == digits) return false;
        if (at == token.size()) return true;
        if (token[at] != ':' && token[at] != '.' && token[at] != '-') return false;
        ++at;
    }
}

bool is_unit_word(std::string_view token) {
    if (token.empty()) return false;
    for (char c : token)
        if (!is_letter(c)) return false;
    return true;
}

/*
 * A quoted interval literal written again with one blank between its
 * words, whatever white space separated them in the input (PostgreSQL
 * reads a tab or several blanks as one separator, and the interval rewrite
 * knows the blank alone); nothing when its content is no sequence of
 * terms: numbers, each followed by at most one unit word.
 */
std::optional<text> spaced_interval_literal(std::string_view literal) {
    if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') return std::nullopt;
    std::string_view content = literal.substr(1, literal.size() - 2);
    text spaced = text::copy("'");
    bool after_number = false;
    bool any = false;
    for (std::string_view word = next_word(content); !word.empty(); word = next_word(content)) {
        if (is_interval_number(word)) {
            after_number = true;
        } else if (after_number && is_unit_word(word)) {
            after_number = false;
        } else {
            return std::nullopt;
        }
        if (any) spaced.append(" ");
        spaced.append(word);
        any = true;
    }
    if (!any) return std::nullopt;
    return std::move(spaced.append("'"));
}

/* One term of a MySQL interval as the rewrite writes it: a number, and
 * one blank and a unit word when it has one. */
bool is_interval_term(std::string_view term) {
    const std::size_t blank = term.find(' ');
    if (blank == std::string_view::npos) return is_interval_number(term);
    return is_interval_number(term.substr(0, blank)) && is_unit_word(term.substr(blank + 1));
}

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
 * A boolean literal (a string literal as typed, quotes included) as MySQL
 * writes the value: "1" or "0". MySQL would read the string as a number,
 * which makes 'true' and 'yes' false, so the spelling is read here as
 * PostgreSQL reads it, white space around the word ignored. Nothing for
 * any other spelling, which PostgreSQL refuses.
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

/* The string literal that `expression` is, also between parentheses: an
 * untyped constant holding a string; NULL for anything else. */
const node_const_string* string_literal(const node_expression* expression) {
    while (kestrane::spine::is_parentheses(expression)) expression = expression->expression_1;
    if (expression == nullptr || expression->const_generic == nullptr) return nullptr;
    const node_const_generic* constant = expression->const_generic;
    if (constant->type != KESTRANE_TYPE_UNKNOWN || constant->at_time_zone != nullptr) return nullptr;
    return constant->const_string;
}

/*
 * The cast of a value whose MySQL text is `operand` and whose type is
 * `operand_type` to the cast's type. A string literal cast to a boolean
 * is read as a boolean literal. An interval cast to INTERVAL is that
 * interval, whose text is already MySQL's; claimed as such, it is kept
 * rather than rewritten again.
 */
std::optional<text> cast_operand(const node_cast_expression* cast, text operand, int operand_type) {
    const node_const_string* literal = string_literal(cast->expression);
    if (cast->type == KESTRANE_TYPE_BOOL && literal != nullptr && literal->string != nullptr)
        return boolean_literal(literal->string);
    const int claimed = operand_type == KESTRANE_TYPE_INTERVAL ? KESTRANE_TYPE_INTERVAL : -1;
    return kestrane::mysql::cast(std::move(operand), claimed, cast->type);
}

}  // namespace

namespace kestrane::mysql {

std::optional<text> cast(text expression, int type_from, int type_to) {
    if (type_to == type_from) return expression;
    if (type_to == KESTRANE_TYPE_INTERVAL) {
        /* A column or an expression has no quotes to take off, and what it
         * holds is not known here: cutting its first and last characters
         * would write something else entirely, so it is refused. */
        std::optional<text> literal = spaced_interval_literal(expression.view());
        if (!literal) return std::nullopt;
        return "INTERVAL " + text::adopt(_kestrane_mysql_extract_interval(literal->release()));
    }
    const mysql_type target = type_to >= 0 && type_to < static_cast<int>(kMysqlTypes.size())
                                  ? kMysqlTypes[static_cast<std::size_t>(type_to)]
                                  : kMysqlTypes[KESTRANE_TYPE_UNKNOWN];
    if (target.keep) return expression;
    if (target.name == nullptr) return std::nullopt;
    return "CAST(" + std::move(expression) + " AS " + target.name + ")";
}

build_result* finish_cast(slot_result& result, text expression, int type_from, int type_to) {
    std::optional<text> converted = cast(std::move(expression), type_from, type_to);
    if (!converted) return refuse(result);
    return result.finish(std::move(*converted));
}

namespace {

/*
 * An interval as the interval rewrite writes it ("INTERVAL " and terms
 * joined by " + INTERVAL "), written again with each term after `sign`
 * and the terms joined by `joint`. Any other interval text (in
 * parentheses, a call, a sum with something else) has no terms to reach.
 */
std::optional<text> rewrite_terms(std::string_view interval, std::string_view sign, std::string_view joint) {
    constexpr std::string_view head = "INTERVAL ";
    constexpr std::string_view sum = " + INTERVAL ";
    if (!interval.starts_with(head)) return std::nullopt;
    std::string_view rest = interval.substr(head.size());
    text rewritten;
    for (;;) {
        const std::size_t end = rest.find(sum);
        const std::string_view term = rest.substr(0, end);
        if (!is_interval_term(term)) return std::nullopt;
        rewritten.append(rewritten.present() ? joint : head).append(sign).append(term);
        if (end == std::string_view::npos) return rewritten;
        rest = rest.substr(end + sum.size());
    }
}

}  // namespace

/* The minus goes in front of each term's number, so a sum of terms is
 * negated term by term. */
std::optional<text> negated_interval(std::string_view interval) {
    return rewrite_terms(interval, "-", " + INTERVAL ");
}

/* What follows the minus of a subtraction: every term is subtracted, where
 * the sum would subtract only the first and add the others. */
std::optional<text> subtracted_interval(std::string_view interval) {
    return rewrite_terms(interval, "", " - INTERVAL ");
}

}  // namespace kestrane::mysql

extern "C" {


int mysql_error_code = 0;

char* mysql_error_descriptions[KESTRANE_MYSQL_ERROR_COUNT] = {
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
};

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
    mysql_error_code = 0;
    return made;
}

int kestrane_mysql_get_error_code(void) { return mysql_error_code; }

char* kestrane_mysql_get_error_description(void) {
    if (mysql_error_code > 0 || mysql_error_code <= -KESTRANE_MYSQL_ERROR_COUNT) return mysql_error_descriptions[0];
    return mysql_error_descriptions[-mysql_error_code];
}


build_result* _kestrane_mysql_cast(char* expression, int type_from, int type_to) {
    slot_result result;
    return mysql::finish_cast(result, text::adopt(expression), type_from, type_to);
}

/*
 * The characters of the literal between its quotes, with the plural 's' of
 * each unit dropped and "+ INTERVAL " written before every number that
 * follows a blank, so that each further number opens a term of its own.
 * The first pass measures, the second writes into one allocation.
 */
char* _kestrane_mysql_extract_interval(char* interval) {
    const std::string_view content = kestrane::unquoted(interval != nullptr ? interval : "");
    constexpr std::string_view opening = "+ INTERVAL ";
    auto dropped = [&](std::size_t at) {
        return (content[at] == 's' || content[at] == 'S') && (at + 1 == content.size() || content[at + 1] == ' ');
    };
    auto opens_term = [&](std::size_t at) {
        return content[at] == ' ' && at + 1 < content.size() && is_digit(content[at + 1]);
    };
    std::size_t length = 0;
    for (std::size_t at = 0; at < content.size(); ++at) {
        if (dropped(at)) continue;
        length += 1 + (opens_term(at) ? opening.size() : 0);
    }
    char* rewritten = static_cast<char*>(kestrane::checked_malloc(length + 1));
    char* out = rewritten;
    for (std::size_t at = 0; at < content.size(); ++at) {
        if (dropped(at)) continue;
        *out++ = content[at];
        if (opens_term(at)) out = std::copy(opening.begin(), opening.end(), out);
    }
    *out = '\0';
    std::free(interval);
    return rewritten;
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
    std::optional<text> converted = cast_operand(cast, std::move(inner), inner_type);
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
    std::optional<text> converted = cast_operand(node, std::move(operand), operand_type);
    if (!converted) return mysql::refuse(result);
    return result.finish(std::move(*converted));
}

/* A typed literal is its string cast to the type, or for a boolean the
 * value it spells; every other constant is written by the standard
 * rendering, through this builder's slots. */
build_result* kestrane_const_generic_mysql_builder(builder* self, node_const_generic* node, void* data) {
    if (node->type == KESTRANE_TYPE_UNKNOWN) return kestrane_call_parent_build_const_generic(self, node, data);
    slot_result result;
    if (!result.ready(node->const_string)) return result.release();
    if (node->at_time_zone != nullptr) return mysql::fail(result, mysql::detailed::at_time_zone);
    text literal = result.render(self, node->const_string);
    node->sql_type = node->type;
    if (node->type == KESTRANE_TYPE_BOOL && node->const_string->string != nullptr) {
        std::optional<text> value = boolean_literal(node->const_string->string);
        if (!value) return mysql::refuse(result);
        return result.finish(std::move(*value));
    }
    return mysql::finish_cast(result, std::move(literal), -1, node->type);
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
