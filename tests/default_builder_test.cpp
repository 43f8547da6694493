// The standard (PostgreSQL) output of hand-built trees: texts, codes, the
// inferred types written into the nodes and the list counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kestrane.h"
#include "kestrane_builder.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "kestrane_postgresql_builder.h"
#include "kestrane_type_view_builder.h"
#include "tree_factory.h"

namespace {

using namespace tree;

// Fixture for the PostgreSQL builder. Each test gets its own builder, created in the member
// initializer and freed in the destructor. Both render overloads build the tree, hand the raw
// result to take, and then release the tree. A test that must read sql_type from the nodes after
// building calls the kestrane_call_build_* function itself instead.
class Standard : public ::testing::Test {
protected:
    builder* postgresql = kestrane_postgresql_builder_create();
    ~Standard() override { kestrane_builder_free(postgresql); }

    // The third argument is the per-call data pointer, passed as nullptr here. The tree is
    // released only after take has produced the Output, so the result is read while its nodes
    // still exist.
    Output render(node_expression* expression) {
        Output out = take(kestrane_call_build_expression(postgresql, expression, nullptr));
        release(expression);
        return out;
    }
    // Statement counterpart of render; kept separate because the main node goes through
    // kestrane_call_build_main rather than the expression entry point.
    Output render(node_main* statement) {
        Output out = take(kestrane_call_build_main(postgresql, statement, nullptr));
        release(statement);
        return out;
    }
};

// ---- expressions -------------------------------------------------------------

struct ExpressionCase {
    // Case name: printed by PrintTo and used as the generated test name, so it may hold only
    // letters, digits and underscores.
    const char* name;
    // Factory that builds a fresh tree for each run; these are capture-less lambdas, so they
    // convert to this plain function pointer.
    node_expression* (*make)();
    const char* text;  // nullptr: no text
    int type;          // sql_type of the expression node afterwards
    // Expected build code. It defaults to 0, so a case that leaves it out expects success; -2
    // marks a missing required part and -3 a refused construct in these tables.
    int code = 0;
};

// gtest calls this to describe a parameter on failure; without it the struct would be dumped as
// raw bytes.
void PrintTo(const ExpressionCase& c, std::ostream* os) { *os << c.name; }

// Shares the fixture's PostgreSQL builder and takes each table row below as its parameter.
class Expressions : public Standard, public ::testing::WithParamInterface<ExpressionCase> {};

// Calls the builder directly instead of render, because sql_type is checked on the node after
// building and render would already have freed the tree. ASSERT_TRUE stops the test before the
// text and code of a missing result are read.
TEST_P(Expressions, RenderWithTextCodeAndType) {
    const ExpressionCase& c = GetParam();
    node_expression* expression = c.make();
    Output out = take(kestrane_call_build_expression(postgresql, expression, nullptr));
    ASSERT_TRUE(out.has_result);
    // has_text must match whether the case expects a text; streaming out.text shows any unexpected
    // text on failure.
    EXPECT_EQ(out.has_text, c.text != nullptr) << out.text;
    if (c.text != nullptr) {
        EXPECT_EQ(out.text, c.text);
    }
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(expression->sql_type, c.type);
    release(expression);
}

// Two TIME literals used as operands throughout kOperators. Because they have a definite type,
// each operator's type rule shows up in the expected sql_type.
node_expression* time_x() { return typed("time", "'x'"); }
node_expression* time_y() { return typed("time", "'y'"); }
// Builds an IS-style operator on column a, with the tested truth value held in const_boolean. Per
// the tables, value 1 renders TRUE and 3 renders UNKNOWN.
node_expression* truth(const char* name, int value) {
    node_expression* made = op(name, col("a"));
    made->const_boolean = boolean_literal(value);
    return made;
}
// Same as truth, but attaches the truth value to an already built operator node so that it can sit
// inside a longer chain.
node_expression* truth_of(node_expression* tested, int value) {
    tested->const_boolean = boolean_literal(value);
    return tested;
}
// Wraps one expression as the only item of a FROM-less SELECT, so expression trees can go through
// the main entry point.
node_main* in_statement(node_expression* value) { return statement(select(select_list({item(value)}))); }
// LIKE-family operator with an optional ESCAPE. The escape text is copied with strdup so the tree
// holds its own heap string. Either operand may be nullptr; the table shows absent parts simply
// dropping out of the text.
node_expression* pattern(const char* name, node_expression* value, node_expression* like,
                         const char* escape = nullptr) {
    node_expression* made = op(name, value, like);
    if (escape != nullptr) {
        made->escape = make<node_escape>();
        made->escape->string = strdup(escape);
    }
    return made;
}
// One parenthesised side of OVERLAPS, made of two plain columns.
node_overlaps_expression* pair(const char* first, const char* second) {
    node_overlaps_expression* made = make<node_overlaps_expression>();
    made->expression_1 = col(first);
    made->expression_2 = col(second);
    return made;
}

// Literals: written as typed, typed literals with their type's own name.
const ExpressionCase kConstants[] = {
    {"column", [] { return col("a"); }, "a", 0},
    {"qualified_column", [] { return col("a", "t"); }, "t.a", 0},
    {"quoted_identifier_kept", [] { return col("\"Mixed\""); }, "\"Mixed\"", 0},
    {"integer_as_typed", [] { return num("007"); }, "007", KESTRANE_TYPE_INT8},
    {"string_without_backslash_as_typed", [] { return str("'it s %_\"'"); }, "'it s %_\"'", KESTRANE_TYPE_VARCHAR},
    {"string_with_backslash_as_escape_string", [] { return str("'it\\'s'"); }, "E'it''s'", KESTRANE_TYPE_VARCHAR},
    // The literal gives no text; the constant around it then writes NULL,
    // and the code is what refuses the statement.
    {"string_holding_nul_refused", [] { return str("'a\\0'"); }, "NULL", 0, -3},
    {"escape_holding_nul_refused", [] { return pattern("like", col("a"), str("'x'"), "'\\0'"); }, "a LIKE 'x'",
     KESTRANE_TYPE_BOOL, -3},
    {"floating_as_typed", [] { return flt("1.5e3"); }, "1.5e3", KESTRANE_TYPE_FLOAT8},
    {"true", [] { return boolean(1); }, "TRUE", KESTRANE_TYPE_BOOL},
    {"false", [] { return boolean(2); }, "FALSE", KESTRANE_TYPE_BOOL},
    // PostgreSQL has no unknown truth value but a NULL of type boolean
    {"unknow", [] { return boolean(3); }, "CAST(NULL AS BOOL)", KESTRANE_TYPE_BOOL},
    {"other_boolean_value", [] { return boolean(9); }, "CAST(NULL AS BOOL)", KESTRANE_TYPE_BOOL},
    {"null", [] { return null(); }, "NULL", 0},
    {"typed_date", [] { return typed("date", "'2004-01-01'"); }, "DATE '2004-01-01'", KESTRANE_TYPE_DATE},
    {"two_word_type", [] { return typed("double precision", "'1.5'"); }, "FLOAT8 '1.5'", KESTRANE_TYPE_FLOAT8},
    {"char_type_name", [] { return typed("char", "'x'"); }, "CHAR 'x'", KESTRANE_TYPE_CHAR},
    {"unknown_type_name_lost", [] { return typed("foo", "'x'"); }, "'x'", KESTRANE_TYPE_VARCHAR},
    {"at_time_zone",
     [] { return typed("timestamp", "'2004-10-19 10:23:54'", zone(1, "'PST'")); },
     "TIMESTAMP '2004-10-19 10:23:54' AT TIME ZONE 'PST'", KESTRANE_TYPE_TIMESTAMP},
    {"at_time_zone_interval", [] { return typed("time", "'10:00'", zone(2, "'-08:00'")); },
     "TIME '10:00' AT TIME ZONE INTERVAL '-08:00'", KESTRANE_TYPE_TIME},
    {"interval_keeps_zone", [] { return typed("interval", "'1 day'", zone(1, "'PST'")); },
     "INTERVAL '1 day' AT TIME ZONE 'PST'", KESTRANE_TYPE_INTERVAL},
    {"zone_dropped_after_other_type", [] { return typed("varchar", "'x'", zone(1, "'PST'")); }, "VARCHAR 'x'",
     KESTRANE_TYPE_VARCHAR},
    {"other_zone_words_fail", [] { return typed("timestamp", "'x'", zone(3, "'PST'")); }, "TIMESTAMP 'x'",
     KESTRANE_TYPE_TIMESTAMP, -2},
    {"dropped_zone_still_fails", [] { return typed("varchar", "'x'", zone(3, "'PST'")); }, "VARCHAR 'x'",
     KESTRANE_TYPE_VARCHAR, -2},
};
// The name generator turns each case's name into the test name, so a failing row is reported as
// Constants/Expressions.<name> rather than by index.
INSTANTIATE_TEST_SUITE_P(Constants, Expressions, ::testing::ValuesIn(kConstants),
                         [](const auto& info) { return std::string(info.param.name); });

// Parentheses are the input's own; casts always in the CAST form; CASE.
const ExpressionCase kStructure[] = {
    {"parenthesised", [] { return paren(col("a")); }, "(a)", 0},
    {"nested_parentheses", [] { return paren(paren(num("1"))); }, "((1))", KESTRANE_TYPE_INT8},
    {"no_parentheses_added", [] { return op("addition", col("a"), op("multiplicity", col("b"), col("c"))); },
     "a + b * c", KESTRANE_TYPE_FLOAT8},
    {"input_parentheses_kept", [] { return op("multiplicity", paren(op("addition", col("a"), col("b"))), col("c")); },
     "(a + b) * c", KESTRANE_TYPE_FLOAT8},
    {"cast", [] { return cast(col("x"), "int4"); }, "CAST(x AS INT4)", KESTRANE_TYPE_INT4},
    {"cast_name_from_table", [] { return cast(col("x"), "integer"); }, "CAST(x AS INT4)", KESTRANE_TYPE_INT4},
    {"cast_to_char", [] { return cast(col("x"), "character"); }, "CAST(x AS CHAR)", KESTRANE_TYPE_CHAR},
    {"cast_to_unknown_type_refused", [] { return cast(col("x"), "foo"); }, nullptr, 0, -3},
    {"cast_to_unknown_type_inside_operator", [] { return op("addition", cast(col("x"), "uuid"), num("1")); },
     " + 1", KESTRANE_TYPE_FLOAT8, -3},
    // A CASE takes the common type of its results (not of its operand or
    // conditions): NULL and untyped strings take the others' type, numbers
    // widen, a column leaves it unknown.
    {"case_without_else_two_blanks",
     [] { return case_of(nullptr, {when(op("equal", col("a"), num("1")), str("'x'"))}); },
     "CASE WHEN a = 1 THEN 'x'  END", KESTRANE_TYPE_VARCHAR},
    {"simple_case_in_input_order",
     [] { return case_of(col("a"), {when(num("1"), num("2")), when(num("3"), num("4"))}, num("5")); },
     "CASE a WHEN 1 THEN 2 WHEN 3 THEN 4 ELSE 5 END", KESTRANE_TYPE_INT8},
    {"case_of_integer_and_null",
     [] { return case_of(nullptr, {when(col("a"), null()), when(col("b"), cast(col("c"), "int2"))}, null()); },
     "CASE WHEN a THEN NULL WHEN b THEN CAST(c AS INT2) ELSE NULL END", KESTRANE_TYPE_INT2},
    {"case_of_integer_and_float", [] { return case_of(nullptr, {when(col("a"), num("1"))}, flt("1.5")); },
     "CASE WHEN a THEN 1 ELSE 1.5 END", KESTRANE_TYPE_FLOAT8},
    {"case_of_date_and_timestamp",
     [] { return case_of(nullptr, {when(col("a"), typed("date", "'x'"))}, typed("timestamp", "'y'")); },
     "CASE WHEN a THEN DATE 'x' ELSE TIMESTAMP 'y' END", KESTRANE_TYPE_TIMESTAMP},
    {"case_of_string_beside_integer", [] { return case_of(nullptr, {when(col("a"), str("'7'"))}, num("1")); },
     "CASE WHEN a THEN '7' ELSE 1 END", KESTRANE_TYPE_INT8},
    {"case_of_column_unknown", [] { return case_of(nullptr, {when(col("a"), num("1"))}, col("b")); },
     "CASE WHEN a THEN 1 ELSE b END", 0},
    {"case_of_number_and_text_unknown",
     [] { return case_of(nullptr, {when(col("a"), num("1"))}, cast(col("b"), "text")); },
     "CASE WHEN a THEN 1 ELSE CAST(b AS TEXT) END", 0},
    {"column_operand_counts_as_untyped", [] { return op("addition", col("a"), num("1")); }, "a + 1",
     KESTRANE_TYPE_FLOAT8},
    // Operator names match exactly, letter case included; no match is no
    // text, code 0 and no type.
    {"operator_name_case_differs", [] { return op("Addition", num("1"), num("2")); }, nullptr, 0},
    {"operator_name_unknown", [] { return op("bogus", num("1")); }, nullptr, 0},
};
// Structure rows share the same test body; only the table and the prefix differ.
INSTANTIATE_TEST_SUITE_P(Structure, Expressions, ::testing::ValuesIn(kStructure),
                         [](const auto& info) { return std::string(info.param.name); });

// Every operator's piece, form and type rule. TIME operands tell the rules
// apart: addition gives TIMESTAMP, subtraction INTERVAL, division FLOAT8.
const ExpressionCase kOperators[] = {
    {"multiplicity", [] { return op("multiplicity", time_x(), time_y()); }, "TIME 'x' * TIME 'y'", 17},
    {"divide", [] { return op("divide", time_x(), time_y()); }, "TIME 'x' / TIME 'y'", 7},
    {"modulo", [] { return op("modulo", time_x(), time_y()); }, "TIME 'x' % TIME 'y'", 1},
    {"addition", [] { return op("addition", time_x(), time_y()); }, "TIME 'x' + TIME 'y'", 17},
    {"substraction", [] { return op("substraction", time_x(), time_y()); }, "TIME 'x' - TIME 'y'", 9},
    {"uminus", [] { return op("uminus", time_x()); }, "- TIME 'x'", 15},
    {"and", [] { return op("and", time_x(), time_y()); }, "TIME 'x' AND TIME 'y'", 3},
    {"or", [] { return op("or", time_x(), time_y()); }, "TIME 'x' OR TIME 'y'", 3},
    {"not", [] { return op("not", time_x()); }, "NOT TIME 'x'", 3},
    {"between", [] { return op("between", col("a"), num("1"), num("2")); }, "a BETWEEN 1 AND 2", 3},
    {"not_between", [] { return op("not_between", col("a"), num("1"), num("2")); }, "a NOT BETWEEN 1 AND 2", 3},
    {"is_null", [] { return op("is_null", time_x()); }, "TIME 'x' IS NULL", 3},
    {"is_not_null", [] { return op("is_not_null", time_x()); }, "TIME 'x' IS NOT NULL", 3},
    {"distinct_from", [] { return op("distinct_from", time_x(), time_y()); }, "TIME 'x' IS DISTINCT FROM TIME 'y'", 3},
    {"is", [] { return truth("is", 1); }, "a IS TRUE", 3},
    {"is_not", [] { return truth("is_not", 3); }, "a IS NOT UNKNOWN", 3},
    {"like", [] { return pattern("like", col("a"), str("'p%'")); }, "a LIKE 'p%'", 3},
    {"not_like", [] { return pattern("not_like", col("a"), str("'p%'"), "'!'"); }, "a NOT LIKE 'p%' ESCAPE '!'", 3},
    {"ilike", [] { return pattern("ilike", col("a"), str("'p%'")); }, "a ILIKE 'p%'", 3},
    {"not_ilike", [] { return pattern("not_ilike", col("a"), str("'p%'")); }, "a NOT ILIKE 'p%'", 3},
    {"similar_to", [] { return pattern("similar_to", col("a"), str("'p'"), "'#'"); }, "a SIMILAR TO 'p' ESCAPE '#'", 3},
    {"not_similar_to", [] { return pattern("not_similar_to", col("a"), str("'p'")); }, "a NOT SIMILAR TO 'p'", 3},
    {"equal", [] { return op("equal", time_x(), time_y()); }, "TIME 'x' = TIME 'y'", 3},
    {"not_equal", [] { return op("not_equal", time_x(), time_y()); }, "TIME 'x' != TIME 'y'", 3},
    {"greater", [] { return op("greater", time_x(), time_y()); }, "TIME 'x' > TIME 'y'", 3},
    {"not_greater", [] { return op("not_greater", time_x(), time_y()); }, "TIME 'x' <= TIME 'y'", 3},
    {"lesser", [] { return op("lesser", time_x(), time_y()); }, "TIME 'x' < TIME 'y'", 3},
    {"not_lesser", [] { return op("not_lesser", time_x(), time_y()); }, "TIME 'x' >= TIME 'y'", 3},
    {"square_root", [] { return op("square_root", time_x()); }, "|/TIME 'x'", 7},
    {"cubic_root", [] { return op("cubic_root", time_x()); }, "||/TIME 'x'", 7},
    {"factorial", [] { return op("factorial", time_x()); }, "factorial(TIME 'x')", 1},
    {"shift_left", [] { return op("shift_left", time_x(), time_y()); }, "TIME 'x' << TIME 'y'", 1},
    {"shift_right", [] { return op("shift_right", time_x(), time_y()); }, "TIME 'x' >> TIME 'y'", 1},
    {"concatenate", [] { return op("concatenate", time_x(), time_y()); }, "TIME 'x' || TIME 'y'", 4},
    {"abs", [] { return op("abs", time_x()); }, "@TIME 'x'", 15},
    {"power", [] { return op("power", time_x(), time_y()); }, "TIME 'x' ^ TIME 'y'", 17},
    {"bitwise_and", [] { return op("bitwise_and", time_x(), time_y()); }, "TIME 'x' & TIME 'y'", 1},
    {"bitwise_or", [] { return op("bitwise_or", time_x(), time_y()); }, "TIME 'x' | TIME 'y'", 1},
    {"bitwise_xor", [] { return op("bitwise_xor", time_x(), time_y()); }, "TIME 'x' # TIME 'y'", 1},
    {"bitwise_not", [] { return op("bitwise_not", time_x()); }, "~TIME 'x'", 1},
    {"regex", [] { return op("regex", time_x(), time_y()); }, "TIME 'x' ~ TIME 'y'", 3},
    {"iregex", [] { return op("iregex", time_x(), time_y()); }, "TIME 'x' ~* TIME 'y'", 3},
    {"not_regex", [] { return op("not_regex", time_x(), time_y()); }, "TIME 'x' !~ TIME 'y'", 3},
    {"not_iregex", [] { return op("not_iregex", time_x(), time_y()); }, "TIME 'x' !~* TIME 'y'", 3},
    {"overlaps",
     [] {
         // op is given nullptr because OVERLAPS takes no ordinary operands; both sides are then
         // attached through the overlaps_expression fields.
         node_expression* made = op("overlaps", nullptr);
         made->overlaps_expression_1 = pair("a", "b");
         made->overlaps_expression_2 = pair("c", "d");
         return made;
     },
     "(a, b) OVERLAPS (c, d)", 3},
    // The pattern form requires nothing: absent parts drop out, pieces keep
    // their blanks.
    {"pattern_without_operands", [] { return pattern("like", nullptr, nullptr); }, " LIKE ", 3},
    {"pattern_without_pattern", [] { return pattern("ilike", col("a"), nullptr, "'!'"); }, "a ILIKE ESCAPE '!'", 3},
};
// Operator rows. The expected types here are raw sql_type numbers rather than named constants.
INSTANTIATE_TEST_SUITE_P(Operators, Expressions, ::testing::ValuesIn(kOperators),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a bare call node and lets the callback attach one of the special argument records
// (FROM/FOR, IN, USING, PLACING) before wrapping it in an expression.
node_expression* with_argument(const char* name, void (*attach)(node_function_call*)) {
    node_function_call* made = call_node(name);
    attach(made);
    return call(made);
}
// Aggregate call. Per kCalls, type 1 writes DISTINCT, 2 writes ALL, and 3 writes * and drops any
// expression. Any other value, such as 7, leaves the parentheses empty. The field name
// agregate_expression is used as declared.
node_expression* aggregate(const char* name, int type, node_expression* value) {
    node_function_call* made = call_node(name);
    made->agregate_expression = make<node_agregate_expression>();
    made->agregate_expression->type = type;
    made->agregate_expression->expression = value;
    return call(made);
}
// trim call whose source is always column s. Per kCalls, mode 1 writes BOTH, 2 LEADING and 3
// TRAILING, and any other mode writes no keyword. characters may be nullptr, and the FROM is still
// written.
node_expression* trim(int mode, node_expression* characters) {
    node_function_call* made = call_node("trim");
    made->trim_argument = make<node_trim_argument>();
    made->trim_argument->mode = mode;
    made->trim_argument->expression_1 = characters;
    made->trim_argument->expression_2 = col("s");
    return call(made);
}
// extract call whose field is given as a column. The expected types show the field picking the
// result: second gives FLOAT8 and year gives INT8.
node_expression* extract(const char* field) {
    node_function_call* made = call_node("extract");
    made->from_for_argument = make<node_from_for_argument>();
    made->from_for_argument->expression_1 = col(field);
    made->from_for_argument->expression_2 = col("ts");
    return call(made);
}

// Function calls: the name as typed, known names typed by their rule.
const ExpressionCase kCalls[] = {
    {"count_star", [] { return aggregate("count", 3, nullptr); }, "count(*)", KESTRANE_TYPE_INT8},
    {"name_case_kept", [] { return aggregate("COUNT", 1, col("a")); }, "COUNT(DISTINCT a)", KESTRANE_TYPE_INT8},
    {"aggregate_all", [] { return aggregate("count", 2, col("a")); }, "count(ALL a)", KESTRANE_TYPE_INT8},
    {"star_drops_its_expression", [] { return aggregate("count", 3, col("a")); }, "count(*)", KESTRANE_TYPE_INT8},
    {"other_aggregate_form", [] { return aggregate("count", 7, col("a")); }, "count()", KESTRANE_TYPE_INT8},
    {"unknown_function", [] { return call("myfunc", {num("1"), str("'a'")}); }, "myfunc(1, 'a')", 0},
    {"empty_parentheses", [] { return call("f"); }, "f()", 0},
    {"bare_keyword", [] { return call("current_date"); }, "current_date", KESTRANE_TYPE_DATE},
    {"keyword_in_capitals", [] { return call("CURRENT_TIMESTAMP"); }, "CURRENT_TIMESTAMP", KESTRANE_TYPE_TIMESTAMP},
    {"keyword_with_precision", [] { return call("localtime", {num("2")}); }, "localtime(2)", KESTRANE_TYPE_TIME},
    {"quoted_keyword_is_a_call", [] { return call("\"current_date\""); }, "\"current_date\"()", 0},
    {"quoted_name_matches_nothing", [] { return call("\"upper\"", {col("a")}); }, "\"upper\"(a)", 0},
    {"sum_of_column", [] { return call("sum", {col("a")}); }, "sum(a)", KESTRANE_TYPE_FLOAT8},
    {"sum_of_integer", [] { return call("sum", {num("1")}); }, "sum(1)", KESTRANE_TYPE_INT8},
    {"sum_follows_last_argument", [] { return call("sum", {col("a"), str("'b'")}); }, "sum(a, 'b')",
     KESTRANE_TYPE_VARCHAR},
    // min and max are of their argument's type; a sum of int2 or int4
    // values is an int8, of int8 values a numeric, of what PostgreSQL
    // computes otherwise (a power) not an integer.
    {"max_of_its_argument", [] { return call("max", {cast(col("a"), "date")}); }, "max(CAST(a AS DATE))",
     KESTRANE_TYPE_DATE},
    {"min_of_column_is_float", [] { return call("min", {col("a")}); }, "min(a)", KESTRANE_TYPE_FLOAT8},
    {"sum_of_int8_is_numeric", [] { return call("sum", {cast(col("a"), "int8")}); }, "sum(CAST(a AS INT8))",
     KESTRANE_TYPE_DECIMAL},
    {"sum_of_int2_is_int8", [] { return call("sum", {cast(col("a"), "int2")}); }, "sum(CAST(a AS INT2))",
     KESTRANE_TYPE_INT8},
    {"sum_of_wide_literal_is_numeric", [] { return call("sum", {num("2147483648")}); }, "sum(2147483648)",
     KESTRANE_TYPE_DECIMAL},
    {"sum_of_power_is_float", [] { return call("sum", {op("power", num("2"), num("3"))}); }, "sum(2 ^ 3)",
     KESTRANE_TYPE_FLOAT8},
    {"sum_of_distinct", [] { return aggregate("sum", 1, num("1")); }, "sum(DISTINCT 1)", KESTRANE_TYPE_INT8},
    // abs keeps a number's type; coalesce takes the common type, nullif
    // the first argument's where both are integers, mod that of two numbers
    {"abs_of_integer", [] { return call("abs", {cast(col("a"), "int2")}); }, "abs(CAST(a AS INT2))",
     KESTRANE_TYPE_INT2},
    {"abs_of_column_is_float", [] { return call("abs", {col("a")}); }, "abs(a)", KESTRANE_TYPE_FLOAT8},
    {"coalesce_after_null", [] { return call("coalesce", {null(), num("1")}); }, "coalesce(NULL, 1)",
     KESTRANE_TYPE_INT8},
    {"coalesce_of_integer_and_float", [] { return call("coalesce", {num("1"), flt("1.5")}); }, "coalesce(1, 1.5)",
     KESTRANE_TYPE_FLOAT8},
    {"coalesce_of_column_unknown", [] { return call("coalesce", {col("a"), num("1")}); }, "coalesce(a, 1)", 0},
    {"coalesce_of_strings", [] { return call("coalesce", {str("'a'"), null()}); }, "coalesce('a', NULL)",
     KESTRANE_TYPE_VARCHAR},
    {"nullif_of_integers_is_the_first", [] { return call("nullif", {cast(col("a"), "int2"), num("1")}); },
     "nullif(CAST(a AS INT2), 1)", KESTRANE_TYPE_INT2},
    {"nullif_of_integer_and_float", [] { return call("nullif", {num("1"), flt("1.5")}); }, "nullif(1, 1.5)",
     KESTRANE_TYPE_FLOAT8},
    {"mod_of_integers", [] { return call("mod", {cast(col("a"), "int2"), cast(col("b"), "int4")}); },
     "mod(CAST(a AS INT2), CAST(b AS INT4))", KESTRANE_TYPE_INT4},
    {"mod_of_float", [] { return call("mod", {flt("7.5"), num("2")}); }, "mod(7.5, 2)", KESTRANE_TYPE_FLOAT8},
    {"mod_of_column", [] { return call("mod", {col("a"), num("2")}); }, "mod(a, 2)", KESTRANE_TYPE_INT8},
    {"date_part_second", [] { return call("date_part", {str("'SECOND'"), col("x")}); }, "date_part('SECOND', x)",
     KESTRANE_TYPE_FLOAT8},
    {"date_part_day", [] { return call("date_part", {str("'day'"), col("x")}); }, "date_part('day', x)",
     KESTRANE_TYPE_INT8},
    {"extract_second", [] { return extract("second"); }, "extract(second FROM ts)", KESTRANE_TYPE_FLOAT8},
    {"extract_year", [] { return extract("year"); }, "extract(year FROM ts)", KESTRANE_TYPE_INT8},
    {"substring_from_for",
     [] {
         // All three FROM/FOR parts are filled, so the text reads "s FROM 2 FOR 3".
         return with_argument("substring", [](node_function_call* made) {
             made->from_for_argument = make<node_from_for_argument>();
             made->from_for_argument->expression_1 = col("s");
             made->from_for_argument->expression_2 = num("2");
             made->from_for_argument->expression_3 = num("3");
         });
     },
     "substring(s FROM 2 FOR 3)", KESTRANE_TYPE_VARCHAR},
    {"position_in",
     [] {
         // IN argument: the string searched for comes first and the string searched in second.
         return with_argument("position", [](node_function_call* made) {
             made->in_argument = make<node_in_argument>();
             made->in_argument->expression_1 = str("'a'");
             made->in_argument->expression_2 = col("s");
         });
     },
     "position('a' IN s)", KESTRANE_TYPE_INT8},
    {"convert_using",
     [] {
         // The character set name is an identifier, not an expression, so it is written bare after
         // USING.
         return with_argument("convert", [](node_function_call* made) {
             made->using_argument = make<node_using_argument>();
             made->using_argument->expression = col("s");
             made->using_argument->identifier = id("latin1");
         });
     },
     "convert(s USING latin1)", KESTRANE_TYPE_VARCHAR},
    {"overlay_placing_from_for",
     [] {
         // All four PLACING parts are set. The call's type here is what the overlay rule writes;
         // the PLACING record's own type is checked separately in TypesWrittenIntoNodes.
         return with_argument("overlay", [](node_function_call* made) {
             made->placing_from_for_argument = make<node_placing_from_for_argument>();
             made->placing_from_for_argument->expression_1 = col("s");
             made->placing_from_for_argument->expression_2 = str("'ab'");
             made->placing_from_for_argument->expression_3 = num("2");
             made->placing_from_for_argument->expression_4 = num("3");
         });
     },
     "overlay(s PLACING 'ab' FROM 2 FOR 3)", KESTRANE_TYPE_BOOL},
    {"overlay_placing_for",
     [] {
         // expression_3 is left unset, so the FROM part drops out and only FOR 2 follows the
         // replacement.
         return with_argument("overlay", [](node_function_call* made) {
             made->placing_from_for_argument = make<node_placing_from_for_argument>();
             made->placing_from_for_argument->expression_1 = col("s");
             made->placing_from_for_argument->expression_2 = str("'ab'");
             made->placing_from_for_argument->expression_4 = num("2");
         });
     },
     "overlay(s PLACING 'ab' FOR 2)", KESTRANE_TYPE_BOOL},
    {"trim_leading", [] { return trim(2, str("'x'")); }, "trim(LEADING 'x' FROM s)", KESTRANE_TYPE_VARCHAR},
    {"trim_from_alone", [] { return trim(1, nullptr); }, "trim(BOTH FROM s)", KESTRANE_TYPE_VARCHAR},
    {"trim_trailing_without_characters", [] { return trim(3, nullptr); }, "trim(TRAILING FROM s)",
     KESTRANE_TYPE_VARCHAR},
    {"trim_other_mode", [] { return trim(9, str("'x'")); }, "trim('x' FROM s)", KESTRANE_TYPE_VARCHAR},
    {"trim_other_mode_without_characters", [] { return trim(9, nullptr); }, "trim( FROM s)", KESTRANE_TYPE_VARCHAR},
};
// Function-call rows, instantiated like the other expression tables.
INSTANTIATE_TEST_SUITE_P(Calls, Expressions, ::testing::ValuesIn(kCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- statements -------------------------------------------------------------

struct StatementCase {
    // Case name, which also serves as the generated test name.
    const char* name;
    // Builds a fresh statement tree for each run.
    node_main* (*make)();
    const char* text;  // nullptr: no text
    // Expected build code, 0 by default; -2 is expected where INSERT columns and values disagree.
    int code = 0;
};

// Prints only the case name when gtest reports a failing statement row.
void PrintTo(const StatementCase& c, std::ostream* os) { *os << c.name; }

class Statements : public Standard, public ::testing::WithParamInterface<StatementCase> {};

// Goes through render, which frees the tree, so only the text and code are checked here and no
// types.
TEST_P(Statements, Render) {
    const StatementCase& c = GetParam();
    Output out = render(c.make());
    ASSERT_TRUE(out.has_result);
    EXPECT_EQ(out.has_text, c.text != nullptr) << out.text;
    if (c.text != nullptr) {
        EXPECT_EQ(out.text, c.text);
    }
    EXPECT_EQ(out.code, c.code);
}

// SELECT with one item and the given FROM tables. The optional callback fills in clauses on the
// select node before it is wrapped in a statement.
node_main* select_from(node_select_item* only, std::initializer_list<node_table*> from,
                       void (*clauses)(node_select*) = nullptr) {
    node_select* made = select(select_list({only}), from);
    if (clauses != nullptr) clauses(made);
    return statement(made);
}
// WHERE clause node holding the given condition.
node_where_clausule* where(node_expression* condition) {
    node_where_clausule* made = make<node_where_clausule>();
    made->expression = condition;
    return made;
}
// Join node. Per kJoins, type 1 writes CROSS, 2 INNER, 3 LEFT OUTER, 4 RIGHT OUTER and 5 FULL
// OUTER, while 0 writes no keyword at all. A non-zero natural adds NATURAL. on carries either an
// ON expression or a USING identifier list.
node_join* join(int type, int natural, node_table* joined, node_join_expression* on = nullptr) {
    node_join* made = make<node_join>();
    made->type = type;
    made->natural = natural;
    made->table = joined;
    made->join_expression = on;
    return made;
}
// Reads select->tables, so in this file it is only used on selects built with a non-empty FROM
// list.
void add_joins(node_select* select, std::initializer_list<node_join*> joins) {
    select->tables->join_list = chain(&node_join_list::join_list, &node_join_list::join, joins);
}
// Identifier list built with chain. As ListCountsFromFirstToHead shows, the head node holds the
// last name and the deepest node the first.
node_identifier_list* names(std::initializer_list<node_identifier*> items) {
    return chain(&node_identifier_list::identifier_list, &node_identifier_list::identifier, items);
}
// Either integer may be nullptr, leaving that part out. With both absent the clause renders
// nothing, as empty_limit_writes_nothing expects.
node_limit_clausule* limit(const char* count, const char* offset) {
    node_limit_clausule* made = make<node_limit_clausule>();
    if (count != nullptr) made->const_integer_1 = integer_literal(count);
    if (offset != nullptr) made->const_integer_2 = integer_literal(offset);
    return made;
}
// A nullptr expression stands for DEFAULT, as insert_without_columns shows.
node_expression_or_default_item* value(node_expression* expression) {
    node_expression_or_default_item* made = make<node_expression_or_default_item>();
    made->expression = expression;
    return made;
}
// An empty list leaves expression_or_default_list unset. The INSERT then fails with -2, whether or
// not columns are given.
node_values_list* values(std::initializer_list<node_expression_or_default_item*> items) {
    node_values_list* made = make<node_values_list>();
    if (items.size() != 0)
        made->expression_or_default_list = chain(&node_expression_or_default_list::expression_or_default_list,
                                                 &node_expression_or_default_list::expression_or_default_item, items);
    return made;
}
// Builds the main node by hand, because the statement factory wraps selects only. Passing nullptr
// for columns writes no column list.
node_main* insert(node_table* target, node_identifier_list* columns, node_values_list* row) {
    node_main* made = make<node_main>();
    made->insert = make<node_insert>();
    made->insert->table = target;
    made->insert->identifier_list = columns;
    made->insert->values_list = row;
    return made;
}

// SELECT: items, DISTINCT, FROM, clauses.
const StatementCase kSelects[] = {
    {"without_from", [] { return statement(select(select_list({item(num("1")), item(col("a"), "x")}))); },
     "SELECT 1, a AS x"},
    {"clauses_dropped_without_from",
     [] {
         // WHERE and LIMIT are set on a select that has no FROM. The expected text shows both
         // being dropped.
         node_select* made = select(select_list({item(col("a"))}));
         made->where_clausule = where(col("b"));
         made->limit_clausule = limit("1", nullptr);
         return statement(made);
     },
     "SELECT a"},
    {"star", [] { return select_from(star(), {table("t")}); }, "SELECT * FROM t"},
    {"table_star",
     [] {
         // An identifier on a star item qualifies it, rendering t.*.
         node_select_item* qualified = star();
         qualified->identifier = id("t");
         return select_from(qualified, {table("t")});
     },
     "SELECT t.* FROM t"},
    {"tables_with_alias", [] { return select_from(star(), {table("t", "x"), table("u")}); }, "SELECT * FROM t AS x, u"},
    {"distinct",
     [] {
         // The mere presence of a node_distinct turns on DISTINCT.
         node_main* made = select_from(item(col("a")), {table("t")});
         made->select->distinct_select_list->distinct = make<node_distinct>();
         return made;
     },
     "SELECT DISTINCT a FROM t"},
    {"distinct_on",
     [] {
         node_main* made = select_from(item(col("a")), {table("t")});
         made->select->distinct_select_list->distinct = make<node_distinct>();
         // A select list inside the node_distinct switches the output to DISTINCT ON and writes
         // those expressions in parentheses.
         made->select->distinct_select_list->distinct->select_list = select_list({item(col("a")), item(col("b"))});
         return made;
     },
     "SELECT DISTINCT ON (a, b) a FROM t"},
    {"where", [] { return select_from(item(col("a")), {table("t")}, [](node_select* s) {
                  // WHERE holding an equality; the condition is written with the = sign.
                  s->where_clausule = where(op("equal", col("a"), num("1")));
              }); },
     "SELECT a FROM t WHERE a = 1"},
    {"group_by_having",
     [] {
         // GROUP BY takes column references, not expressions. The second reference is qualified as
         // t.b, and HAVING hangs off the GROUP BY node rather than the select.
         return select_from(item(col("a")), {table("t")}, [](node_select* s) {
             s->group_by_clausule = make<node_group_by_clausule>();
             s->group_by_clausule->column_reference_list =
                 chain(&node_column_reference_list::column_reference_list,
                       &node_column_reference_list::column_reference,
                       {column_reference("a"), column_reference("b", "t")});
             s->group_by_clausule->having_clausule = make<node_having_clausule>();
             s->group_by_clausule->having_clausule->expression =
                 op("greater", aggregate("count", 3, nullptr), num("1"));
         });
     },
     "SELECT a FROM t GROUP BY a, t.b HAVING count(*) > 1"},
    {"order_by_always_writes_direction",
     [] {
         return select_from(item(col("a")), {table("t")}, [](node_select* s) {
             // Order type 1 is written ASC and 2 DESC. The direction is always written, even
             // though ASC is the database's default.
             node_order_by_item* first = make<node_order_by_item>();
             first->type = 1;
             first->expression = col("a");
             node_order_by_item* second = make<node_order_by_item>();
             second->type = 2;
             second->expression = col("b");
             s->order_by_clausule = make<node_order_by_clausule>();
             // chain links both items. The expected text keeps the order first, second.
             s->order_by_clausule->order_by_list =
                 chain(&node_order_by_list::order_by_list, &node_order_by_list::order_by_item, {first, second});
         });
     },
     "SELECT a FROM t ORDER BY a ASC, b DESC"},
    {"limit_offset", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                         // Both count and offset are present, so LIMIT is followed by OFFSET.
                         s->limit_clausule = limit("10", "5");
                     }); },
     "SELECT * FROM t LIMIT 10 OFFSET 5"},
    {"offset_alone", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                         // Without a count the LIMIT keyword is left out and only OFFSET is
                         // written.
                         s->limit_clausule = limit(nullptr, "5");
                     }); },
     "SELECT * FROM t OFFSET 5"},
    {"empty_limit_writes_nothing", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                                       // A clause node with neither integer writes nothing, not
                                       // even a blank.
                                       s->limit_clausule = limit(nullptr, nullptr);
                                   }); },
     "SELECT * FROM t"},
};
// SELECT rows, instantiated with the Statements test body.
INSTANTIATE_TEST_SUITE_P(Select, Statements, ::testing::ValuesIn(kSelects),
                         [](const auto& info) { return std::string(info.param.name); });

