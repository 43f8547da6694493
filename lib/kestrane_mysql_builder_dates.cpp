/*
 * The MySQL output of the date functions that name a part of a date by a
 * field word (date_part, EXTRACT, date_trunc) and of to_char, whose
 * template patterns become DATE_FORMAT specifiers.
 *
 * MySQL has one function per part of a date (MONTH(d), HOUR(d) ...) where
 * PostgreSQL takes the field as an argument, so the field must be known
 * when the call is written: it is read from the rendered field argument.
 */
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_date_format.h"
#include "kestrane_mysql_internal.h"
#include "kestrane_string_literals.h"
#include "kestrane_text.h"
#include "kestrane_types.h"

using kestrane::equals_ignore_case;
using kestrane::slot_result;
using kestrane::text;
using kestrane::unquoted;
namespace mysql = kestrane::mysql;
namespace detailed = kestrane::mysql::detailed;

namespace {

/* ---- field words ----------------------------------------------------------------- */

/* One field's MySQL forms: for a date or time value, and for a time of
 * day where that differs (empty when it does not). */
struct date_field {
    std::string_view plain;
    std::string_view time;
};

/* The field's form with the value put in, in parentheses where the form's
 * operators would read it otherwise: `value` binds as its rendering left
 * it. */
text render_field(date_field field, const text& value, int type) {
    if (type == KESTRANE_TYPE_INTERVAL) return text();
    const bool time_of_day = type == KESTRANE_TYPE_TIME || type == KESTRANE_TYPE_TIMEZ;
    const std::string_view form = time_of_day && !field.time.empty() ? field.time : field.plain;
    std::array<text, 1> operand{text::copy(value.present() ? value.view().data() : "")};
    operand[0].bind(value.bound());
    return mysql::fill(form, operand);
}

/* date_trunc: the DATE_FORMAT format that zeroes everything below a field.
 * The fields missing here (week, quarter, the year-based ones ...) have no
 * such format. */
struct trunc_format {
    std::string_view word;
    const char* format;
};
constexpr std::array<trunc_format, 7> kTruncFormats{{
    {"day", "%Y-%m-%d 00:00:00"},
    {"hour", "%Y-%m-%d %H:00:00"},
    {"microseconds", "%Y-%m-%d %H:%i:%s.%f"},
    {"minute", "%Y-%m-%d %H:%i:00"},
    {"month", "%Y-%m-01 00:00:00"},
    {"second", "%Y-%m-%d %H:%i:%s"},
    {"year", "%Y-01-01 00:00:00"},
}};

text extract_date(std::string_view field, const text& value, int type);
mysql::interval_part interval_part_of(std::string_view field);

/* The end shared by date_part and EXTRACT: the MySQL expression of the
 * field `word` of the rendered value. The call's type is written whatever
 * happens, FLOAT8 for seconds (which have a fraction) and INT8 otherwise. */
/* The type of a field's value: the second has a fraction, every other
 * field is a whole number. */
int field_type(std::string_view word) {
    return equals_ignore_case(word, "second") ? KESTRANE_TYPE_FLOAT8 : KESTRANE_TYPE_INT8;
}

build_result* finish_field(slot_result& result, node_function_call* node, std::string_view word, const text& value,
                           int value_type) {
    node->sql_type = field_type(word);
    text written = extract_date(word, value, value_type);
    if (!written.present()) return mysql::fail(result, detailed::date_part_field);
    return result.finish(std::move(written));
}

/* The same for an interval literal, whose field is known now: it is
 * written as its value. */
build_result* finish_interval_field(slot_result& result, node_function_call* node, std::string_view word,
                                    const mysql::interval_reading& interval) {
    node->sql_type = field_type(word);
    const mysql::interval_part part = interval_part_of(word);
    if (part == mysql::interval_part::none) return mysql::fail(result, detailed::date_part_field);
    if (interval.kind != mysql::interval_reading::readable) {
        mysql::refuse_interval(result, interval);
        return result.release();
    }
    std::optional<text> written = mysql::interval_field(part, interval.value);
    if (!written) return mysql::fail(result, detailed::date_part_field);
    return result.finish(std::move(*written));
}

}  // namespace

