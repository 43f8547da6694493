// The mysql builder beyond its golden file: its construction and registry
// record, the detailed error across translations, the description hook,
// the internal cast and interval rewrite, and the slots on trees the
// grammar never builds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrane.h"
#include "kestrane_mysql_builder.h"
#include "tree_factory.h"

namespace {

using namespace tree;

// Renders `query` through `renderer` and frees the tree.
Output render(builder* renderer, node_main* query) {
    Output out = take(kestrane_call_build_main(renderer, query, nullptr));
    release(query);
    return out;
}

node_main* select_of(node_expression* expression) { return statement(select(select_list({item(expression)}))); }

// ---- construction ----------------------------------------------------------

TEST(MysqlBuilder, ReplacesItsSlotsOverAStandardParent) {
    builder* expected = kestrane_default_builder_create();
#define KESTRANE_MYSQL_INSTALL(slot, node_type) expected->build_##slot = kestrane_##slot##_mysql_builder;
    KESTRANE_MYSQL_SLOTS(KESTRANE_MYSQL_INSTALL)
#undef KESTRANE_MYSQL_INSTALL
    builder* standard = kestrane_default_builder_create();

    kestrane_mysql_error_code = -5;
    builder* made = kestrane_mysql_builder_create();
    EXPECT_EQ(kestrane_mysql_error_code, 0);
    ASSERT_NE(made->parent, nullptr);
    // Every other slot as in a default builder (function slots empty), and
    // a parent that is a plain default builder.
    expected->parent = made->parent;
    EXPECT_EQ(std::memcmp(made, expected, sizeof(builder)), 0);
    EXPECT_EQ(std::memcmp(made->parent, standard, sizeof(builder)), 0);
    EXPECT_EQ(kestrane_implements_function_to_date(made), 1);
    EXPECT_EQ(kestrane_implements_function_abs(made), 0);

    expected->parent = nullptr;
    kestrane_builder_free(made);
    kestrane_builder_free(standard);
    kestrane_builder_free(expected);
}

TEST(MysqlBuilder, IsRegisteredAsBuilderOne) {
    kestrane_init();
    kestrane_builder_info* info = kestrane_get_builder_info(1);
    ASSERT_EQ(info, kestrane_mysql_builder_get_info());
    EXPECT_EQ(info->builder_id, 1);
    EXPECT_STREQ(info->builder_name, "mysql");
    EXPECT_STREQ(info->builder_description, "outputs mysql statement");
    EXPECT_EQ(info->constructor, kestrane_mysql_builder_create);
    EXPECT_EQ(info->get_error_code, kestrane_mysql_get_error_code);
    EXPECT_EQ(info->get_error_description, kestrane_mysql_get_error_description);
    for (const char* name : {"mysql", "MySQL", "MYSQL"}) EXPECT_EQ(kestrane_get_builder_id(const_cast<char*>(name)), 1);
}

// ---- detailed errors ---------------------------------------------------------

// One translation after the other: the detailed code and description seen
// after each.
TEST(MysqlErrors, DetailedCodeDescribesTheLastTranslation) {
    const struct {
        const char* builder;
        const char* query;
        int code;
        int detail;
        const char* description;  // nullptr: the builder has no detailed errors
    } steps[] = {
        {"mysql", "SELECT 5 !", -3, -2, "FACTORIAL operator not implemented in MySQL backend"},
        // the next translation through a MySQL builder starts from 0
        {"mysql", "SELECT a FROM t", 0, 0, ""},
        {"mysql", "SELECT a FROM t OFFSET 3", -3, -27,
         "LIMIT structure with only OFFSET is not supported in MySQL 4.1.13"},
        {"mysql", "SELECT CAST(a AS foo)", -3, 0, ""},
        {"mysql", "SELECT INTERVAL '1 day'", -3, -40,
         "MySQL backend does not support intervals outside date arithmetic, OVERLAPS and EXTRACT/DATE_PART (MySQL has "
         "no interval values)"},
        // of two failing constructs the one rendered later names the reason
        {"mysql", "SELECT INTERVAL '1 day' * 2, 5 !", -3, -2, "FACTORIAL operator not implemented in MySQL backend"},
        {"mysql", "SELECT 5 ! FROM t OFFSET 3", -3, -27,
         "LIMIT structure with only OFFSET is not supported in MySQL 4.1.13"},
        // another builder has no detailed errors
        {"postgresql", "SELECT 5 !", 0, 0, nullptr},
        {"mysql", "SELECT a FROM t WHERE a SIMILAR TO 'x'", -3, -3,
         "SIMILAR TO operator not implemented in MySQL backend"},
        {"postgresql", "SELECT (", -2, 0, nullptr},
        // a translation that fails before its builder is made leaves the
        // detailed error of the last MySQL builder as it was
        {"mysql", "SELECT 5 !", -3, -2, "FACTORIAL operator not implemented in MySQL backend"},
        {"mysql", "SELECT (", -2, -2, "FACTORIAL operator not implemented in MySQL backend"},
        {"mysql", "SELECT a FROM t", 0, 0, ""},
        {"mysql", "", -2, 0, ""},
    };
    kestrane_init();
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.builder) + ": " + step.query);
        std::string query = step.query;
        char* output = nullptr;
        const int code = kestrane_translate_query(query.data(), &output,
                                                  kestrane_get_builder_id(const_cast<char*>(step.builder)));
        EXPECT_EQ(code, step.code);
        if (code == 0) std::free(output);
        EXPECT_EQ(kestrane_get_detailed_error_code(), step.detail);
        const char* description = kestrane_get_detailed_error_description();
        if (step.description == nullptr) {
            EXPECT_EQ(description, nullptr);
        } else {
            ASSERT_NE(description, nullptr);
            EXPECT_STREQ(description, step.description);
        }
    }
}