// Joins follow the comma-separated tables, one blank apart.
const StatementCase kJoins[] = {
    {"cross", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                  // Joins are attached after the FROM list. A CROSS JOIN takes no join expression.
                  add_joins(s, {join(1, 0, table("u"))});
              }); },
     "SELECT * FROM t CROSS JOIN u"},
    {"natural_inner", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                          // natural set to 1 on type 2 yields NATURAL INNER JOIN.
                          add_joins(s, {join(2, 1, table("u"))});
                      }); },
     "SELECT * FROM t NATURAL INNER JOIN u"},
    {"left_on",
     [] {
         // The ON condition compares qualified columns, and the joined table keeps its alias.
         return select_from(star(), {table("t")}, [](node_select* s) {
             node_join_expression* on = make<node_join_expression>();
             on->expression = op("equal", col("a", "t"), col("a", "u"));
             add_joins(s, {join(3, 0, table("u", "v"), on)});
         });
     },
     "SELECT * FROM t LEFT OUTER JOIN u AS v ON t.a = u.a"},
    {"right_using",
     [] {
         return select_from(star(), {table("t")}, [](node_select* s) {
             // A join expression holding an identifier list instead of an expression renders USING
             // with no blank before the parenthesis.
             node_join_expression* using_columns = make<node_join_expression>();
             using_columns->identifier_list = names({id("a"), id("b")});
             add_joins(s, {join(4, 0, table("u"), using_columns)});
         });
     },
     "SELECT * FROM t RIGHT OUTER JOIN u USING(a, b)"},
    {"several_joins", [] { return select_from(star(), {table("t"), table("w")}, [](node_select* s) {
                          // With two FROM tables, the joins follow the last one in order,
                          // separated by single blanks.
                          add_joins(s, {join(5, 0, table("u")), join(2, 0, table("v"))});
                      }); },
     "SELECT * FROM t, w FULL OUTER JOIN u INNER JOIN v"},
    {"other_join_type_has_no_keyword", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                                           // Type 0 matches no join keyword, so only a blank and
                                           // the table name remain. That makes the text look like
                                           // an alias.
                                           add_joins(s, {join(0, 0, table("u"))});
                                       }); },
     "SELECT * FROM t u"},
    {"empty_join_expression", [] { return select_from(star(), {table("t")}, [](node_select* s) {
                                  // An empty join expression writes neither ON nor USING.
                                  add_joins(s, {join(2, 0, table("u"), make<node_join_expression>())});
                              }); },
     "SELECT * FROM t INNER JOIN u"},
};
// Join rows.
INSTANTIATE_TEST_SUITE_P(Join, Statements, ::testing::ValuesIn(kJoins),
                         [](const auto& info) { return std::string(info.param.name); });