extern "C" {

#define KESTRANE_MYSQL_DATE_FIELD_RENDERER(word, plain, time, interval)                                   \
    char* _kestrane_mysql_extract_date_##word(const char* value, int type) {                               \
        return render_field(date_field{plain, time}, text::copy(value == nullptr ? "" : value), type).release(); \
    }
KESTRANE_MYSQL_DATE_FIELDS(KESTRANE_MYSQL_DATE_FIELD_RENDERER)
#undef KESTRANE_MYSQL_DATE_FIELD_RENDERER

}  // extern "C"

namespace {

struct field_renderer {
    std::string_view word;
    date_field forms;
    mysql::interval_part interval;
};
#define KESTRANE_MYSQL_DATE_FIELD_ENTRY(word, plain, time, interval) \
    field_renderer{#word, date_field{plain, time}, mysql::interval_part::interval},
constexpr std::array kFieldRenderers{KESTRANE_MYSQL_DATE_FIELDS(KESTRANE_MYSQL_DATE_FIELD_ENTRY)};
#undef KESTRANE_MYSQL_DATE_FIELD_ENTRY

/* date_part(field, value) and date_trunc(field, value): the field and the
 * value rendered in this order, and the field word (the field's text
 * without its first and last characters, the quotes of a string literal). */
struct field_and_value {
    text field;
    text value;
    int value_type = 0;
    mysql::interval_reading interval;

    std::string_view word() const { return unquoted(field.view()); }
};

/* The value is not rendered when it is an interval literal: MySQL has no
 * interval values, and the literal is read instead. */
bool render_field_and_value(slot_result& result, builder* self, node_function_call* node, field_and_value& parts) {
    node_expression* field = mysql::argument_before_last(result, node);
    if (field == nullptr) return false;
    parts.field = result.render(self, field);
    node_expression* value = node->expressions_list->expression;
    parts.interval = mysql::read_interval(value);
    if (parts.interval.kind == mysql::interval_reading::none)
        parts.value = result.render(self, value, parts.value_type);
    return true;
}

/* The field dispatch and the truncation, on the field word as the slots
 * have it (a piece of a rendered text) and a value text that is never
 * NULL (a value without text leaves its places empty). A field word is
 * looked up once for either use; PostgreSQL's word milliseconds names the
 * field of the dialect's miliseconds. */
const field_renderer* find_field(std::string_view field) {
    if (equals_ignore_case(field, kestrane::postgresql_milliseconds)) field = kestrane::dialect_milliseconds;
    for (const field_renderer& renderer : kFieldRenderers)
        if (equals_ignore_case(field, renderer.word)) return &renderer;
    return nullptr;
}

text extract_date(std::string_view field, const text& value, int type) {
    const field_renderer* renderer = find_field(field);
    return renderer != nullptr ? render_field(renderer->forms, value, type) : text();
}

mysql::interval_part interval_part_of(std::string_view field) {
    const field_renderer* renderer = find_field(field);
    return renderer != nullptr ? renderer->interval : mysql::interval_part::none;
}

char* trunc_date(std::string_view field, std::string_view value) {
    for (const trunc_format& format : kTruncFormats)
        if (equals_ignore_case(field, format.word)) {
            text written = text::copy("DATE_FORMAT(");
            written.append(value).append(", '").append(format.format).append("')");
            return written.release();
        }
    return nullptr;
}

}  // namespace

extern "C" {

char* _kestrane_mysql_extract_date(const char* field, const char* value, int type) {
    if (field == nullptr) return nullptr;
    return extract_date(field, text::copy(value == nullptr ? "" : value), type).release();
}

char* _kestrane_mysql_trunc_date(const char* field, const char* value) {
    if (field == nullptr) return nullptr;
    return trunc_date(field, value == nullptr ? "" : value);
}

build_result* kestrane_function_date_part_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    field_and_value parts;
    if (!render_field_and_value(result, self, node, parts)) return result.release();
    if (parts.interval.kind != mysql::interval_reading::none)
        return finish_interval_field(result, node, parts.word(), parts.interval);
    return finish_field(result, node, parts.word(), parts.value, parts.value_type);
}

/* EXTRACT(field FROM value) names its field by a bare word, written as the
 * identifier slot writes it: a word typed in double quotes comes out in
 * backquotes and names no field. */
build_result* kestrane_function_extract_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    node_from_for_argument* argument = node->from_for_argument;
    if (!result.ready(argument)) return result.release();
    if (!result.ready(argument->expression_1)) return result.release();
    const node_column_reference* column = argument->expression_1->column_reference;
    if (!result.ready(column)) return result.release();
    if (!result.ready(column->column_name, argument->expression_2)) return result.release();
    text word = result.render(self, column->column_name);
    const mysql::interval_reading interval = mysql::read_interval(argument->expression_2);
    if (interval.kind != mysql::interval_reading::none)
        return finish_interval_field(result, node, word.view(), interval);
    int value_type = 0;
    text value = result.render(self, argument->expression_2, value_type);
    return finish_field(result, node, word.view(), value, value_type);
}