TEST(MysqlErrors, DescriptionHookCoversExactlyTheTable) {
    const struct {
        int code;
        const char* description;
    } cases[] = {
        {0, ""},
        {1, ""},
        {39, ""},
        {INT_MAX, ""},
        {-(KESTRANE_MYSQL_ERROR_COUNT), ""},
        {-1000, ""},
        {INT_MIN, ""},
        {-1, "AT TIME ZONE struct not implemented in MySQL backend"},
        // set by no slot, but described all the same
        {-24, "TO_DATE function not yet implemented in MySQL backend"},
        {-25, "TO_TIMESTAMP function not yet implemented in MySQL backend"},
        {-26, "TO_NUMBER function not yet implemented in MySQL backend"},
        {-38, "MYSQL backend does not support inserting default values without identifier list"},
        {-39, "TO_CHAR: format not supported in MYSQL backend"},
        {-41,
         "INTERVAL values other than literals of numbers with units, hh:mm:ss and years-months not implemented in "
         "MySQL backend"},
        // the functions MySQL does not have, from -46 on in the order of their list
        {-46, "STRING_AGG function not implemented in MySQL backend"},
        {KESTRANE_MYSQL_FIRST_ABSENT_FUNCTION_CODE - kestrane_mysql_absent_generate_series,
         "GENERATE_SERIES function not implemented in MySQL backend"},
        {KESTRANE_MYSQL_FIRST_LATER_REASON_CODE + 1, "LASTVAL function not implemented in MySQL backend"},
        // the later reasons, after the absent functions
        {KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_too_large,
         "Statement too large when translated to MySQL: its rewrites repeat operands too often"},
        {-42, "CAST of a text to BOOLEAN not implemented in MySQL backend"},
        {-45, "SELECT DISTINCT ON not implemented in MySQL backend"},
    };
    const int saved = kestrane_mysql_error_code;
    for (const auto& c : cases) {
        kestrane_mysql_error_code = c.code;
        EXPECT_EQ(kestrane_mysql_get_error_code(), c.code);
        EXPECT_STREQ(kestrane_mysql_get_error_description(), c.description) << c.code;
    }
    for (int code = -1; code > -KESTRANE_MYSQL_ERROR_COUNT; --code) {
        kestrane_mysql_error_code = code;
        EXPECT_GT(std::strlen(kestrane_mysql_get_error_description()), 0u) << code;
    }
    kestrane_mysql_error_code = saved;
}

