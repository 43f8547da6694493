// SQL type codes: names, classes and the result-type rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kestrane_types.h"

namespace {

// Names are matched in any letter case, so "INTEGER", "Int4" and "int" all give 8. Only the whole
// text counts: a doubled blank, a trailing blank or a prefix such as "in" gives 0, the same code
// as an unknown name.
TEST(Types, StringToType) {
    const struct {
        const char* name;
        int type;
    } cases[] = {
        {"bigint", 1}, {"int8", 1}, {"bigserial", 2}, {"serial", 2}, {"boolean", 3}, {"bool", 3},
        {"varchar", 4}, {"character", 5}, {"char", 5}, {"date", 6}, {"float8", 7},
        {"double precision", 7}, {"integer", 8}, {"INTEGER", 8}, {"Int4", 8}, {"int", 8},
        {"interval", 9}, {"numeric", 10}, {"decimal", 10}, {"real", 11}, {"float", 11},
        {"smallint", 12}, {"int2", 12}, {"serial4", 13}, {"text", 14}, {"time", 15},
        {"timez", 16}, {"timestamp", 17}, {"TIMESTAMPZ", 18},
        // PostgreSQL's names of the types with a time zone are the same types.
        {"timetz", 16}, {"TimeTZ", 16}, {"timestamptz", 18}, {"TIMESTAMPTZ", 18},
        // Whole-text matches only.
        {"double  precision", 0}, {"timestamp tz", 0}, {"timestamptz ", 0}, {"", 0}, {"int ", 0}, {"in", 0},
        {"varchar2", 0},
    };
    for (const auto& c : cases) {
        // A copy gives the call its own writable buffer instead of the string literal.
        std::string name = c.name;
        EXPECT_EQ(kestrane_string_to_type(name.data()), c.type) << '"' << c.name << '"';
    }
}

TEST(Types, TypeToString) {
    // The table is indexed by code, so expected[0] is the empty name of code 0 and expected[18] is
    // the last known code.
    const char* expected[] = {"",      "INT8",   "SERIAL",  "BOOL",  "VARCHAR", "CHAR", "DATE",
                              "FLOAT8", "INT4",   "INTERVAL", "DECIMAL", "FLOAT", "INT2",
                              "SERIAL4", "TEXT",  "TIME",    "TIMEZ", "TIMESTAMP", "TIMESTAMPZ"};
    for (int type = 0; type <= 18; ++type) EXPECT_STREQ(kestrane_type_to_string(type), expected[type]);
    // Codes past either end print as the empty string, just as code 0 does, so text alone cannot
    // tell an unknown code from code 0.
    EXPECT_STREQ(kestrane_type_to_string(19), "");
    EXPECT_STREQ(kestrane_type_to_string(-1), "");
    EXPECT_STREQ(kestrane_type_to_string(1 << 30), "");
}

// Every printed name converts back to its own code, except the empty name
// of code 0: the names written into CASTs must be names the dialect reads.
TEST(Types, PrintedNamesRoundTrip) {
    // This relies on the printed spellings, such as "TIMEZ" and "TIMESTAMPZ", also being names
    // that the lookup accepts.
    for (int type = 1; type <= 18; ++type) {
        std::string name = kestrane_type_to_string(type);
        EXPECT_EQ(kestrane_string_to_type(name.data()), type) << name;
    }
}

// The names a PostgreSQL cast or typed literal takes: the printed names,
// but the serial types (no type of a value) become integer types that hold
// their values, and the types with a time zone get PostgreSQL's names.
TEST(Types, PostgresqlTypeNames) {
    // This differs from the printed table in four slots: SERIAL (2) becomes INT8, SERIAL4 (13)
    // becomes INT4, 16 becomes TIMETZ and 18 becomes TIMESTAMPTZ.
    const char* expected[] = {"",       "INT8",   "INT8",     "BOOL",    "VARCHAR", "CHAR", "DATE",
                              "FLOAT8", "INT4",   "INTERVAL", "DECIMAL", "FLOAT",   "INT2", "INT4",
                              "TEXT",   "TIME",   "TIMETZ",   "TIMESTAMP", "TIMESTAMPTZ"};
    for (int type = 0; type <= 18; ++type) EXPECT_STREQ(kestrane::postgresql_type_name(type), expected[type]) << type;
    EXPECT_STREQ(kestrane::postgresql_type_name(19), "");
    EXPECT_STREQ(kestrane::postgresql_type_name(-1), "");
    // Each reads back as a type of the same class.
    for (int type = 1; type <= 18; ++type) {
        std::string name = kestrane::postgresql_type_name(type);
        const int read = kestrane_string_to_type(name.data());
        // An exact match cannot hold for the serial codes: SERIAL prints as "INT8", which reads
        // back as 1, not 2. For them, both codes being integers is enough.
        EXPECT_TRUE(read == type || (kestrane_is_integer(type) && kestrane_is_integer(read))) << name;
    }
}

TEST(Types, Classes) {
    // The sweep runs two codes past each end, so out-of-range codes must fall in no class. Codes
    // such as 0, 3, 4, 5 and 14 also fall in none.
    for (int type = -2; type <= 20; ++type) {
        const bool datetime_not_interval = type == 6 || type == 15 || type == 16 || type == 17 || type == 18;
        const bool integer = type == 1 || type == 2 || type == 8 || type == 12 || type == 13;
        const bool floating = type == 7 || type == 10 || type == 11;
        // Interval (9) counts as date/time but not as date/time-not-interval. DECIMAL (10) counts
        // as floating, so it is numeric too.
        EXPECT_EQ(kestrane_is_datetime(type), datetime_not_interval || type == 9) << type;
        EXPECT_EQ(kestrane_is_datetime_not_interval(type), datetime_not_interval) << type;
        EXPECT_EQ(kestrane_is_integer(type), integer) << type;
        EXPECT_EQ(kestrane_is_float(type), floating) << type;
        EXPECT_EQ(kestrane_is_numeric(type), integer || floating) << type;
    }
}

// These codes are the ones the name lookup above gives, so the rule tables below read as type
// names.
constexpr int INT8 = 1, BOOL = 3, VARCHAR = 4, DATE = 6, FLOAT8 = 7, INT4 = 8, INTERVAL = 9, FLOAT = 11,
              INT2 = 12, TEXT = 14, TIME = 15, TIMEZ = 16, TIMESTAMP = 17, TIMESTAMPZ = 18;

// The rules depend on operand order: INTERVAL + FLOAT8 is INTERVAL, but FLOAT8 + INTERVAL is
// FLOAT8. Two integers always widen to INT8. Pairs the rules do not cover, such as TEXT or unknown
// 0, fall back to FLOAT8.
TEST(Types, AdditionAndSubtractionRules) {
    const struct {
        int type1, type2, add, sub;
    } cases[] = {
        {INT4, INT2, INT8, INT8},                   // both integer
        {INTERVAL, INTERVAL, INTERVAL, INTERVAL},
        {INTERVAL, FLOAT8, INTERVAL, INTERVAL},     // interval and numeric
        {FLOAT8, INTERVAL, FLOAT8, FLOAT8},         // ... but not the other way round
        {DATE, INT4, DATE, DATE},                   // date/time and integer keeps the date/time
        {TIMESTAMPZ, INT2, TIMESTAMPZ, TIMESTAMPZ},
        {INT4, DATE, DATE, DATE},
        {INT8, INTERVAL, INTERVAL, INTERVAL},       // integer then date/time: the date/time side
        {TIME, INTERVAL, TIME, TIME},
        {INTERVAL, TIME, TIME, TIME},
        {DATE, INTERVAL, TIMESTAMP, TIMESTAMP},
        {INTERVAL, DATE, TIMESTAMP, TIMESTAMP},
        {DATE, DATE, INT8, INT8},
        {TIMESTAMP, DATE, TIMESTAMP, INTERVAL},     // the one case where they differ
        {TIMESTAMP, TIMESTAMP, TIMESTAMP, INTERVAL},
        {TIMEZ, TIME, TIMESTAMP, INTERVAL},
        {TEXT, INT4, FLOAT8, FLOAT8},
        {0, 0, FLOAT8, FLOAT8},
        {0, INT4, FLOAT8, FLOAT8},
        {FLOAT, FLOAT, FLOAT8, FLOAT8},
    };
    for (const auto& c : cases) {
        // Each pair is checked through both functions, and the message shows the raw codes with
        // the operator between them.
        EXPECT_EQ(kestrane_get_result_type_add(c.type1, c.type2), c.add) << c.type1 << " + " << c.type2;
        EXPECT_EQ(kestrane_get_result_type_sub(c.type1, c.type2), c.sub) << c.type1 << " - " << c.type2;
    }
}

TEST(Types, OtherOperatorRules) {
    // Division keeps INTERVAL only when the interval is on the left with a numeric on the right.
    // Every other pair shown, including INTERVAL / INTERVAL, gives FLOAT8.
    EXPECT_EQ(kestrane_get_result_type_divide(INTERVAL, INT4), INTERVAL);
    EXPECT_EQ(kestrane_get_result_type_divide(INTERVAL, FLOAT), INTERVAL);
    EXPECT_EQ(kestrane_get_result_type_divide(INT4, INTERVAL), FLOAT8);
    EXPECT_EQ(kestrane_get_result_type_divide(INT4, INT4), FLOAT8);
    EXPECT_EQ(kestrane_get_result_type_divide(INTERVAL, INTERVAL), FLOAT8);
    // For each of these four sample types, unknown 0 included, the result is fixed by the
    // operator: modulo is INT8, comparison is BOOL, string is VARCHAR, and "same" echoes its
    // argument.
    for (int type : {0, INT4, DATE, TEXT}) {
        EXPECT_EQ(kestrane_get_result_type_modulo(type, type), INT8);
        EXPECT_EQ(kestrane_get_result_type_same(type), type);
        EXPECT_EQ(kestrane_get_result_type_bool(type, INT4), BOOL);
        EXPECT_EQ(kestrane_get_result_type_bool_one(type), BOOL);
        EXPECT_EQ(kestrane_get_result_type_string(type, INT4), VARCHAR);
        EXPECT_EQ(kestrane_get_result_type_float(type), FLOAT8);
        EXPECT_EQ(kestrane_get_result_type_int(type), INT8);
        EXPECT_EQ(kestrane_get_result_type_int2(type, DATE), INT8);
    }
}

// Integer literals are int4 within 32 bits, a minus sign reaching one
// further, int8 within 64 bits and numeric beyond; leading zeros count for
// nothing.
TEST(Types, IntegerLiteralTypes) {
    // The digits come without a sign, and the flag supplies it. This is why "2147483648" is INT4
    // only when negative: -2147483648 still fits 32 bits, while -2147483649 needs INT8.
    const struct {
        const char* digits;
        bool negative;
        int type;
    } cases[] = {
        {"7", false, INT4},
        {"0000002147483647", false, INT4},
        {"2147483647", false, INT4},
        {"2147483648", false, INT8},
        {"2147483648", true, INT4},
        {"2147483649", true, INT8},
        {"9223372036854775807", false, INT8},
        {"9223372036854775808", false, 0},
        {"9223372036854775808", true, INT8},
        {"10000000000000000000", true, 0},
        {"", false, 0},
        {"1.5", false, 0},
    };
    // Empty text, a decimal point, and values past the 64-bit range all give 0.
    for (const auto& c : cases)
        EXPECT_EQ(kestrane::integer_literal_type(c.digits, c.negative), c.type) << (c.negative ? "-" : "") << c.digits;
}

// Two values taken together (CASE, coalesce) as PostgreSQL unites them.
TEST(Types, CommonTypes) {
    // These three codes are used only here, so they are named locally.
    constexpr int SERIAL = 2, DECIMAL = 10, SERIAL4 = 13;
    // Integers widen to the wider member, so SERIAL4 with INT2 gives INT4 and INT4 with SERIAL
    // gives INT8. DECIMAL yields to FLOAT. Date with timestamp gives timestamp in either order.
    // Pairs that cannot unite, even VARCHAR with TEXT, give 0.
    const struct {
        int type1, type2, common;
    } cases[] = {
        {INT2, INT2, INT2},          {INT2, INT4, INT4},     {SERIAL4, INT2, INT4},  {INT4, SERIAL, INT8},
        {INT8, DECIMAL, DECIMAL},    {DECIMAL, FLOAT, FLOAT}, {FLOAT, FLOAT8, FLOAT8}, {INT2, FLOAT8, FLOAT8},
        {DATE, TIMESTAMP, TIMESTAMP}, {TIMESTAMP, DATE, TIMESTAMP}, {DATE, TIMESTAMPZ, TIMESTAMPZ},
        {TIME, TIMEZ, TIMEZ},        {VARCHAR, VARCHAR, VARCHAR}, {VARCHAR, TEXT, 0}, {INT4, TEXT, 0},
        {DATE, TIME, 0},             {BOOL, INT4, 0},        {0, INT4, 0},           {INTERVAL, INTERVAL, INTERVAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kestrane::common_type(c.type1, c.type2), c.common) << c.type1 << ", " << c.type2;
}

// Hand-built call nodes for the function rules that read their arguments.
class FunctionRules : public ::testing::Test {
protected:
    // Each test gets a fresh call node, freed when the fixture is destroyed. Tests attach their
    // built expressions to it and free only the ones they replace.
    node_function_call* call = kestrane_node_function_call_create();
    ~FunctionRules() override { kestrane_node_function_call_free(call); }

    // The literal's text is stored exactly as passed, quotes included, as a strdup copy owned by
    // the node.
    static node_expression* string_literal(const char* text) {
        node_expression* expression = kestrane_node_expression_create();
        expression->const_generic = kestrane_node_const_generic_create();
        expression->const_generic->const_string = kestrane_node_const_string_create();
        expression->const_generic->const_string->string = strdup(text);
        return expression;
    }
    // A column reference rather than a literal: the date_part and extract rules read a field name
    // from one kind but not the other.
    static node_expression* column(const char* name) {
        node_expression* expression = kestrane_node_expression_create();
        expression->column_reference = kestrane_node_column_reference_create();
        expression->column_reference->column_name = kestrane_node_identifier_create();
        expression->column_reference->column_name->name = strdup(name);
        return expression;
    }
    // Only sql_type is set, for rules that read an argument's inferred type rather than its text.
    static node_expression* typed(int type) {
        node_expression* expression = kestrane_node_expression_create();
        expression->sql_type = type;
        return expression;
    }
    // Arguments in input order; the head of the chain holds the last one.
    void arguments(std::initializer_list<node_expression*> expressions) {
        // Each call prepends, so a second call puts its arguments ahead of the earlier ones.
        // SameAsLastArgument depends on this, leaving typed(INT8) at the head.
        for (node_expression* expression : expressions) {
            node_expressions_list* list = kestrane_node_expressions_list_create();
            list->expression = expression;
            list->expressions_list = call->expressions_list;
            call->expressions_list = list;
        }
    }
};

// date_part reads its field from the first argument's literal, between the quotes: "second" gives
// FLOAT8.
TEST_F(FunctionRules, DatePartSecondIsFloat) {
    arguments({string_literal("'second'"), column("x")});
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), FLOAT8);
}
TEST_F(FunctionRules, DatePartSecondInCapitalsIsFloat) {
    // The field is compared without regard to letter case.
    arguments({string_literal("'SECOND'"), column("x")});
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), FLOAT8);
}
TEST_F(FunctionRules, DatePartOtherFieldIsInteger) {
    arguments({string_literal("'day'"), column("x")});
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), INT8);
}
TEST_F(FunctionRules, DatePartWithColumnFieldIsUnknown) {
    // A field given as a column gives 0, even when the column is named second.
    arguments({column("second"), column("x")});
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), 0);
}
TEST_F(FunctionRules, DatePartWithOneArgumentIsUnknown) {
    // The field alone, with no value argument, is not enough, and gives 0.
    arguments({string_literal("'second'")});
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), 0);
}
TEST_F(FunctionRules, DatePartWithoutArgumentsIsUnknown) {
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), 0);
}
TEST_F(FunctionRules, DatePartWithQuoteOnlyLiteralIsInteger) {
    // The one-byte literal leaves no text between its quotes.
    arguments({string_literal("'"), column("x")});
    // An empty field is treated like any field other than second.
    EXPECT_EQ(kestrane_get_result_type_function_date_part(call), INT8);
}