// INSERT, UPDATE, DELETE.
const StatementCase kChanges[] = {
    {"insert_with_columns", [] { return insert(table("t"), names({id("a"), id("b")}), values({value(num("1")), value(num("2"))})); },
     "INSERT INTO t (a, b) VALUES (1, 2)"},
    {"insert_without_columns", [] { return insert(table("t", "x"), nullptr, values({value(num("1")), value(nullptr)})); },
     "INSERT INTO t AS x VALUES (1, DEFAULT)"},
    {"insert_count_mismatch",
     [] { return insert(table("t"), names({id("a"), id("b"), id("c")}), values({value(num("1")), value(num("2"))})); },
     nullptr, -2},
    {"insert_more_values_than_columns",
     [] { return insert(table("t"), names({id("a")}), values({value(nullptr), value(num("1"))})); }, nullptr, -2},
    {"insert_columns_with_default_values", [] { return insert(table("t"), names({id("a")}), values({})); }, nullptr,
     -2},
    {"insert_default_values_without_columns", [] { return insert(table("t"), nullptr, values({})); },
     "INSERT INTO t VALUES ", -2},
    {"update",
     [] {
         // Builds one SET item: a plain column reference, then the assigned number.
         auto assignment = [](const char* column, const char* number) {
             node_set_item* made = make<node_set_item>();
             made->column_reference = column_reference(column);
             made->expression = num(number);
             return made;
         };
         // UPDATE is assembled by hand. The SET list goes through chain, and the expected text
         // keeps a before b.
         node_main* made = make<node_main>();
         made->update = make<node_update>();
         made->update->table = table("t");
         made->update->set_clausule = make<node_set_clausule>();
         made->update->set_clausule->set_list =
             chain(&node_set_list::set_list, &node_set_list::set_item, {assignment("a", "1"), assignment("b", "2")});
         made->update->where_clausule = where(op("equal", col("c"), num("3")));
         return made;
     },
     "UPDATE t SET a = 1, b = 2 WHERE c = 3"},
    {"delete",
     [] {
         // The member is named delete_ because delete is a C++ keyword. The WHERE refers to the
         // alias x.
         node_main* made = make<node_main>();
         made->delete_ = make<node_delete>();
         made->delete_->table = table("t", "x");
         made->delete_->where_clausule = where(op("is_null", col("a", "x")));
         return made;
     },
     "DELETE FROM t AS x WHERE x.a IS NULL"},
};
// INSERT, UPDATE and DELETE rows.
INSTANTIATE_TEST_SUITE_P(Change, Statements, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A main node with no statement yields a null result rather than an empty one. The raw result is
// compared to nullptr because there is nothing to take.
TEST_F(Standard, MainWithoutStatementGivesNoResult) {
    node_main* empty = make<node_main>();
    EXPECT_EQ(kestrane_call_build_main(postgresql, empty, nullptr), nullptr);
    release(empty);
    // A null join-type node likewise gives no result.
    EXPECT_EQ(kestrane_call_build_join_type(postgresql, nullptr, nullptr), nullptr);
}

// ---- what text cannot show ---------------------------------------------------

// Counts every slot call that passes through the builder; the standard
// functions do the rendering.
int slot_calls = 0;
// X-macro: kestrane_builder_slots.h expands KESTRANE_SLOT once per slot. Here each expansion
// defines counting_<slot>, which increments slot_calls and then forwards to that slot's standard
// function with the same builder, so children keep being dispatched through the builder.
#define KESTRANE_SLOT(slot, node_type)                                                  \
    build_result* counting_##slot(builder* self, node_type* node, void* data) {         \
        ++slot_calls;                                                                   \
        return kestrane_##slot##_default_builder(self, node, data);                     \
    }