// ---- the cast and the interval rewrite ---------------------------------------

// The collation of every text the mysql builder makes: binary, without
// padding, named for MariaDB and for MySQL 8 each in its own comment.
#define TEXT_COLLATION "COLLATE /*M!100202 utf8mb4_nopad_bin*//*!80017 utf8mb4_0900_bin*/"

TEST(MysqlCast, ConvertsByTargetType) {
    const struct {
        const char* expression;  // nullptr: no text
        int from;
        int to;
        int code;
        const char* converted;   // nullptr: no text
    } cases[] = {
        {"a", -1, KESTRANE_TYPE_INT8, 0, "CAST(a AS SIGNED INTEGER)"},
        {"a", -1, KESTRANE_TYPE_SERIAL4, 0, "CAST(a AS SIGNED INTEGER)"},
        {"a", -1, KESTRANE_TYPE_BOOL, 0, "((a) <> 0)"},
        {"a", -1, KESTRANE_TYPE_VARCHAR, 0, "CONVERT(a USING utf8mb4) " TEXT_COLLATION},
        {"a", -1, KESTRANE_TYPE_CHAR, 0, "RPAD(CONVERT(a USING utf8mb4), 1, ' ') " TEXT_COLLATION},
        {"a", -1, KESTRANE_TYPE_TEXT, 0, "CONVERT(a USING utf8mb4) " TEXT_COLLATION},
        {"a", -1, KESTRANE_TYPE_DATE, 0, "CAST(a AS DATE)"},
        {"a", -1, KESTRANE_TYPE_TIME, 0, "CAST(a AS TIME(6))"},
        {"a", -1, KESTRANE_TYPE_TIMEZ, 0, "CAST(a AS TIME(6))"},
        {"a", -1, KESTRANE_TYPE_TIMESTAMP, 0, "CAST(a AS DATETIME(6))"},
        {"a", -1, KESTRANE_TYPE_TIMESTAMPZ, 0, "CAST(a AS DATETIME(6))"},
        {"a", -1, KESTRANE_TYPE_FLOAT8, 0, "CAST(a AS DOUBLE)"},
        {"a", -1, KESTRANE_TYPE_DECIMAL, 0, "CAST(a AS DECIMAL(65, 30))"},
        {"a", -1, KESTRANE_TYPE_FLOAT, 0, "CAST(a AS DOUBLE)"},
        // a boolean becomes PostgreSQL's words for it, and a char their
        // first letter
        {"a", KESTRANE_TYPE_BOOL, KESTRANE_TYPE_TEXT, 0,
         "CONVERT(ELT(((a) <> 0) + 1, 'false', 'true') USING utf8mb4) " TEXT_COLLATION},
        {"a", KESTRANE_TYPE_BOOL, KESTRANE_TYPE_VARCHAR, 0,
         "CONVERT(ELT(((a) <> 0) + 1, 'false', 'true') USING utf8mb4) " TEXT_COLLATION},
        {"a", KESTRANE_TYPE_BOOL, KESTRANE_TYPE_CHAR, 0,
         "RPAD(CONVERT(ELT(((a) <> 0) + 1, 'false', 'true') USING utf8mb4), 1, ' ') " TEXT_COLLATION},
        {"a", KESTRANE_TYPE_BOOL, KESTRANE_TYPE_INT4, 0, "CAST(a AS SIGNED INTEGER)"},
        // a time or timestamp as PostgreSQL's text: the fraction only as
        // long as it needs
        {"a", KESTRANE_TYPE_TIMESTAMP, KESTRANE_TYPE_TEXT, 0,
         "CONVERT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(a AS DATETIME(6)))) USING utf8mb4) " TEXT_COLLATION},
        {"a", KESTRANE_TYPE_TIMESTAMPZ, KESTRANE_TYPE_VARCHAR, 0,
         "CONVERT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(a AS DATETIME(6)))) USING utf8mb4) " TEXT_COLLATION},
        {"a", KESTRANE_TYPE_TIME, KESTRANE_TYPE_CHAR, 0,
         "RPAD(CONVERT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(a AS TIME(6)))) USING utf8mb4), 1, ' ') "
         TEXT_COLLATION},
        {"a", KESTRANE_TYPE_TIMEZ, KESTRANE_TYPE_TEXT, 0,
         "CONVERT(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM CAST(a AS TIME(6)))) USING utf8mb4) " TEXT_COLLATION},
        {"a", KESTRANE_TYPE_DATE, KESTRANE_TYPE_TEXT, 0, "CONVERT(a USING utf8mb4) " TEXT_COLLATION},
        // a decimal: exact values kept, a double rounded to its 15
        // significant digits
        {"a", KESTRANE_TYPE_INT4, KESTRANE_TYPE_DECIMAL, 0, "a"},
        {"a", KESTRANE_TYPE_INT8, KESTRANE_TYPE_DECIMAL, 0, "a"},
        {"a", KESTRANE_TYPE_FLOAT8, KESTRANE_TYPE_DECIMAL, 0,
         "ROUND(CAST(a AS DECIMAL(65, 30)), 14 - FLOOR(LOG10(GREATEST(ABS(a), 1E-300))))"},
        {"a", KESTRANE_TYPE_FLOAT, KESTRANE_TYPE_DECIMAL, 0,
         "ROUND(CAST(a AS DECIMAL(65, 30)), 14 - FLOOR(LOG10(GREATEST(ABS(a), 1E-300))))"},
        {"a", KESTRANE_TYPE_VARCHAR, KESTRANE_TYPE_DECIMAL, 0, "CAST(a AS DECIMAL(65, 30))"},
        // a code that names no type has nothing to convert to
        {"a", -1, KESTRANE_TYPE_UNKNOWN, -3, nullptr},
        {"a", -1, 19, -3, nullptr},
        {"a", -2, -1, -3, nullptr},
        // a value of the target type already is kept as it is
        {"a", KESTRANE_TYPE_TIMESTAMP, KESTRANE_TYPE_TIMESTAMP, 0, "a"},
        {"INTERVAL 1 day", KESTRANE_TYPE_INTERVAL, KESTRANE_TYPE_INTERVAL, 0, "INTERVAL 1 day"},
        {"a", KESTRANE_TYPE_DATE, KESTRANE_TYPE_TIMESTAMP, 0, "CAST(a AS DATETIME(6))"},
        {nullptr, -1, KESTRANE_TYPE_DATE, 0, "CAST( AS DATE)"},
        {nullptr, -1, KESTRANE_TYPE_DECIMAL, 0, "CAST( AS DECIMAL(65, 30))"},
        {"'1 day 2 hours'", -1, KESTRANE_TYPE_INTERVAL, 0, "INTERVAL 1 day + INTERVAL 2 hour"},
        // terms MySQL would add otherwise than PostgreSQL are written as
        // months, days and time
        {"'-1 day +2:30 1-2'", -1, KESTRANE_TYPE_INTERVAL, 0,
         "INTERVAL 14 month + INTERVAL -1 day + INTERVAL 150 minute"},
        {"'1.'", -1, KESTRANE_TYPE_INTERVAL, 0, "INTERVAL 1 second"},
        // any run of white space separates terms as one blank does
        {"'1\tday'", -1, KESTRANE_TYPE_INTERVAL, 0, "INTERVAL 1 day"},
        {"'\n1\r\nday\f2\vhours  '", -1, KESTRANE_TYPE_INTERVAL, 0, "INTERVAL 1 day + INTERVAL 2 hour"},
        {"' 3 days'", -1, KESTRANE_TYPE_INTERVAL, 0, "INTERVAL 3 day"},
        // only a quoted literal of interval terms becomes an interval
        {"a", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1 day' || 'x'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1 day", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {nullptr, -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1 day'' OR ''1'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1-- day'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1 day 2 hours ago'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1 day, 2'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1-2 year'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1 day 1 day'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'   '", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'\t\n'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
        {"'1\tday\t--'", -1, KESTRANE_TYPE_INTERVAL, -3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expression != nullptr ? c.expression : "(none)") + " to " + std::to_string(c.to));
        const int saved = kestrane_mysql_error_code = -7;
        Output out = take(_kestrane_mysql_cast(c.expression != nullptr ? strdup(c.expression) : nullptr, c.from, c.to));
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(out.has_text, c.converted != nullptr);
        if (c.converted != nullptr) {
            EXPECT_EQ(out.text, c.converted);
        }
        EXPECT_EQ(kestrane_mysql_error_code, saved);  // no detailed code of its own
    }
    kestrane_mysql_error_code = 0;
}