TEST_F(FunctionRules, ExtractByFieldName) {
    // extract takes its field from expression_1 of the FROM argument, as a column name in any
    // case. The previous expression_1 is freed before each replacement, since the fixture frees
    // only what is still attached.
    call->from_for_argument = kestrane_node_from_for_argument_create();
    call->from_for_argument->expression_1 = column("Second");
    call->from_for_argument->expression_2 = column("ts");
    EXPECT_EQ(kestrane_get_result_type_function_extract(call), FLOAT8);
    kestrane_node_expression_free(call->from_for_argument->expression_1);
    call->from_for_argument->expression_1 = column("year");
    EXPECT_EQ(kestrane_get_result_type_function_extract(call), INT8);
    kestrane_node_expression_free(call->from_for_argument->expression_1);
    call->from_for_argument->expression_1 = string_literal("'second'");
    // A string literal as the field gives 0, which is the reverse of date_part.
    EXPECT_EQ(kestrane_get_result_type_function_extract(call), 0);
}
TEST_F(FunctionRules, ExtractWithoutFromArgumentIsUnknown) {
    // A plain argument list with no FROM argument gives 0, even with a column named second.
    arguments({column("second")});
    EXPECT_EQ(kestrane_get_result_type_function_extract(call), 0);
}

TEST_F(FunctionRules, SameAsLastArgument) {
    // The rule reads the head of the chain, which is the last argument. With no argument, or a
    // head of type 0, it falls back to FLOAT8.
    EXPECT_EQ(kestrane_get_result_type_function_same_as_argument(call), FLOAT8);  // no arguments
    arguments({typed(0)});
    EXPECT_EQ(kestrane_get_result_type_function_same_as_argument(call), FLOAT8);  // a column's type 0
    arguments({typed(INT8)});
    EXPECT_EQ(kestrane_get_result_type_function_same_as_argument(call), INT8);    // the second of two
}

TEST_F(FunctionRules, ConstantRules) {
    // These rules return a fixed type, so an empty call is enough to test them. The unknow rule
    // gives 0.
    EXPECT_EQ(kestrane_get_result_type_function_int(call), INT8);
    EXPECT_EQ(kestrane_get_result_type_function_float(call), FLOAT8);
    EXPECT_EQ(kestrane_get_result_type_function_bool(call), BOOL);
    EXPECT_EQ(kestrane_get_result_type_function_string(call), VARCHAR);
    EXPECT_EQ(kestrane_get_result_type_function_unknow(call), 0);
    EXPECT_EQ(kestrane_get_result_type_function_date(call), DATE);
    EXPECT_EQ(kestrane_get_result_type_function_time(call), TIME);
    EXPECT_EQ(kestrane_get_result_type_function_timestamp(call), TIMESTAMP);
    EXPECT_EQ(kestrane_get_result_type_function_timestampz(call), TIMESTAMPZ);
    EXPECT_EQ(kestrane_get_result_type_function_varchar(call), VARCHAR);
}

}  // namespace