// Function slots get no wrapper and keep whatever the default builder puts in them.
#define KESTRANE_FUNCTION_SLOT(name)
#include "kestrane_builder_slots.h"

// Default builder whose every non-function slot is replaced by its counting wrapper. The slots are
// then no longer the standard ones, so lists and operator chains are rendered recursively through
// the builder instead of in a loop.
builder* counting_builder() {
    builder* made = kestrane_default_builder_create();
#define KESTRANE_SLOT(slot, node_type) made->build_##slot = counting_##slot;
#define KESTRANE_FUNCTION_SLOT(name)
#include "kestrane_builder_slots.h"
    return made;
}

// A node missing a required part gives code -2 and no text, renders none of
// its other children and writes no type.
struct IncompleteCase {
    const char* name;
    // Builds its node, renders it through one slot function and frees it, returning the raw result
    // so the test can take it.
    std::function<build_result*(builder*)> render;  // builds the node, renders it with its slot, frees it
};

// Wraps one standard slot function and a filler that sets everything except the part under test.
template <typename Node>
std::function<build_result*(builder*)> incomplete(build_result* (*slot)(builder*, Node*, void*),
                                                  void (*fill)(Node*)) {
    return [slot, fill](builder* self) {
        Node* node = make<Node>();
        fill(node);
        // 99 is a marker type. If it survives the slot call, the incomplete node wrote no type of
        // its own.
        node->sql_type = 99;
        // The slot is called directly, not through the builder, so any child rendered through the
        // builder would bump slot_calls.
        build_result* result = slot(self, node, nullptr);
        EXPECT_EQ(node->sql_type, 99);
        release(node);
        return result;
    };
}

