// The type view, through the library: every expression written as its
// inferred type's name, " ( ", its standard text and " ) ".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kestrane.h"

namespace {

int type_view_id() {
    kestrane_init();
    return kestrane_get_builder_id(const_cast<char*>("type_view"));
}

std::string annotated(const std::string& type, const std::string& text) { return type + " ( " + text + " ) "; }

TEST(TypeView, AnnotatesEveryExpression) {
    const std::string one = annotated("INT8", "1");
    const std::string two = annotated("INT8", "2");
    const std::string column_a = annotated("", "a");
    const struct {
        std::string query;
        std::string expected;
    } cases[] = {
        {"SELECT 1", "SELECT " + one},
        {"SELECT a FROM t", "SELECT " + column_a + " FROM t"},
        {"SELECT 1 + 2", "SELECT " + annotated("INT8", one + " + " + two)},
        {"SELECT 'x'", "SELECT " + annotated("VARCHAR", "'x'")},
        {"SELECT 1.5", "SELECT " + annotated("FLOAT8", "1.5")},
        {"SELECT a FROM t WHERE a = 1", "SELECT " + column_a + " FROM t WHERE " + annotated("BOOL", column_a + " = " + one)},
        // The tree's grouping shows through the nesting: multiplication
        // binds tighter than addition, and parentheses are their own node.
        {"SELECT 1 + 2 * 3", "SELECT " + annotated("INT8", one + " + " + annotated("INT8", two + " * " + annotated("INT8", "3")))},
        {"SELECT (1 + 2) * 3",
         "SELECT " + annotated("INT8", annotated("INT8", "(" + annotated("INT8", one + " + " + two) + ")") + " * " +
                                           annotated("INT8", "3"))},
        {"SELECT a OR b AND c", "SELECT " + annotated("BOOL", column_a + " OR " + annotated("BOOL", annotated("", "b") + " AND " + annotated("", "c")))},
        // = binds tighter than NOT, as in PostgreSQL: NOT (a = b).
        {"SELECT NOT a = b",
         "SELECT " + annotated("BOOL", "NOT " + annotated("BOOL", column_a + " = " + annotated("", "b")))},
        // The types follow the grouping: (a + 1) & 4 is the bitwise and of an integer.
        {"SELECT 2 + 1 & 4 = 4",
         "SELECT " + annotated("BOOL", annotated("INT8", annotated("INT8", annotated("INT8", "2") + " + " +
                                                                            annotated("INT8", "1")) +
                                                             " & " + annotated("INT8", "4")) +
                                           " = " + annotated("INT8", "4"))},
        // Only expressions are annotated: names, keywords and LIMIT numbers stay plain.
        {"SELECT a AS x FROM t AS u ORDER BY a LIMIT 5",
         "SELECT " + column_a + " AS x FROM t AS u ORDER BY " + column_a + " ASC LIMIT 5"},
        {"SELECT CAST(a AS date)", "SELECT " + annotated("DATE", "CAST(" + column_a + " AS DATE)")},
        {"SELECT count(*)", "SELECT " + annotated("INT8", "count(*)")},
        // Strings as the postgresql builder writes them; datetime keywords bare.
        {"SELECT 'x\\' OR 1=1 --'", "SELECT " + annotated("VARCHAR", "E'x'' OR 1=1 --'")},
        {"SELECT current_date", "SELECT " + annotated("DATE", "current_date")},
        // An annotated operand begins with its type's name, which no prefix
        // operator merges with.
        {"SELECT @ -2", "SELECT " + annotated("INT8", "@" + annotated("INT8", "- " + annotated("INT8", "2")))},
    };
    for (const auto& c : cases) {
        char* output = nullptr;
        ASSERT_EQ(kestrane_translate_query(const_cast<char*>(c.query.c_str()), &output, type_view_id()), 0) << c.query;
        EXPECT_EQ(std::string(output), c.expected) << c.query;
        std::free(output);
        EXPECT_EQ(kestrane_get_detailed_error_code(), 0) << c.query;
        EXPECT_EQ(kestrane_get_detailed_error_description(), nullptr) << c.query;
    }
}

// What PostgreSQL cannot take fails with -3, as in the postgresql builder:
// a cast to a type name nobody knows, a string holding NUL.
TEST(TypeView, RefusesWhatThePostgresqlOutputRefuses) {
    for (const char* query : {"SELECT CAST(a AS uuid)", "SELECT a::jsonb + 1 FROM t", "SELECT 'a\\0b'",
                              "SELECT a FROM t WHERE a LIKE 'x' ESCAPE '\\0'"}) {
        char* output = nullptr;
        EXPECT_EQ(kestrane_translate_query(const_cast<char*>(query), &output, type_view_id()), -3) << query;
        EXPECT_EQ(output, nullptr) << query;
    }
}

// Codes pass through unchanged: an incomplete tree still fails.
TEST(TypeView, PassesFailuresThrough) {
    char* output = nullptr;
    EXPECT_EQ(kestrane_translate_query(const_cast<char*>("INSERT INTO t (a, b) VALUES (1)"), &output, type_view_id()), -2);
    EXPECT_EQ(kestrane_translate_query(const_cast<char*>("INSERT INTO t DEFAULT VALUES"), &output, type_view_id()), -2);
    EXPECT_EQ(output, nullptr);
}

}  // namespace