TEST(MysqlCast, RewritesIntervalLiteralsAsTerms) {
    const struct {
        const char* literal;
        const char* terms;
    } cases[] = {
        {"'1 day'", "1 day"},
        {"'3 days'", "3 day"},
        {"'1 day 2 hours'", "1 day + INTERVAL 2 hour"},
        {"'10 Seconds'", "10 Second"},
        // read as PostgreSQL reads it: the months of years and months at
        // once, a time of day as minutes
        {"'1 year 2 months 3 days'", "14 month + INTERVAL 3 day"},
        {"'1 day 12:30:00'", "1 day + INTERVAL 750 minute"},
        // what is no interval literal PostgreSQL reads gives nothing: its
        // characters never become SQL text
        {"'1 day; DROP TABLE t'", nullptr},
        {"'1 day'' OR 1=1 --'", nullptr},
        {"'2 mss sS'", nullptr},
        {"'1day2'", nullptr},
        {"'s'", nullptr},
        {"'", nullptr},
        {"1 day", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal != nullptr ? c.literal : "(none)");
        char* terms = _kestrane_mysql_extract_interval(c.literal != nullptr ? strdup(c.literal) : nullptr);
        EXPECT_STREQ(terms, c.terms);
        std::free(terms);
    }
}

// ---- slots on trees the grammar never builds -----------------------------------