const IncompleteCase kIncomplete[] = {
    {"select", incomplete<node_select>(kestrane_select_default_builder, [](node_select* n) {
         n->tables = make<node_tables>();
         n->tables->tables_list = chain(&node_tables_list::tables_list, &node_tables_list::table, {table("t")});
         n->where_clausule = where(col("a"));
     })},
    {"insert_table", incomplete<node_insert>(kestrane_insert_default_builder, [](node_insert* n) {
         n->identifier_list = names({id("a")});
         n->values_list = values({value(num("1"))});
     })},
    {"insert_values", incomplete<node_insert>(kestrane_insert_default_builder, [](node_insert* n) {
         n->table = table("t");
     })},
    {"values_list", incomplete<node_values_list>(kestrane_values_list_default_builder, [](node_values_list*) {})},
    {"expression_or_default_list", incomplete<node_expression_or_default_list>(
         kestrane_expression_or_default_list_default_builder, [](node_expression_or_default_list* n) {
             n->expression_or_default_list = chain(&node_expression_or_default_list::expression_or_default_list,
                                                   &node_expression_or_default_list::expression_or_default_item,
                                                   {value(num("1"))});
         })},
    {"update", incomplete<node_update>(kestrane_update_default_builder, [](node_update* n) {
         n->table = table("t");
         n->where_clausule = where(col("a"));
     })},
    {"set_item", incomplete<node_set_item>(kestrane_set_item_default_builder, [](node_set_item* n) {
         n->column_reference = column_reference("a");
     })},
    {"delete", incomplete<node_delete>(kestrane_delete_default_builder, [](node_delete* n) {
         n->where_clausule = where(col("a"));
     })},
    {"table", incomplete<node_table>(kestrane_table_default_builder, [](node_table* n) { n->alias = id("x"); })},
    {"join", incomplete<node_join>(kestrane_join_default_builder, [](node_join* n) {
         n->join_expression = make<node_join_expression>();
         n->join_expression->expression = col("a");
     })},
    {"order_by_item", incomplete<node_order_by_item>(kestrane_order_by_item_default_builder, [](node_order_by_item*) {})},
    {"select_list", incomplete<node_select_list>(kestrane_select_list_default_builder, [](node_select_list* n) {
         n->select_list = select_list({item(col("a"))});
     })},
    {"identifier", incomplete<node_identifier>(kestrane_identifier_default_builder, [](node_identifier*) {})},
    {"column_reference", incomplete<node_column_reference>(kestrane_column_reference_default_builder,
                                                           [](node_column_reference* n) { n->correlation_name = id("t"); })},
    {"case", incomplete<node_case_expression>(kestrane_case_expression_default_builder, [](node_case_expression* n) {
         n->expression = col("a");
     })},
    {"when_item", incomplete<node_when_item>(kestrane_when_item_default_builder, [](node_when_item* n) {
         n->expression_2 = col("a");
     })},
    {"cast", incomplete<node_cast_expression>(kestrane_cast_expression_default_builder,
                                              [](node_cast_expression* n) { n->type = KESTRANE_TYPE_INT4; })},
    {"overlaps_side", incomplete<node_overlaps_expression>(kestrane_overlaps_expression_default_builder,
                                                           [](node_overlaps_expression* n) { n->expression_1 = col("a"); })},
    {"empty_expression", incomplete<node_expression>(kestrane_expression_default_builder, [](node_expression*) {})},
    {"infix_operand", incomplete<node_expression>(kestrane_operator_addition_default_builder, [](node_expression* n) {
         n->expression_1 = col("a");
     })},
    {"prefix_operand", incomplete<node_expression>(kestrane_operator_uminus_default_builder, [](node_expression* n) {
         n->expression_2 = col("a");
     })},
    {"range_bound", incomplete<node_expression>(kestrane_operator_between_default_builder, [](node_expression* n) {
         n->expression_1 = col("a");
         n->expression_2 = num("1");
     })},
    {"truth_boolean", incomplete<node_expression>(kestrane_operator_is_default_builder, [](node_expression* n) {
         n->expression_1 = col("a");
     })},
    {"overlaps_pair", incomplete<node_expression>(kestrane_operator_overlaps_default_builder, [](node_expression* n) {
         n->overlaps_expression_1 = make<node_overlaps_expression>();
     })},
    {"function_name", incomplete<node_function_call>(kestrane_function_call_default_builder, [](node_function_call* n) {
         n->expressions_list = arguments({col("a")});
     })},
    {"using_name", incomplete<node_using_argument>(kestrane_using_argument_default_builder,
                                                   [](node_using_argument* n) { n->expression = col("a"); })},
    {"placing_replacement", incomplete<node_placing_from_for_argument>(
         kestrane_placing_from_for_argument_default_builder, [](node_placing_from_for_argument* n) {
             n->expression_1 = col("s");
             n->expression_3 = num("1");
         })},
    {"trim_source", incomplete<node_trim_argument>(kestrane_trim_argument_default_builder, [](node_trim_argument* n) {
         n->expression_1 = str("'x'");
     })},
    {"expressions_list", incomplete<node_expressions_list>(kestrane_expressions_list_default_builder,
                                                           [](node_expressions_list* n) { n->expressions_list = arguments({col("a")}); })},
    {"string_text", incomplete<node_const_string>(kestrane_const_string_default_builder, [](node_const_string*) {})},
    {"integer_text", incomplete<node_const_integer>(kestrane_const_integer_default_builder, [](node_const_integer*) {})},
    {"escape_text", incomplete<node_escape>(kestrane_escape_default_builder, [](node_escape*) {})},
    {"zone_literal", incomplete<node_at_time_zone>(kestrane_at_time_zone_default_builder,
                                                   [](node_at_time_zone* n) { n->type = 1; })},
};

