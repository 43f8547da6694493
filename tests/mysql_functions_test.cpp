// The mysql builder's function slots beyond their golden file: what a
// failing call still writes, the type each call leaves on its node, and
// the field and truncation helpers on their own.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>

#include "kestrane.h"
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
    if (kestrane_root == nullptr) return rendered;
    node_expression* expression = kestrane_root->select->distinct_select_list->select_list->select_item->expression;
    expression->sql_type = kNoType;
    if (expression->function_call != nullptr) expression->function_call->sql_type = kNoType;
    builder* mysql = kestrane_mysql_builder_create();
    rendered.out = tree::take(kestrane_call_build_expression(mysql, expression, nullptr));
    rendered.detail = kestrane_mysql_error_code;
    rendered.type = expression->function_call != nullptr ? expression->function_call->sql_type : kNoType;
    kestrane_builder_free(mysql);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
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
        {"chr(65)",
         "CONVERT(CONVERT(UNHEX(NULLIF(REGEXP_SUBSTR(LPAD(CONV(65, 10, 16), 8, '0'), '^(?:0000(?:00(?:0[1-9A-F]|[1-9A-F].)|"
         "0[1-9A-F]..|[1-9A-CEF]...|D[0-7]..)|000[1-9A-F]....|0010....)'), '')) USING utf32) USING utf8mb4)",
         0, 0, KESTRANE_TYPE_VARCHAR},
        {"ascii(s)", "ORD(CONVERT(s USING utf32))", 0, 0, KESTRANE_TYPE_INT8},
        {"length(s)", "CHAR_LENGTH(s)", 0, 0, KESTRANE_TYPE_INT8},
        {"stddev(f)", "STDDEV_SAMP(f)", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"variance(f)", "VAR_SAMP(f)", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"ltrim(s, 'x')", "TRIM(LEADING 'x' FROM s)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"rtrim(s, 'xy')", "REGEXP_REPLACE(s, '(?-i)[xy]+\\\\z', '')", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"trim('xy' FROM s)", "REGEXP_REPLACE(s, '(?-i)^[xy]+|[xy]+\\\\z', '')", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"trim(LEADING FROM s)", "trim(LEADING FROM s)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"strpos(s, 'b')", "POSITION(CONVERT('b' USING utf8mb4) COLLATE /*M!100202 utf8mb4_nopad_bin*//*!80017 utf8mb4_0900_bin*/ IN s)", 0, 0, KESTRANE_TYPE_INT8},
        {"bit_and(a)", "IF(COUNT(a) = 0, NULL, CAST(BIT_AND(a) AS SIGNED))", 0, 0, KESTRANE_TYPE_INT8},
        {"bit_or(a)", "IF(COUNT(a) = 0, NULL, CAST(BIT_OR(a) AS SIGNED))", 0, 0, KESTRANE_TYPE_INT8},
        {"bool_and(b)", "MIN(b != 0)", 0, 0, KESTRANE_TYPE_BOOL},
        {"every(b)", "MIN(b != 0)", 0, 0, KESTRANE_TYPE_BOOL},
        {"bool_or(b)", "MAX(b != 0)", 0, 0, KESTRANE_TYPE_BOOL},
        {"substring(s FROM 2)", "SUBSTRING(s FROM 2)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"date_part('second', d)", "EXTRACT(SECOND_MICROSECOND FROM d) * 0.000001", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"date_part('second', INTERVAL '1.5 seconds')", "1.5", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"EXTRACT(hour FROM INTERVAL '5 hours 30 minutes')", "5", 0, 0, KESTRANE_TYPE_INT8},
        {"substring(s FROM f FOR 2)", "SUBSTRING(LEFT(s, f + 2 - 1), GREATEST(f, 1))", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"substr(s, 0)", "SUBSTRING(s, GREATEST(0, 1))", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"date_part('day', d)", "DAYOFMONTH(d)", 0, 0, KESTRANE_TYPE_INT8},
        {"date_trunc('day', d)", "DATE_FORMAT(d, '%Y-%m-%d 00:00:00')", 0, 0, KESTRANE_TYPE_TIMESTAMP},
        // failures that keep their text
        {"ltrim(s, c)", "LTRIM(s)", -3, -34, KESTRANE_TYPE_VARCHAR},
        {"rtrim(s, 'x\\'')", "RTRIM(s)", -3, -34, KESTRANE_TYPE_VARCHAR},
        {"trim(BOTH c FROM s)", "trim(BOTH c FROM s)", -3, -34, KESTRANE_TYPE_VARCHAR},
        {"trim(s, 1)", "trim(s, 1)", -3, -34, KESTRANE_TYPE_VARCHAR},
        {"substring(s, 'a.c')", "SUBSTRING(s, 'a.c')", -3, -33, KESTRANE_TYPE_VARCHAR},
        {"substring(s FROM 'a' FOR '#')", "SUBSTRING(s FROM 'a' FOR '#')", -3, -33, KESTRANE_TYPE_VARCHAR},
        {"substring(s, CAST(f AS text), 2)", "SUBSTRING(s, CONVERT(f USING utf8mb4) COLLATE /*M!100202 utf8mb4_nopad_bin*//*!80017 utf8mb4_0900_bin*/, 2)", -3, -33, KESTRANE_TYPE_VARCHAR},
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
        {"date_part('day', INTERVAL '1 day 1 day')", nullptr, -3, -41, KESTRANE_TYPE_INT8},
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
        {"stddev(DISTINCT f)", nullptr, -2, 0, kNoType},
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

// The functions MySQL has under the same name with another meaning: the
// type each call leaves on its node (greatest, least and nullif keep their
// arguments' type, a boolean among them), and the reason of each refusal,
// which names the function.
TEST(MysqlSameNameFunctions, TypeAndReasonOfEachCall) {
    constexpr int later = KESTRANE_MYSQL_FIRST_LATER_REASON_CODE;
    const struct {
        const char* call;
        int code;
        int detail;
        int type;
    } cases[] = {
        {"concat(s, 1)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"concat_ws(',', s)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"format('%s', s)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"greatest(a > 1, TRUE)", 0, 0, KESTRANE_TYPE_BOOL},
        {"least(DATE '2004-01-01', DATE '2005-01-01')", 0, 0, KESTRANE_TYPE_DATE},
        {"greatest(a, 1)", 0, 0, KESTRANE_TYPE_UNKNOWN},
        {"greatest(NULL)", 0, 0, KESTRANE_TYPE_UNKNOWN},
        {"nullif(a > 1, FALSE)", 0, 0, KESTRANE_TYPE_BOOL},
        {"regexp_replace(s, 'a', 'b')", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"regexp_instr(s, 'a')", 0, 0, KESTRANE_TYPE_INT8},
        {"regexp_substr(s, 'a')", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"bit_xor(a)", 0, 0, KESTRANE_TYPE_INT8},
        {"lpad(s, 2)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"rpad(s)", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"replace(s, 'a', 'b')", 0, 0, KESTRANE_TYPE_VARCHAR},
        {"pi()", 0, 0, KESTRANE_TYPE_FLOAT8},
        {"round(a, 2)", 0, 0, KESTRANE_TYPE_INT8},
        {"position('a' IN s)", 0, 0, KESTRANE_TYPE_INT8},
        // refusals; the call's type is the function's where it was written
        {"regexp_replace(s, 'a', 'b', 'x')", -3, later - kestrane_mysql_later_regexp_replace_flags,
         KESTRANE_TYPE_VARCHAR},
        {"regexp_replace(s, 'a', 'b', 3)", -3, later - kestrane_mysql_later_regexp_replace_position,
         KESTRANE_TYPE_VARCHAR},
        {"regexp_replace(s, '(a)', '\\\\1')", -3, later - kestrane_mysql_later_regexp_replace_replacement,
         KESTRANE_TYPE_VARCHAR},
        {"regexp_replace(s, 'a|', 'b', 'g')", -3, later - kestrane_mysql_later_regexp_replace_empty_match,
         KESTRANE_TYPE_VARCHAR},
        {"regexp_instr(s, 'a', 1)", -3, later - kestrane_mysql_later_regexp_instr_arguments, KESTRANE_TYPE_INT8},
        {"regexp_substr(s, 'a', 1)", -3, later - kestrane_mysql_later_regexp_substr_arguments, KESTRANE_TYPE_VARCHAR},
        {"format('%L', s)", -3, later - kestrane_mysql_later_format_specifier, KESTRANE_TYPE_VARCHAR},
        {"format('%s%s', s)", -3, later - kestrane_mysql_later_format_arguments, KESTRANE_TYPE_VARCHAR},
        {"round(CAST(a AS float8), 1)", -3, later - kestrane_mysql_later_round_double, kNoType},
        {"json_object(s)", -3, later - kestrane_mysql_later_json_object, kNoType},
        {"area(s)", -3, later - kestrane_mysql_later_area, kNoType},
        {"isclosed(s)", -3, later - kestrane_mysql_later_isclosed, kNoType},
        {"isempty(s)", -3, later - kestrane_mysql_later_isempty, kNoType},
        {"bit_count(s)", -3, later - kestrane_mysql_later_bit_count, kNoType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Rendered rendered = render_call(c.call);
        ASSERT_TRUE(rendered.out.has_result);
        EXPECT_EQ(rendered.out.has_text, c.code == 0);
        EXPECT_EQ(rendered.out.code, c.code);
        EXPECT_EQ(rendered.detail, c.detail);
        EXPECT_EQ(rendered.type, c.type);
    }
}

// Rewrites that write arguments more than once stop at the output cap
// before they copy them (greatest over thousands of columns that may be
// NULL names each of them once per argument); the form that names each
// once is written whatever the count. A pattern too deeply nested to read
// is taken for one that may match an empty text.
TEST(MysqlSameNameFunctions, RepeatedArgumentsAndDeepPatternsStayBounded) {
    kestrane_init();
    const int mysql = kestrane_get_builder_id(const_cast<char*>("mysql"));
    auto translate = [&](std::string query, std::string& text) {
        char* output = nullptr;
        const int code = kestrane_translate_query(query.data(), &output, mysql);
        text = code == 0 ? output : "";
        if (code == 0) std::free(output);
        return code;
    };
    std::string columns;
    for (int i = 0; i < 8000; ++i) columns += (i == 0 ? "c" : ", c") + std::to_string(i);
    // Copies past the repeat budget make the statement too large.
    const int too_large = KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_too_large;
    std::string text;
    EXPECT_EQ(translate("SELECT greatest(" + columns + ") FROM t", text), -3);
    EXPECT_EQ(kestrane_get_detailed_error_code(), too_large);
    EXPECT_EQ(translate("SELECT least(" + columns + ", 0) FROM t", text), 0);
    EXPECT_EQ(text.rfind("SELECT LEAST(COALESCE(c0, 0), COALESCE(c1, 0), ", 0), 0u);

    std::string format = "'";
    for (int i = 0; i < 20000; ++i) format += "%1$s";
    EXPECT_EQ(translate("SELECT format(" + format + "', '" + std::string(20000, 'x') + "')", text), -3);
    EXPECT_EQ(kestrane_get_detailed_error_code(), too_large);

    const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
    EXPECT_EQ(translate("SELECT regexp_replace(s, '" + deep + "', 'b', 'g') FROM t", text), -3);
    EXPECT_EQ(kestrane_get_detailed_error_code(),
              KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_regexp_replace_empty_match);
    EXPECT_EQ(translate("SELECT regexp_replace(s, '" + deep.substr(99900, 201) + "', 'b', 'g') FROM t", text), 0);
}

// to_date, to_timestamp and to_number, which MySQL does not have, fail
// like the other unsupported functions, with their own detailed codes,
// whatever their arguments.
TEST(MysqlFunctionSlots, ConversionsFailWithTheirCodes) {
    const struct {
        const char* call;
        int detail;
    } cases[] = {
        {"to_date('05 Dec 2000', 'DD Mon YYYY')", -24},
        {"to_timestamp(s, 'YYYY')", -25},
        {"TO_TIMESTAMP(1284352323)", -25},
        {"to_number(s, '999')", -26},
        {"to_number()", -26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Rendered rendered = render_call(c.call);
        EXPECT_FALSE(rendered.out.has_text);
        EXPECT_EQ(rendered.out.code, -3);
        EXPECT_EQ(rendered.detail, c.detail);
        EXPECT_EQ(rendered.type, kNoType);
    }
}

// Every function of PostgreSQL that MySQL does not have is refused with its
// own detailed code and message, wherever the call stands (also inside a
// call that the standard slot writes, and in a chain of such calls); the
// postgresql builder writes it as typed. A name in double quotes is another
// function, and so is a name that only begins like one.
TEST(MysqlAbsentFunctions, EachIsRefusedWithItsOwnCode) {
    const struct {
        const char* name;
        const char* upper;
    } functions[] = {
#define KESTRANE_TEST_ABSENT(name, upper) {#name, upper},
        KESTRANE_MYSQL_ABSENT_FUNCTIONS(KESTRANE_TEST_ABSENT)
#undef KESTRANE_TEST_ABSENT
    };
    ASSERT_EQ(std::size(functions), static_cast<std::size_t>(kestrane_mysql_absent_function_count));
    ASSERT_EQ(KESTRANE_MYSQL_ERROR_COUNT, 46 + kestrane_mysql_absent_function_count + kestrane_mysql_later_reason_count);
    kestrane_init();
    const int mysql = kestrane_get_builder_id(const_cast<char*>("mysql"));
    const int postgresql = kestrane_get_builder_id(const_cast<char*>("postgresql"));
    auto translate = [](const std::string& input, int id, std::string& text) {
        std::string query = input;
        char* output = nullptr;
        const int code = kestrane_translate_query(query.data(), &output, id);
        text = code == 0 ? output : "";
        if (code == 0) std::free(output);
        return code;
    };
    int expected_detail = KESTRANE_MYSQL_FIRST_ABSENT_FUNCTION_CODE;
    for (const auto& function : functions) {
        SCOPED_TRACE(function.name);
        const std::string message = std::string(function.upper) + " function not implemented in MySQL backend";
        std::string mixed = function.name;
        mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        for (const std::string& query :
             {"SELECT " + std::string(function.name) + "(a) FROM t", "SELECT " + mixed + "()",
              "SELECT a FROM t WHERE coalesce(f(1, " + std::string(function.upper) + "(a, 2)), 0) > 1"}) {
            SCOPED_TRACE(query);
            std::string text;
            EXPECT_EQ(translate(query, mysql, text), -3);
            EXPECT_EQ(kestrane_get_detailed_error_code(), expected_detail);
            EXPECT_STREQ(kestrane_get_detailed_error_description(), message.c_str());
            EXPECT_EQ(translate(query, postgresql, text), 0);
            EXPECT_EQ(text, query);
        }
        std::string text;
        const std::string quoted = "SELECT \"" + std::string(function.name) + "\"(a), " + function.name + "_x(a)";
        EXPECT_EQ(translate(quoted, mysql, text), 0);
        EXPECT_EQ(text, "SELECT `" + std::string(function.name) + "`(a), " + function.name + "_x(a)");
        --expected_detail;
    }
}

// A line break of the format, typed or escaped, outside double quotes or
// inside them, is copied into the text as PostgreSQL's to_char copies it.
// Nothing is written on standard output.
TEST(MysqlFunctionSlots, LineBreaksInToCharFormats) {
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"to_char(DATE '2004-01-01', 'YYYY\nMM')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '%Y\n%m')"},
        {"to_char(DATE '2004-01-01', 'YYYY\\nMM')", "DATE_FORMAT(CAST('2004-01-01' AS DATE), '%Y\n%m')"},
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
// forms by the value's type, and a value without text.
TEST(MysqlDateFields, DispatchByWordAndValueType) {
    const struct {
        const char* field;
        const char* value;
        int type;
        const char* expected;
    } cases[] = {
        {"DaY", "d", KESTRANE_TYPE_DATE, "DAYOFMONTH(d)"},
        // an interval's text holds no value whose fields MySQL could read
        {"day", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        {"second", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        // a time of day has its own epoch: the seconds since midnight
        {"epoch", "t", KESTRANE_TYPE_TIME, "TIMESTAMPDIFF(MICROSECOND, '2000-01-01', TIMESTAMP('2000-01-01', t)) * 0.000001"},
        {"epoch", "t", KESTRANE_TYPE_TIMEZ, "TIMESTAMPDIFF(MICROSECOND, '2000-01-01', TIMESTAMP('2000-01-01', t)) * 0.000001"},
        {"epoch", "d", KESTRANE_TYPE_TIMESTAMP, "UNIX_TIMESTAMP(d)"},
        {"hour", "t", KESTRANE_TYPE_TIME, "HOUR(t)"},
        {"week", "d", KESTRANE_TYPE_UNKNOWN, "WEEK(d, 3)"},
        {"second", nullptr, KESTRANE_TYPE_DATE, "EXTRACT(SECOND_MICROSECOND FROM ) * 0.000001"},
        {"week", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        {"year", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        // PostgreSQL's spelling names the same field
        {"milliseconds", "d", KESTRANE_TYPE_DATE, "EXTRACT(SECOND_MICROSECOND FROM d) / 1000"},
        {"MilliSeconds", "i", KESTRANE_TYPE_INTERVAL, "(null)"},
        {"millisecond", "d", KESTRANE_TYPE_DATE, "(null)"},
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
