// The mysql builder's function slots beyond their golden file: what a
// failing call still writes, the type each call leaves on its node, and
// the field and truncation helpers on their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "tree_factory.h"

namespace {

using tree::Output;

// One call parsed out of "SELECT <call>" and rendered through the mysql
// builder's expression slot, with the type its node held after rendering.
struct Rendered {
    Output out;
    int detail = 0;
    int type = 0;
};

constexpr int kNoType = -100;  // a type no slot writes, to see whether one was written

Rendered render_call(const std::string& call) {
    Rendered rendered;
    const std::string query = "SELECT " + call;
    EXPECT_EQ(kestrane_parse(query.c_str()), 0) << query;
    if (root == nullptr) return rendered;
    node_expression* expression = root->select->distinct_select_list->select_list->select_item->expression;
    expression->sql_type = kNoType;
    if (expression->function_call != nullptr) expression->function_call->sql_type = kNoType;
    builder* mysql = kestrane_mysql_builder_create();
    rendered.out = tree::take(kestrane_call_build_expression(mysql, expression, nullptr));
    rendered.detail = mysql_error_code;
    rendered.type = expression->function_call != nullptr ? expression->function_call->sql_type : kNoType;
    kestrane_builder_free(mysql);
    kestrane_node_main_free(root);
    root = nullptr;
    return rendered;
}

// A failing call keeps the text the slot wrote before it failed, or has
// none; the call's type is written as each slot decides, also on failure.
TEST(MysqlFunctionSlots, TextCodeDetailAndTypeOfEachCall) {
    const struct {
        const char* call;
        const char* text;  // nullptr: no text
        int code;
        int detail;
        int type;
    } cases[] = {
        {"cbrt(27)", "(SIGN(27) * POWER(ABS(27), 1/3E0))", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"log(100)", "LOG(10, 100)", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"log(2, 8)", "log(2, 8)", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"random()", "RAND()", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"trunc(2.7)", "TRUNCATE(2.7, 0)", 0, 0, KESTRANE_TYPE_INT8},
        {"trunc(2.77, 1)", "TRUNCATE(2.77, 1)", 0, 0, KESTRANE_TYPE_INT8},
        {"overlay(s PLACING 'x' FROM 2 FOR 1)", "CONCAT(SUBSTR(s, 1, 2 - 1), 'x', SUBSTR(s, 2 + 1))", 0, 0,
         KESTRANE_TYPE_VARCHAR},
        {"chr(65)", "CHAR(65)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"ltrim(s, 'x')", "TRIM(LEADING 'x' FROM s)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"strpos(s, 'b')", "POSITION('b' IN s)", 0, 0, KESTRANE_TYPE_INT8},
        {"bit_and(a)", "IF(COUNT(a) = 0, NULL, CAST(BIT_AND(a) AS SIGNED))", 0, 0, KESTRANE_TYPE_INT8},
        {"bit_or(a)", "IF(COUNT(a) = 0, NULL, CAST(BIT_OR(a) AS SIGNED))", 0, 0, KESTRANE_TYPE_INT8},
        {"bool_and(b)", "IF(COUNT(b) = 0, NULL, BIT_AND(b != 0))", 0, 0, KESTRANE_TYPE_BOOL},
        {"every(b)", "IF(COUNT(b) = 0, NULL, BIT_AND(b != 0))", 0, 0, KESTRANE_TYPE_BOOL},
        {"bool_or(b)", "IF(COUNT(b) = 0, NULL, BIT_OR(b != 0))", 0, 0, KESTRANE_TYPE_BOOL},
        {"substring(s FROM 2)", "SUBSTRING(s FROM 2)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"date_part('second', d)", "(SECOND(d) + MICROSECOND(d) / 1000000)", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"date_part('day', d)", "DAYOFMONTH(d)", 0, 0, KESTRANE_TYPE_INT8},
        {"date_trunc('day', d)", "DATE_FORMAT(d, '%Y-%m-%d 00:00:00')", 0, 0, KESTRANE_TYPE_TIMESTAMP},
        // failures that keep their text
        {"ltrim(s, 'xy')", "LTRIM(s)", -3, -34, KESTRANE_TYPE_VARCHAR},
        {"rtrim(s, '')", "RTRIM(s)", -3, -34, KESTRANE_TYPE_VARCHAR},
        {"substring(s, 'a.c')", "SUBSTRING(s, 'a.c')", -3, -33, KESTRANE_TYPE_VARCHAR},
        {"substring(s FROM 'a' FOR '#')", "SUBSTRING(s FROM 'a' FOR '#')", -3, -33, KESTRANE_TYPE_VARCHAR},
        {"to_char(DATE '2004-01-01', 'Day')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '')", -3, -39, kNoType},
        {"to_char(DATE '2004-01-01', 'Today')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), 'To')", -3, -39, kNoType},
        {"to_char(DATE '2004-01-01', 'YYYY-MM-DD Q')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '%Y-%m-%d ')", -3,
         -39, kNoType},
        {"to_char(DATE '2004-01-01', 'YYYY')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '%Y')", 0, 0, kNoType},
        {"to_char(DATE '2004-01-01', '\"x\\\"\\'Q')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), 'x''')", -3, -39,
         kNoType},
        // a NUL in the format is an element that no MySQL format holds
        {"to_char(DATE '2004-01-01', 'YY\\0YY')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '%y')", -3, -39, kNoType},
        // failures without text; the field functions still write their type
        {"date_part('fortnight', d)", nullptr, -3, -35, KESTRANE_TYPE_INT8},
        {"EXTRACT(week FROM INTERVAL '1 day')", nullptr, -3, -35, KESTRANE_TYPE_INT8},
        {"date_trunc('week', d)", nullptr, -3, -36, KESTRANE_TYPE_TIMESTAMP},
        {"date_trunc('day', INTERVAL '1 day')", nullptr, -3, -37, KESTRANE_TYPE_TIMESTAMP},
        {"overlay(s PLACING 'x' FROM 2)", nullptr, -3, -32, kNoType},
        {"to_char(d, 'YYYY')", nullptr, -3, -23, kNoType},
        // a format typed with a type that nobody knows is no format
        {"to_char(DATE '2004-01-01', foo 'YYYY')", nullptr, -3, 0, kNoType},
        // the unsupported functions look at nothing and leave the type alone
        {"setseed()", nullptr, -3, -5, kNoType},
        {"timezone('UTC', d)", nullptr, -3, -22, kNoType},
        // a missing part: -2, no detail, no type
        {"cbrt()", nullptr, -2, 0, kNoType},
        {"strpos(s)", nullptr, -2, 0, kNoType},
        {"date_part('day')", nullptr, -2, 0, kNoType},
        {"date_trunc('day')", nullptr, -2, 0, kNoType},
        {"EXTRACT('day' FROM d)", nullptr, -2, 0, kNoType},
        {"to_char(DATE '2004-01-01', f)", nullptr, -2, 0, kNoType},
        {"overlay(s, 'x', 2, 1)", nullptr, -2, 0, kNoType},
        {"substring(s PLACING 'x' FROM 2)", nullptr, -2, 0, kNoType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Rendered rendered = render_call(c.call);
        ASSERT_TRUE(rendered.out.has_result);
        EXPECT_EQ(rendered.out.has_text, c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(rendered.out.text, c.text);
        }
        EXPECT_EQ(rendered.out.code, c.code);
        EXPECT_EQ(rendered.detail, c.detail);
        EXPECT_EQ(rendered.type, c.type);
    }
}

// The three functions installed in no slot fail like the unsupported
// ones, with their own detailed codes.
TEST(MysqlFunctionSlots, UninstalledConversionsFailWithTheirCodes) {
    const struct {
        build_result* (*slot)(builder*, node_function_call*, void*);
        int detail;
    } cases[] = {
        {kestrane_function_to_date_mysql_builder, -24},
        {kestrane_function_to_timestamp_mysql_builder, -25},
        {kestrane_function_to_number_mysql_builder, -26},
    };
    builder* mysql = kestrane_mysql_builder_create();
    EXPECT_EQ(mysql->build_function_to_date, nullptr);
    EXPECT_EQ(mysql->build_function_to_timestamp, nullptr);
    EXPECT_EQ(mysql->build_function_to_number, nullptr);
    for (const auto& c : cases) {
        node_function_call* call = tree::call_node("f", {tree::str("'x'")});
        const Output out = tree::take(c.slot(mysql, call, nullptr));
        EXPECT_FALSE(out.has_text);
        EXPECT_EQ(out.code, -3);
        EXPECT_EQ(mysql_error_code, c.detail);
        EXPECT_EQ(call->sql_type, 0);
        tree::release(call);
    }
    kestrane_builder_free(mysql);
}

// A line break outside double quotes is no part of the format; inside
// them it is part of the literal. Nothing is written on standard output.
TEST(MysqlFunctionSlots, LineBreaksInToCharFormats) {
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"to_char(DATE '2004-01-01', 'YYYY\nMM')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '%Y%m')"},
        {"to_char(DATE '2004-01-01', '\"a\nb\"')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), 'a\nb')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        testing::internal::CaptureStdout();
        const Rendered rendered = render_call(c.call);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(rendered.out.code, 0);
        EXPECT_EQ(rendered.out.text, c.text);
    }
}

std::string taken(char* text) {
    std::string copy = text == nullptr ? "(null)" : text;
    std::free(text);
    return copy;
}

// The field dispatch on its own: words without regard to letter case, the
// interval forms, fields without one, and a value without text.
TEST(MysqlDateFields, DispatchByWordAndValueType) {
    const struct {
        const char* field;
        const char* value;
        int type;
        const char* expected;
    } cases[] = {
        {"DaY", "d", KESTRANE_TYPE_DATE, "DAYOFMONTH(d)"},
        {"day", "i", KESTRANE_TYPE_INTERVAL, "DAYOFMONTH('0000-01-01 00:00:00' + i)"},
        {"decade", "i", KESTRANE_TYPE_INTERVAL,
         "FLOOR(EXTRACT(YEAR FROM '0000-01-01 00:00:00' + i - INTERVAL 1 month - INTERVAL 1 day) / 10)"},
        {"millennium", "i", KESTRANE_TYPE_INTERVAL,
         "FLOOR((EXTRACT(YEAR FROM '0000-01-01 00:00:00' + i - INTERVAL 1 month - INTERVAL 1 day) + 999) / 1000)"},
        {"microseconds", "i", KESTRANE_TYPE_INTERVAL,
         "(MICROSECOND('0000-01-01 00:00:00' + i) + 1000000 * SECOND('0000-01-01 00:00:00' + i))"},
        {"miliseconds", "i", KESTRANE_TYPE_INTERVAL,
         "(FLOOR(MICROSECOND('0000-01-01 00:00:00' + i)) / 1000 + 1000 * SECOND('0000-01-01 00:00:00' + i))"},
        {"hour", "i", KESTRANE_TYPE_INTERVAL, "HOUR('0000-01-01 00:00:00' + i)"},
        {"minute", "i", KESTRANE_TYPE_INTERVAL, "MINUTE('0000-01-01 00:00:00' + i)"},
        {"week", "d", KESTRANE_TYPE_UNKNOWN, "WEEK(d, 3)"},
        {"second", nullptr, KESTRANE_TYPE_DATE, "(SECOND() + MICROSECOND() / 1000000)"},
        {"week", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        {"year", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        {"milliseconds", "d", KESTRANE_TYPE_DATE, "(null)"},
        {"day ", "d", KESTRANE_TYPE_DATE, "(null)"},
        {"", "d", KESTRANE_TYPE_DATE, "(null)"},
        {nullptr, "d", KESTRANE_TYPE_DATE, "(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field == nullptr ? "(null)" : c.field);
        EXPECT_EQ(taken(_kestrane_mysql_extract_date(c.field, c.value, c.type)), c.expected);
    }
    EXPECT_EQ(taken(_kestrane_mysql_extract_date_dow("d", KESTRANE_TYPE_INTERVAL)), "(null)");
    EXPECT_EQ(taken(_kestrane_mysql_extract_date_doy("d", KESTRANE_TYPE_TIMESTAMP)), "DAYOFYEAR(d)");
}

TEST(MysqlDateFields, TruncationFormats) {
    const struct {
        const char* field;
        const char* value;
        const char* expected;
    } cases[] = {
        {"MONTH", "d", "DATE_FORMAT(d, '%Y-%m-01 00:00:00')"},
        {"microseconds", "d", "DATE_FORMAT(d, '%Y-%m-%d %H:%i:%s.%f')"},
        {"year", nullptr, "DATE_FORMAT(, '%Y-01-01 00:00:00')"},
        {"miliseconds", "d", "(null)"},
        {"decade", "d", "(null)"},
        {nullptr, "d", "(null)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field == nullptr ? "(null)" : c.field);
        EXPECT_EQ(taken(_kestrane_mysql_trunc_date(c.field, c.value)), c.expected);
    }
}

}  // namespace