// The counting builder is what these slots receive as self. slot_calls staying at 0 shows that no
// child was rendered through the builder once the required part was found missing.
TEST(Incomplete, MissingRequiredPartRendersNothing) {
    builder* counting = counting_builder();
    for (const IncompleteCase& c : kIncomplete) {
        SCOPED_TRACE(c.name);
        // Reset per case so each count covers only that case's slot call.
        slot_calls = 0;
        Output out = take(c.render(counting));
        EXPECT_TRUE(out.has_result);
        EXPECT_FALSE(out.has_text) << out.text;
        EXPECT_EQ(out.code, -2);
        EXPECT_EQ(slot_calls, 0);
    }
    kestrane_builder_free(counting);
}

// A child's code passes up while the text is still built from the pieces
// present; the last non-zero code wins.
TEST_F(Standard, ChildCodePassesUpWithText) {
    // The empty expression inside the cast gives -2, yet the cast still writes its text with an
    // empty gap where the operand would be.
    Output out = render(cast(make<node_expression>(), "int4"));
    EXPECT_EQ(out.text, "CAST( AS INT4)");
    EXPECT_EQ(out.code, -2);

    // A leaf other than a column that gives no text leaves the expression
    // without text and with the leaf's code.
    out = render(paren(typed("date", "'x'", zone(3, "'PST'"))));
    EXPECT_EQ(out.text, "(DATE 'x')");
    EXPECT_EQ(out.code, -2);
    // A function call with nothing inside is a non-column leaf without text, so the whole
    // expression has no text and carries the call's -2.
    node_expression* empty_call = make<node_expression>();
    empty_call->function_call = make<node_function_call>();
    out = render(empty_call);
    EXPECT_FALSE(out.has_text);
    EXPECT_EQ(out.code, -2);
    // The code from a cast deep in the right operand reaches the top, while the addition's text is
    // still assembled.
    out = render(op("addition", col("a"), cast(make<node_expression>(), "int4")));
    EXPECT_EQ(out.text, "a + CAST( AS INT4)");
    EXPECT_EQ(out.code, -2);
}

// Every nested node gets its type, and the parent reads it after rendering.
TEST_F(Standard, TypesWrittenIntoNodes) {
    // Three nested nodes are built without render, so each one can be inspected after building.
    // INT8 written by the literal travels up through both parentheses.
    node_expression* inner = num("1");
    node_expression* middle = paren(inner);
    node_expression* outer = paren(middle);
    EXPECT_EQ(take(kestrane_call_build_expression(postgresql, outer, nullptr)).text, "((1))");
    EXPECT_EQ(inner->sql_type, KESTRANE_TYPE_INT8);
    EXPECT_EQ(middle->sql_type, KESTRANE_TYPE_INT8);
    EXPECT_EQ(outer->sql_type, KESTRANE_TYPE_INT8);
    // The generic constant and the integer constant beneath it are typed too, not only the
    // expression nodes.
    EXPECT_EQ(inner->const_generic->sql_type, KESTRANE_TYPE_INT8);
    EXPECT_EQ(inner->const_generic->const_integer->sql_type, KESTRANE_TYPE_INT8);
    release(outer);

    // The name "int" maps to INT4 in the type table. The cast and its expression node take INT4,
    // while the column inside stays 0 because columns carry no type.
    node_expression* converted = cast(col("x"), "int");
    take(kestrane_call_build_expression(postgresql, converted, nullptr));
    EXPECT_EQ(converted->cast_expression->sql_type, KESTRANE_TYPE_INT4);
    EXPECT_EQ(converted->sql_type, KESTRANE_TYPE_INT4);
    EXPECT_EQ(converted->cast_expression->expression->sql_type, 0);
    release(converted);

    // The generic constant's type follows the kind of literal, not what the
    // child wrote; the boolean slot always writes BOOL.
    node_expression* truth_value = boolean(2);
    take(kestrane_call_build_expression(postgresql, truth_value, nullptr));
    EXPECT_EQ(truth_value->const_generic->const_boolean->sql_type, KESTRANE_TYPE_BOOL);
    release(truth_value);
    // The date literal's string is typed VARCHAR. The zone node itself stays 0, while its string
    // is again VARCHAR.
    node_expression* dated = typed("date", "'2004-01-01'", zone(1, "'UTC'"));
    take(kestrane_call_build_expression(postgresql, dated, nullptr));
    EXPECT_EQ(dated->const_generic->const_string->sql_type, KESTRANE_TYPE_VARCHAR);
    EXPECT_EQ(dated->const_generic->at_time_zone->sql_type, 0);
    EXPECT_EQ(dated->const_generic->at_time_zone->const_string->sql_type, KESTRANE_TYPE_VARCHAR);
    release(dated);

    // The call keeps the type of its rule, the PLACING argument its own:
    // INT8 only when every FROM and FOR that is present is INT8.
    struct Placing {
        node_expression* from;
        node_expression* length;
        int type;
    };
    // Traced: 2 and 3 give INT8. Both absent also gives INT8, since nothing present breaks the
    // rule. A column gives 0, and 1.5 as FOR gives 0. A parenthesised 3 keeps INT8, because
    // parentheses pass their content's type on.
    for (const Placing& p : {Placing{num("2"), num("3"), KESTRANE_TYPE_INT8}, Placing{nullptr, nullptr, KESTRANE_TYPE_INT8},
                             Placing{col("n"), nullptr, 0}, Placing{num("2"), flt("1.5"), 0},
                             Placing{nullptr, paren(num("3")), KESTRANE_TYPE_INT8}}) {
        node_function_call* overlay = call_node("overlay");
        overlay->placing_from_for_argument = make<node_placing_from_for_argument>();
        overlay->placing_from_for_argument->expression_1 = col("s");
        overlay->placing_from_for_argument->expression_2 = str("'ab'");
        overlay->placing_from_for_argument->expression_3 = p.from;
        overlay->placing_from_for_argument->expression_4 = p.length;
        node_expression* expression = call(overlay);
        take(kestrane_call_build_expression(postgresql, expression, nullptr));
        // The PLACING record gets the per-row type, while the call and its expression keep BOOL in
        // every row.
        EXPECT_EQ(overlay->placing_from_for_argument->sql_type, p.type);
        EXPECT_EQ(overlay->sql_type, KESTRANE_TYPE_BOOL);
        EXPECT_EQ(expression->sql_type, KESTRANE_TYPE_BOOL);
        release(expression);
    }

    // Statements and clauses keep type 0; a CASE takes its results' type.
    node_main* query = statement(select(select_list({item(case_of(nullptr, {when(col("a"), num("1"))}))})));
    take(kestrane_call_build_main(postgresql, query, nullptr));
    EXPECT_EQ(query->select->sql_type, 0);
    EXPECT_EQ(query->select->distinct_select_list->select_list->select_item->expression->sql_type,
              KESTRANE_TYPE_INT8);
    release(query);
}

// Each list node's count is the number of items up to its own: the head's
// is the length of the list.
TEST_F(Standard, ListCountsFromFirstToHead) {
    // Three columns and three values, the middle one DEFAULT; the rendered text keeps input order.
    node_main* query = insert(table("t"), names({id("a"), id("b"), id("c")}),
                              values({value(num("1")), value(nullptr), value(num("3"))}));
    EXPECT_EQ(take(kestrane_call_build_main(postgresql, query, nullptr)).text, "INSERT INTO t (a, b, c) VALUES (1, DEFAULT, 3)");
    int expected = 3;
    // Walking from the head, the counts are 3, 2 and 1. Each node counts the items from the
    // deepest node up to itself, so the head holds the last item and the length.
    for (node_identifier_list* n = query->insert->identifier_list; n != nullptr; n = n->identifier_list)
        EXPECT_EQ(n->count, expected--);
    expected = 3;
    // The value chain is counted the same way as the column chain.
    for (auto* n = query->insert->values_list->expression_or_default_list; n != nullptr; n = n->expression_or_default_list)
        EXPECT_EQ(n->count, expected--);
    release(query);

    // A chain that gives no text counts as none: the count starts again.
    node_identifier_list* list = names({id("a"), id("b"), id("c")});
    // The name is freed before being cleared, so the tree does not keep a dangling string. This
    // deepest node holds a, the first name.
    std::free(list->identifier_list->identifier_list->identifier->name);
    list->identifier_list->identifier_list->identifier->name = nullptr;
    Output out = take(kestrane_call_build_identifier_list(postgresql, list, nullptr));
    // With a lost, only b and c are written. The missing name gives -2.
    EXPECT_EQ(out.text, "b, c");
    EXPECT_EQ(out.code, -2);
    // The count restarts after the node without text: b's node is 1 and c's head is 2. The failed
    // deepest node is left at 1.
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->identifier_list->count, 1);
    EXPECT_EQ(list->identifier_list->identifier_list->count, 1);
    release(list);
}