node_expression* overlaps_of(node_expression* s1, node_expression* e1, node_expression* s2, node_expression* e2) {
    node_expression* made = op("overlaps", nullptr);
    made->overlaps_expression_1 = make<node_overlaps_expression>();
    made->overlaps_expression_1->expression_1 = s1;
    made->overlaps_expression_1->expression_2 = e1;
    made->overlaps_expression_2 = make<node_overlaps_expression>();
    made->overlaps_expression_2->expression_1 = s2;
    made->overlaps_expression_2->expression_2 = e2;
    return made;
}

node_expression* is_value(const char* name, int value) {
    node_expression* made = op(name, col("a"));
    made->const_boolean = boolean_literal(value);
    return made;
}

node_expression* typed_without_string(const char* type_name) {
    node_expression* made = typed(type_name, "'x'");
    release(made->const_generic->const_string);
    made->const_generic->const_string = nullptr;
    return made;
}

node_expression* unnamed_column() {
    node_expression* made = col("a");
    std::free(made->column_reference->column_name->name);
    made->column_reference->column_name->name = nullptr;
    return made;
}

TEST(MysqlSlots, MissingPartsAndOddValues) {
    const struct {
        const char* what;
        node_expression* (*make)();
        int code;
        int detail;
        const char* text;  // nullptr: no text
    } cases[] = {
        // a missing required part: -2, nothing rendered, no detailed code
        {"like without pattern", [] { return op("like", col("a")); }, -2, 0, nullptr},
        {"concatenate without second", [] { return op("concatenate", col("a")); }, -2, 0, nullptr},
        {"square root without operand", [] { return op("square_root", nullptr); }, -2, 0, nullptr},
        {"addition without second", [] { return op("addition", typed("date", "'2004-01-01'")); }, -2, 0, nullptr},
        {"uminus without operand", [] { return op("uminus", nullptr); }, -2, 0, nullptr},
        {"divide without first", [] { return op("divide", nullptr, col("a")); }, -2, 0, nullptr},
        {"is without boolean", [] { return op("is", col("a")); }, -2, 0, nullptr},
        {"is not without operand",
         [] {
             node_expression* made = is_value("is_not", 1);
             release(made->expression_1);
             made->expression_1 = nullptr;
             return made;
         },
         -2, 0, nullptr},
        {"overlaps without an end", [] { return overlaps_of(col("a"), nullptr, col("c"), col("d")); }, -2, 0, nullptr},
        {"overlaps without a pair", [] { return op("overlaps", nullptr); }, -2, 0, nullptr},
        {"cast without operand", [] { return cast(nullptr, "int"); }, -2, 0, nullptr},
        {"typed literal without string", [] { return typed_without_string("date"); }, -2, 0, nullptr},
        {"identifier without name", unnamed_column, -2, 0, nullptr},
        // the failing operators do not look at their operands
        {"factorial without operand", [] { return op("factorial", nullptr); }, -3, -2, nullptr},
        {"similar to without operands", [] { return op("similar_to", nullptr); }, -3, -3, nullptr},
        // a boolean value other than TRUE, FALSE and UNKNOW has no form
        {"is of an odd boolean", [] { return is_value("is", 7); }, 0, 0, nullptr},
        {"is not unknow", [] { return is_value("is_not", 3); }, 0, 0, "a IS NOT NULL"},
        {"odd boolean constant", [] { return boolean(9); }, 0, 0, "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node_expression* expression = c.make();
        builder* mysql = kestrane_mysql_builder_create();
        Output out = take(kestrane_call_build_expression(mysql, expression, nullptr));
        kestrane_builder_free(mysql);
        release(expression);
        EXPECT_EQ(out.code, c.code);
        EXPECT_EQ(kestrane_mysql_error_code, c.detail);
        EXPECT_EQ(out.has_text, c.text != nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(out.text, c.text);
        }
    }
}

// The type each MySQL slot writes into its expression, which the slots
// above it read (select items, date arithmetic, the unary minus); a
// failing operator writes none.
TEST(MysqlSlots, WriteTheResultTypeOfTheirExpression) {
    const struct {
        const char* what;
        node_expression* (*make)();
        int type;
    } cases[] = {
        {"square root", [] { return op("square_root", num("4")); }, KESTRANE_TYPE_FLOAT8},
        {"cubic root", [] { return op("cubic_root", num("8")); }, KESTRANE_TYPE_FLOAT8},
        {"power of integers", [] { return op("power", num("2"), num("3")); }, KESTRANE_TYPE_INT8},
        {"power of a float", [] { return op("power", flt("2.5"), num("3")); }, KESTRANE_TYPE_FLOAT8},
        {"abs keeps its operand's type", [] { return op("abs", typed("int2", "'5'")); }, KESTRANE_TYPE_INT2},
        {"xor", [] { return op("bitwise_xor", flt("1.5"), num("3")); }, KESTRANE_TYPE_INT8},
        {"bitwise not", [] { return op("bitwise_not", flt("1.5")); }, KESTRANE_TYPE_INT8},
        {"bitwise and", [] { return op("bitwise_and", flt("1.5"), num("3")); }, KESTRANE_TYPE_INT8},
        {"shift of a small integer", [] { return op("shift_left", typed("int2", "'1'"), num("3")); },
         KESTRANE_TYPE_INT8},
        {"concatenate", [] { return op("concatenate", num("1"), num("2")); }, KESTRANE_TYPE_VARCHAR},
        {"distinct from", [] { return op("distinct_from", col("a"), col("b")); }, KESTRANE_TYPE_BOOL},
        {"not ilike", [] { return op("not_ilike", col("a"), str("'x'")); }, KESTRANE_TYPE_BOOL},
        {"not regex", [] { return op("not_regex", col("a"), str("'x'")); }, KESTRANE_TYPE_BOOL},
        {"is", [] { return is_value("is", 1); }, KESTRANE_TYPE_BOOL},
        {"date plus days", [] { return op("addition", num("1"), typed("date", "'2004-01-01'")); }, KESTRANE_TYPE_DATE},
        {"timestamp plus time", [] { return op("addition", typed("time", "'01:00'"), typed("date", "'2004-01-01'")); },
         KESTRANE_TYPE_TIMESTAMP},
        {"date minus date", [] { return op("substraction", typed("date", "'2004-01-01'"), typed("date", "'2003-01-01'")); },
         KESTRANE_TYPE_INT8},
        {"date minus days", [] { return op("substraction", typed("date", "'2004-01-01'"), num("1")); }, KESTRANE_TYPE_DATE},
        {"days minus a date, which PostgreSQL has not", [] { return op("substraction", num("1"), typed("date", "'x'")); },
         0},
        {"date minus time", [] { return op("substraction", typed("date", "'x'"), typed("time", "'y'")); },
         KESTRANE_TYPE_TIMESTAMP},
        {"timestamp minus date, an interval", [] { return op("substraction", typed("timestamp", "'x'"), typed("date", "'y'")); },
         0},
        // a column is read beside a date as the type that makes sense there
        {"column minus date", [] { return op("substraction", col("a"), typed("date", "'y'")); }, KESTRANE_TYPE_INT8},
        {"date plus column", [] { return op("addition", typed("date", "'y'"), col("a")); }, KESTRANE_TYPE_DATE},
        {"string minus date", [] { return op("substraction", str("'x'"), typed("date", "'y'")); }, KESTRANE_TYPE_INT8},
        {"date minus column", [] { return op("substraction", typed("date", "'y'"), col("a")); }, 0},
        // the standard forms take the standard rules
        {"standard addition", [] { return op("addition", col("a"), col("b")); }, KESTRANE_TYPE_FLOAT8},
        {"standard subtraction", [] { return op("substraction", col("a"), str("'x'")); }, KESTRANE_TYPE_FLOAT8},
        {"standard division", [] { return op("divide", col("a"), num("2")); }, KESTRANE_TYPE_FLOAT8},
        // two known integers divide as integers, of the wider type; a power
        // of integers is a float
        {"division of integers", [] { return op("divide", num("1"), typed("int2", "'2'")); }, KESTRANE_TYPE_INT4},
        {"division of a count", [] { return op("divide", num("1"), call("count", {col("a")})); }, KESTRANE_TYPE_INT8},
        {"division of a power", [] { return op("divide", op("power", num("2"), num("3")), num("2")); },
         KESTRANE_TYPE_FLOAT8},
        {"standard unary minus", [] { return op("uminus", num("1")); }, KESTRANE_TYPE_INT8},
        {"overlaps", [] { return overlaps_of(col("a"), col("b"), col("c"), col("d")); }, KESTRANE_TYPE_BOOL},
        {"cast", [] { return cast(col("a"), "timez"); }, KESTRANE_TYPE_TIMEZ},
        {"typed literal", [] { return typed("float", "'1.5'"); }, KESTRANE_TYPE_FLOAT},
        {"boolean", [] { return boolean(2); }, KESTRANE_TYPE_BOOL},
        {"failing product", [] { return op("multiplicity", typed("interval", "'1 day'"), num("2")); }, 0},
        {"refused negation", [] { return op("uminus", paren(typed("interval", "'1 day'"))); }, 0},
        {"negated interval, which MySQL has not", [] { return op("uminus", typed("interval", "'1 day'")); }, 0},
        {"date plus interval",
         [] { return op("addition", typed("date", "'2004-01-01'"), typed("interval", "'1 day'")); },
         KESTRANE_TYPE_TIMESTAMP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node_expression* expression = c.make();
        builder* mysql = kestrane_mysql_builder_create();
        take(kestrane_call_build_expression(mysql, expression, nullptr));
        kestrane_builder_free(mysql);
        EXPECT_EQ(expression->sql_type, c.type);
        release(expression);
    }
}

// A cast is written by its slot when the builder reaches it directly, and
// in a loop when it stands in an expression spine: both read a string
// literal cast to a boolean (also in parentheses) by its spelling, and
// refuse a spelling that is no boolean.
TEST(MysqlSlots, StringLiteralsCastToBooleanEitherWay) {
    const struct {
        const char* what;
        node_expression* (*make)();
        int code;
        const char* text;  // nullptr: no text
    } cases[] = {
        {"true", [] { return cast(str("'yes'"), "bool"); }, 0, "1"},
        {"false in parentheses", [] { return cast(paren(paren(str("' Off\t'"))), "boolean"); }, 0, "0"},
        {"no boolean", [] { return cast(str("'maybe'"), "bool"); }, -3, nullptr},
        {"a column", [] { return cast(col("a"), "bool"); }, 0, "((a) <> 0)"},
        {"a number", [] { return cast(num("4"), "bool"); }, 0, "((4) <> 0)"},
        // any other text has no MySQL form as a boolean
        {"a typed text", [] { return cast(typed("text", "'yes'"), "bool"); }, -3, nullptr},
        {"a string function", [] { return cast(op("concatenate", col("a"), str("'x'")), "bool"); }, -3, nullptr},
        {"a string to another type", [] { return cast(str("'yes'"), "int4"); }, 0, "CAST('yes' AS SIGNED INTEGER)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node_expression* expression = c.make();
        builder* mysql = kestrane_mysql_builder_create();
        Output by_slot = take(kestrane_call_build_cast_expression(mysql, expression->cast_expression, nullptr));
        Output in_spine = take(kestrane_call_build_expression(mysql, expression, nullptr));
        kestrane_builder_free(mysql);
        release(expression);
        for (const Output& out : {by_slot, in_spine}) {
            EXPECT_EQ(out.code, c.code);
            EXPECT_EQ(out.has_text, c.text != nullptr);
            if (c.text != nullptr) {
                EXPECT_EQ(out.text, c.text);
            }
        }
    }
}

// ---- rendering cost ------------------------------------------------------------

int integers_rendered = 0;
build_result* counted_integer(builder* self, node_const_integer* node, void* data) {
    ++integers_rendered;
    return kestrane_const_integer_default_builder(self, node, data);
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Operators that keep the standard form render their operands once: a
// chain of them costs its length, not two to the power of its length.
TEST(MysqlSlots, StandardFormsRenderEachOperandOnce) {
    const int terms = 40;
    const struct {
        const char* what;
        node_expression* (*wrap)(node_expression* so_far);
        int literals;
        std::string text;
    } cases[] = {
        {"additions", [](node_expression* e) { return op("addition", e, num("1")); }, terms,
         "1" + repeated(" + 1", terms - 1)},
        {"products", [](node_expression* e) { return op("multiplicity", e, num("1")); }, terms,
         "1" + repeated(" * 1", terms - 1)},
        {"negations", [](node_expression* e) { return op("uminus", e); }, 1, repeated("- ", terms - 1) + "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        node_expression* expression = num("1");
        for (int i = 1; i < terms; ++i) expression = c.wrap(expression);
        builder* mysql = kestrane_mysql_builder_create();
        mysql->build_const_integer = counted_integer;
        integers_rendered = 0;
        Output out = render(mysql, select_of(expression));
        kestrane_builder_free(mysql);
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(integers_rendered, c.literals);
        EXPECT_EQ(out.text, "SELECT " + c.text);
    }
}

}  // namespace