build_result* kestrane_function_date_trunc_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    field_and_value parts;
    if (!render_field_and_value(result, self, node, parts)) return result.release();
    node->sql_type = KESTRANE_TYPE_TIMESTAMP;
    if (parts.value_type == KESTRANE_TYPE_INTERVAL || parts.interval.kind != mysql::interval_reading::none)
        return mysql::fail(result, detailed::date_trunc_interval);
    text written = text::adopt(trunc_date(parts.word(), parts.value.view()));
    if (!written.present()) return mysql::fail(result, detailed::date_trunc_field);
    return result.finish(std::move(written));
}

/*
 * to_char(value, 'format') becomes DATE_FORMAT(value, 'format') with the
 * template patterns turned into MySQL specifiers. The format must be a
 * string literal written in place (its text is needed here), and the value
 * must be known to be a date or a time: MySQL's DATE_FORMAT of a number or
 * a string would read it as a date and print something else. A pattern
 * MySQL cannot write fails the call, whose text keeps what was written
 * before it. The call's type is left as it was.
 */
build_result* kestrane_function_to_char_mysql_builder(builder* self, node_function_call* node, void*) {
    slot_result result;
    node_expression* format_argument = mysql::last_argument(result, node);
    if (format_argument == nullptr) return result.release();
    if (!result.ready(format_argument->const_generic)) return result.release();
    node_const_string* format_literal = format_argument->const_generic->const_string;
    if (!result.ready(format_literal)) return result.release();
    node_expression* value_argument = mysql::argument_before_last(result, node);
    if (value_argument == nullptr) return result.release();
    /* A literal typed with a type that nobody knows means nothing, as a
     * format or anywhere else. */
    if (format_argument->const_generic->type_name != nullptr) return mysql::refuse(result);

    int value_type = 0;
    text value = result.render(self, value_argument, value_type);
    text format = result.render(self, format_literal);
    if (!kestrane_is_datetime_not_interval(value_type)) return mysql::fail(result, detailed::to_char_of_type);

    /* The format is the string that its literal stands for, escapes undone,
     * as PostgreSQL's to_char receives it. The format's elements stop at a
     * NUL, which no element holds; the format then has no MySQL form. */
    kestrane::checked_string pattern;
    if (format.present() && format_literal->string != nullptr)
        pattern = kestrane::literal_value(format_literal->string);
    const bool time_of_day = value_type == KESTRANE_TYPE_TIME || value_type == KESTRANE_TYPE_TIMEZ;
    const kestrane::MysqlDateFormat converted = kestrane::mysql_date_format_text(pattern.c_str(), time_of_day);
    text pieces = kestrane::mysql_literal_body(text::adopt(converted.text).view());
    if (!converted.complete || pattern.find('\0') != kestrane::checked_string::npos)
        mysql::mark_failed(result, detailed::to_char_format);
    /* A format that writes nothing (FX, a prefix alone, "") still gives
     * the empty text where MySQL's DATE_FORMAT would give NULL; only an
     * empty format gives NULL, to both. */
    else if (!pieces.filled() && !pattern.empty())
        return result.finish("LEFT(DATE_FORMAT(" + std::move(value) + ", '%H'), 0)");
    return result.finish("DATE_FORMAT(" + std::move(value) + ", '" + std::move(pieces) + "')");
}

}  // extern "C"