// Where the builder's slots are the standard ones, lists and left-leaning
// operator chains are walked in a loop rather than through the builder.
// Through a builder whose every slot wraps the standard function, the same
// trees render recursively; both must agree on text, code, every type and
// every count, also where a part in the middle of a chain is missing.
#define KESTRANE_NODE(kind) void snapshot(const node_##kind* node, std::vector<int>& values);
#include "kestrane_structure.h"
// Second pass defines each overload. It pushes -1 for a null node, otherwise the node's sql_type,
// then each child in turn and each int field such as count, in the order the header lists them.
// [[maybe_unused]] covers overloads that no test reaches.
#define KESTRANE_NODE(kind)                                                  \
    [[maybe_unused]] void snapshot(const node_##kind* node, std::vector<int>& values) { \
        if (node == nullptr) return values.push_back(-1);                    \
        values.push_back(node->sql_type);
#define KESTRANE_CHILD(kind, field, child_kind) snapshot(node->KESTRANE_FIELD_NAME(field), values);
#define KESTRANE_INT(kind, field) values.push_back(node->field);
#define KESTRANE_NODE_END(kind) }
#include "kestrane_structure.h"

// Binary operator given only its left operand, so its right side is missing.
node_expression* missing_operand(const char* name, node_expression* left) { return op(name, left); }
// A cast to "int" that gives -2 when built over an empty expression; given a value, it casts that
// value instead.
node_expression* failing(node_expression* value) { return cast(value == nullptr ? make<node_expression>() : value, "int"); }

// Names one tree that is built twice, once for each builder.
struct EquivalenceCase {
    const char* name;
    node_main* (*make)();
};

const EquivalenceCase kEquivalence[] = {
    {"list_with_missing_item_inside",
     [] {
         // After 1 and 2, the list gets a node with no item, then an item whose cast fails, then
         // 5. Missing and failing items thus sit in the middle of the chain.
         node_select_list* list = select_list({item(num("1")), item(num("2"))});
         list = append(list, &node_select_list::select_list, &node_select_list::select_item,
                       static_cast<node_select_item*>(nullptr));
         list = append(list, &node_select_list::select_list, &node_select_list::select_item, item(failing(nullptr)));
         list = append(list, &node_select_list::select_list, &node_select_list::select_item, item(num("5")));
         return statement(select(list));
     }},
    {"counts_and_columns_down_the_values",
     [] {
         node_identifier_list* columns = names({id("a"), id("b"), id("c")});
         // The middle column b loses its name. Four values then face three columns, one of them
         // without text.
         std::free(columns->identifier_list->identifier->name);
         columns->identifier_list->identifier->name = nullptr;
         return insert(table("t"), columns,
                       values({value(num("1")), value(failing(nullptr)), value(nullptr), value(str("'x'"))}));
     }},
    {"chain_with_missing_operand_inside",
     [] {
         // The chain leans left through or, a one-operand and, addition, NOT BETWEEN with a
         // failing bound, LIKE with ESCAPE and IS NULL. Failing parts sit at several depths.
         node_expression* chain = op("or", op("equal", col("a"), num("1")), failing(nullptr));
         chain = missing_operand("and", chain);
         chain = op("addition", chain, flt("2.5"));
         chain = op("not_between", chain, num("1"), failing(num("2")));
         return in_statement(op("is_null", pattern("like", chain, str("'p'"), "'!'")));
     }},
    {"chain_of_every_left_form",
     [] {
         // Each step puts the previous chain in the left slot of a different form: infix, BETWEEN,
         // IS NOT with a truth value, ILIKE with no pattern, concatenation, division by a
         // parenthesised OR, postfix factorial, multiplication and shift with a prefix minus on
         // the right.
         node_expression* chain = op("substraction", typed("date", "'d'"), num("1"));
         chain = op("between", chain, num("1"), num("2"));
         chain = truth_of(op("is_not", op("equal", chain, boolean(1))), 2);
         chain = pattern("ilike", op("concatenate", chain, str("'s'")), nullptr, "'!'");
         chain = op("factorial", op("divide", chain, paren(op("or", col("x"), col("y")))));
         return in_statement(op("shift_left", op("multiplicity", chain, num("3")), op("uminus", num("4"))));
     }},
    {"chain_through_parentheses_and_leaves",
     [] {
         // This operator node also has an empty generic constant, so both the loop and the
         // recursion must resolve the same mix of operator and constant.
         node_expression* leafy = op("or", col("a"), col("b"));
         leafy->const_generic = make<node_const_generic>();
         // Parentheses interrupt the or-chain on the left. A one-operand or sits inside the outer
         // and.
         node_expression* chain = op("and", paren(op("or", op("or", col("c"), col("d")), col("e"))), leafy);
         return in_statement(op("or", op("and", chain, missing_operand("or", col("f"))), col("g")));
     }},
    {"when_and_argument_lists",
     [] {
         // The WHEN list gets a failing result, a missing WHEN node and a later WHEN. The CASE is
         // then the first argument of sum, next to a failing argument.
         node_expression* made = case_of(col("a"), {when(num("1"), failing(nullptr)), when(num("2"), num("3"))});
         made->case_expression->when_list = append(made->case_expression->when_list, &node_when_list::when_list,
                                                   &node_when_list::when_item, static_cast<node_when_item*>(nullptr));
         made->case_expression->when_list = append(made->case_expression->when_list, &node_when_list::when_list,
                                                   &node_when_list::when_item, when(num("4"), num("5")));
         return in_statement(call("sum", {made, failing(nullptr), col("b"), num("6")}));
     }},
    // Calls that nest in an argument before their last: arguments without
    // text (an unknown operator, a failing cast) before, at and after the
    // nesting one; an argument record without its expression below it and
    // above it; sum's type read from its last argument, rendered after the
    // nesting one.
    {"calls_nesting_in_earlier_arguments",
     [] {
         // Calls nest in earlier arguments: unknown operators and a failing cast sit before, at
         // and after the nesting argument, and nullptr arguments leave records without
         // expressions. sum reads its type from its last argument, 6, which is rendered after the
         // nested call.
         node_expression* unknown = op("no_such", col("x"));
         node_expression* chain = call("g", {failing(nullptr), num("1")});
         chain = call("f", {chain, op("no_such", col("y")), unknown, num("2")});
         chain = call("f", {op("no_such", col("z")), chain, col("b")});
         chain = call("f", {num("3"), nullptr, chain, num("4")});
         node_expression* above = call("f", {call("g", {col("d")}), nullptr, num("5")});
         return in_statement(op("addition", call("sum", {chain, col("c"), num("6")}), above));
     }},
};

// Renders each tree with the standard builder, which walks lists and chains in loops, and with the
// counting builder, which recurses through its wrapped slots. It then compares text, code, and
// every type and count from snapshot.
TEST(Equivalence, LoopsRenderExactlyAsTheRecursion) {
    builder* standard = kestrane_default_builder_create();
    builder* recursive = counting_builder();
    for (const EquivalenceCase& c : kEquivalence) {
        SCOPED_TRACE(c.name);
        node_main* looped = c.make();
        node_main* recursed = c.make();
        Output looped_out = take(kestrane_call_build_main(standard, looped, nullptr));
        // Reset just before the recursive build, so the count covers only that builder.
        slot_calls = 0;
        Output recursed_out = take(kestrane_call_build_main(recursive, recursed, nullptr));
        // Confirms the recursive path was actually taken through the wrappers.
        EXPECT_GT(slot_calls, 0);
        EXPECT_EQ(looped_out.has_text, recursed_out.has_text);
        EXPECT_EQ(looped_out.text, recursed_out.text);
        EXPECT_EQ(looped_out.code, recursed_out.code);
        std::vector<int> looped_values, recursed_values;
        snapshot(looped, looped_values);
        snapshot(recursed, recursed_values);
        EXPECT_EQ(looped_values, recursed_values);
        release(looped);
        release(recursed);
    }
    kestrane_builder_free(standard);
    kestrane_builder_free(recursive);
}

// ---- derived builders ------------------------------------------------------------

build_result* bracketed_identifier(builder* self, node_identifier* node, void* data) {
    // Lets the parent builder's identifier slot render the name, then replaces its text with the
    // bracketed copy; the old string is freed first.
    build_result* result = kestrane_call_parent_build_identifier(self, node, data);
    std::string text = std::string("[") + result->query + "]";
    std::free(result->query);
    result->query = strdup(text.c_str());
    return result;
}

// A replaced slot is used for every node of its kind, at any depth,
// because the standard slots render their children through the builder
// they run with.
TEST(DerivedBuilder, ReplacedSlotRendersChildrenAtAnyDepth) {
    // The derived builder gets a parent of its own to delegate to, and only its identifier slot is
    // replaced.
    builder* derived = kestrane_default_builder_create();
    derived->parent = kestrane_default_builder_create();
    derived->build_identifier = bracketed_identifier;

    node_select* made = select(select_list({item(op("addition", col("a", "t"),
                                                    call("f", {case_of(nullptr, {when(col("b"), cast(col("c"), "int"))})})),
                                                 "x")}),
                               {table("t", "u")});
    made->where_clausule = where(op("is", col("d")));
    made->where_clausule->expression->const_boolean = boolean_literal(1);
    node_main* query = statement(made);
    Output out = take(kestrane_call_build_main(derived, query, nullptr));
    // Column, qualifier, function name, alias, table and table alias all come out bracketed. The
    // CASE without ELSE keeps its double blank.
    EXPECT_EQ(out.text,
              "SELECT [t].[a] + [f](CASE WHEN [b] THEN CAST([c] AS INT4)  END) AS [x] FROM [t] AS [u] WHERE [d] IS TRUE");
    EXPECT_EQ(out.code, 0);
    release(query);
    kestrane_builder_free(derived);
}

// The way the type view wraps every expression: the parent's standard slot
// runs with the derived builder, so nested expressions are wrapped too.
build_result* typed_expression(builder* self, node_expression* node, void* data) {
    // The parent's standard slot renders the node through the derived builder self, so every
    // nested expression passes through this function again.
    build_result* result = kestrane_call_parent_build_expression(self, node, data);
    // Results that are missing or have no text are passed on unchanged, so they are not wrapped.
    if (result == nullptr || result->query == nullptr) return result;
    // The node's sql_type is read after the parent slot has run, when it has already been written.
    std::string text = std::string(kestrane_type_to_string(node->sql_type)) + "{" + result->query + "}";
    std::free(result->query);
    result->query = strdup(text.c_str());
    return result;
}

TEST(DerivedBuilder, ParentSlotRendersNestedExpressionsThroughTheDerivedOne) {
    builder* derived = kestrane_default_builder_create();
    derived->parent = kestrane_default_builder_create();
    derived->build_expression = typed_expression;
    node_expression* expression = op("addition", num("1"), paren(op("multiplicity", col("a"), flt("2.5"))));
    Output out = take(kestrane_call_build_expression(derived, expression, nullptr));
    // The untyped column a is wrapped as {a} with nothing before the brace. The parenthesised
    // product and the sum both take FLOAT8 from the 2.5.
    EXPECT_EQ(out.text, "FLOAT8{INT8{1} + FLOAT8{(FLOAT8{{a} * FLOAT8{2.5}})}}");
    release(expression);
    kestrane_builder_free(derived);
}

// The INSERT hands its column list down the value chain: walking both chains
// from their heads, each value meets its column and surplus earliest values
// meet none.
std::vector<std::string> columns_seen;
build_result* recording_item(builder* self, node_expression_or_default_item* node, void* data) {
    // The INSERT passes the matching column identifier through data, or nullptr when the value has
    // none.
    auto* column = static_cast<node_identifier*>(data);
    // "-" records a value that met no column.
    columns_seen.push_back(column == nullptr ? "-" : column->name);
    // After recording, the item is still rendered by the standard function, so the output and code
    // are unchanged.
    return kestrane_expression_or_default_item_default_builder(self, node, data);
}

TEST(DerivedBuilder, InsertPairsValuesWithColumnsFromTheHeads) {
    builder* derived = kestrane_default_builder_create();
    derived->build_expression_or_default_item = recording_item;
    struct Pairing {
        int columns;
        int values;
        std::vector<std::string> seen;
        int code;
    };
    // Traced with values 1 and DEFAULT. Two columns give a, b and code 0. One column leaves 1
    // unmatched and pairs DEFAULT with a, with code -2. Three columns pair the values with b and
    // c, with code -2. No columns leaves both unmatched, with code 0.
    for (const Pairing& p : {Pairing{2, 2, {"a", "b"}, 0}, Pairing{1, 2, {"-", "a"}, -2},
                             Pairing{3, 2, {"b", "c"}, -2}, Pairing{0, 2, {"-", "-"}, 0}}) {
        node_identifier_list* columns = nullptr;
        const char* names_in_order[] = {"a", "b", "c"};
        // append links each name onto the chain, starting from nullptr, so p.columns may be zero.
        for (int i = 0; i < p.columns; ++i)
            columns = append(columns, &node_identifier_list::identifier_list, &node_identifier_list::identifier,
                             id(names_in_order[i]));
        node_values_list* row = values({value(num("1")), value(nullptr)});
        node_main* query = insert(table("t"), columns, row);
        columns_seen.clear();
        Output out = take(kestrane_call_build_main(derived, query, nullptr));
        EXPECT_EQ(columns_seen, p.seen) << p.columns << " columns";
        EXPECT_EQ(out.code, p.code) << p.columns << " columns";
        release(query);
    }
    kestrane_builder_free(derived);
}

// A filled function slot takes a known call over whole; the name is matched
// as the builder's identifier slot wrote it, without regard to case.
int upper_calls = 0;
// Marks the takeover plainly: type TEXT, a fixed text and code -3, none of which the standard
// rendering would give.
build_result* upper_slot(builder*, node_function_call* node, void*) {
    ++upper_calls;
    node->sql_type = KESTRANE_TYPE_TEXT;
    build_result* result = kestrane_build_result_create();
    result->query = strdup("UCASE(...)");
    result->build_result = -3;
    return result;
}
// Turns the rendered name shout into Upper, so the function slot is looked up by the text the
// identifier slot wrote.
build_result* renaming_identifier(builder* self, node_identifier* node, void* data) {
    build_result* result = kestrane_call_parent_build_identifier(self, node, data);
    if (std::strcmp(result->query, "shout") == 0) {
        std::free(result->query);
        result->query = strdup("Upper");
    }
    return result;
}

TEST(DerivedBuilder, FilledFunctionSlotTakesTheCallOver) {
    builder* derived = kestrane_default_builder_create();
    derived->parent = kestrane_default_builder_create();
    derived->build_function_upper = upper_slot;
    derived->build_identifier = renaming_identifier;
    struct Call {
        const char* name;
        const char* text;
        int code;
        int type;
        int calls;
    };
    // UPPER matches upper regardless of case. shout matches after renaming. A quoted "upper"
    // matches nothing and renders generically. lower has no filled slot and keeps its standard
    // rendering and VARCHAR type.
    for (const Call& c : {Call{"UPPER", "UCASE(...)", -3, KESTRANE_TYPE_TEXT, 1},
                          Call{"shout", "UCASE(...)", -3, KESTRANE_TYPE_TEXT, 1},
                          Call{"\"upper\"", "\"upper\"(s)", 0, 0, 0},
                          Call{"lower", "lower(s)", 0, KESTRANE_TYPE_VARCHAR, 0}}) {
        upper_calls = 0;
        node_expression* expression = call(c.name, {col("s")});
        Output out = take(kestrane_call_build_expression(derived, expression, nullptr));
        EXPECT_EQ(out.text, c.text) << c.name;
        EXPECT_EQ(out.code, c.code) << c.name;
        EXPECT_EQ(expression->sql_type, c.type) << c.name;
        EXPECT_EQ(upper_calls, c.calls) << c.name;
        release(expression);
    }
    kestrane_builder_free(derived);
}

// A call's name is rendered through the identifier slot once, whether the
// call is written generically or handed to a function slot that the
// builder fills, wherever the call stands (alone, as an operand, in an
// argument), and whether the function slot writes the name itself (MySQL's
// log of two arguments) or not. The text is the one the builder gives
// without the counting.
std::map<const node_identifier*, int> names_rendered;
// Holds the identifier slot that was in the builder before name_counting_identifier was installed.
kestrane_build_identifier_function counted_slot = nullptr;
build_result* name_counting_identifier(builder* self, node_identifier* node, void* data) {
    // Counts are keyed by node pointer, so two different names that render alike are still told
    // apart.
    ++names_rendered[node];
    return counted_slot(self, node, data);
}
// Writes a fixed text and never renders the call's name, so it covers a function slot that leaves
// the name alone.
build_result* cube_root_slot(builder*, node_function_call* node, void*) {
    node->sql_type = KESTRANE_TYPE_FLOAT8;
    build_result* result = kestrane_build_result_create();
    result->query = strdup("CUBE_ROOT");
    return result;
}
// A standard or type-view builder that takes cbrt over.
builder* standard_with_cube_root() {
    builder* made = kestrane_default_builder_create();
    made->build_function_cbrt = cube_root_slot;
    return made;
}
builder* type_view_with_cube_root() {
    builder* made = kestrane_type_view_builder_create();
    made->build_function_cbrt = cube_root_slot;
    return made;
}

// Parses the query into the global kestrane_root and builds it with a fresh builder. When
// counting, it first swaps in the counting identifier slot. It then frees builder and tree and
// clears the root for the next parse.
std::string rendered(builder* (*create)(), const char* query, bool counting) {
    EXPECT_EQ(kestrane_parse(query), 0) << query;
    builder* made = create();
    if (counting) {
        counted_slot = made->build_identifier;
        made->build_identifier = name_counting_identifier;
    }
    Output out = take(kestrane_call_build_main(made, kestrane_root, nullptr));
    kestrane_builder_free(made);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    EXPECT_EQ(out.code, 0) << query;
    return out.text;
}

TEST(FunctionCall, NameIsRenderedOnce) {
    const struct {
        const char* builder_name;
        builder* (*create)();
        std::vector<const char*> queries;
    } cases[] = {
        {"mysql",
         kestrane_mysql_builder_create,
         {"SELECT cbrt(a)", "SELECT log(2, a)", "SELECT LOG(2, a) + 1", "SELECT random()", "SELECT upper(a)",
          "SELECT b + cbrt(a)", "SELECT (cbrt(a))", "SELECT f(b, cbrt(a))", "SELECT coalesce(cbrt(a), 1)",
          "SELECT -cbrt(a)", "SELECT extract(second FROM a)", "SELECT cbrt(cbrt(a))"}},
        {"standard taking cbrt over",
         standard_with_cube_root,
         {"SELECT cbrt(a)", "SELECT b + cbrt(a)", "SELECT f(b, cbrt(a))", "SELECT upper(a)"}},
        {"type view taking cbrt over",
         type_view_with_cube_root,
         {"SELECT cbrt(a)", "SELECT b + cbrt(a)", "SELECT f(b, cbrt(a))", "SELECT upper(a)"}},
    };
    for (const auto& c : cases) {
        for (const char* query : c.queries) {
            SCOPED_TRACE(std::string(c.builder_name) + ": " + query);
            // The first rendering, without counting, gives the reference text that the counted
            // rendering must reproduce.
            const std::string expected = rendered(c.create, query, false);
            names_rendered.clear();
            EXPECT_EQ(rendered(c.create, query, true), expected);
            // Every identifier node that was rendered must have been rendered exactly once.
            for (const auto& [name, times] : names_rendered) EXPECT_EQ(times, 1) << name->name;
        }
    }
}

}  // namespace
