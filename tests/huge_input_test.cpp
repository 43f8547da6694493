// Statements of megabytes, and nestings as deep as the grammar allows,
// through every builder of the library: each gives its translation or a
// clean error code, and the process goes on.
//
// The largest sizes run in the plain build only; the sanitized build runs
// each shape a tenth as long, which exercises the same code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "kestrane.h"
#include "kestrane_mysql_builder.h"
#include "thread_stack.h"

namespace {

bool sanitized() { return std::getenv("KESTRANE_SANITIZED") != nullptr; }
std::size_t scaled(std::size_t size) { return sanitized() ? size / 10 : size; }

enum builder_id { postgresql, mysql, tree, type_view };
const char* const kBuilderNames[] = {"postgresql", "mysql", "tree", "type_view"};

struct Translation {
    int code;
    std::string text;
    std::string printed;  // what the parse printed on standard output
};

Translation translate(const std::string& query, int builder) {
    kestrane_init();
    char* output = nullptr;
    testing::internal::CaptureStdout();
    const int code = kestrane_translate_query(const_cast<char*>(query.c_str()), &output, builder);
    Translation made{code, output != nullptr ? output : "", testing::internal::GetCapturedStdout()};
    std::free(output);
    return made;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string made;
    made.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) made += piece;
    return made;
}

// Equality of texts of megabytes, reported by their first difference
// rather than in full.
testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at << ":\n  actual   ..."
                                       << actual.substr(from, 80) << "\n  expected ..." << expected.substr(from, 80);
}

// What one builder must give: a code and, for code 0, the text.
struct Expected {
    int code;
    std::string text;
};

struct Shape {
    std::string name;
    std::string query;
    Expected out[4];  // by builder id
};

void check(const Shape& shape) {
    for (int builder = postgresql; builder <= type_view; ++builder) {
        SCOPED_TRACE(shape.name + " through " + kBuilderNames[builder]);
        const Translation got = translate(shape.query, builder);
        const Expected& expected = shape.out[builder];
        EXPECT_EQ(got.code, expected.code);
        if (expected.code == 0) {
            EXPECT_TRUE(same_text(got.text, expected.text));
        } else {
            EXPECT_EQ(got.text, "");
        }
    }
}

// The tree view prints a line per node, indented by its depth: for any of
// these statements it would pass its cap.
constexpr Expected kTreeTooLarge{-3, ""};

// ---- left-leaning chains and lists ------------------------------------------

Shape or_chain(std::size_t terms) {
    const std::string query = "SELECT a FROM t WHERE a" + repeated(" OR a", terms - 1);
    return {"OR chain of " + std::to_string(terms),
            query,
            {{0, query},
             {0, query},
             kTreeTooLarge,
             {0, "SELECT  ( a )  FROM t WHERE " + repeated("BOOL ( ", terms - 1) + " ( a ) " +
                     repeated(" OR  ( a )  ) ", terms - 1)}}};
}

// MySQL writes each || as CONCAT around the chain so far.
Shape concatenation_chain(std::size_t terms) {
    const std::string query = "SELECT a" + repeated(" || 'x'", terms);
    return {"concatenation chain of " + std::to_string(terms),
            query,
            {{0, query},
             {0, "SELECT " + repeated("CONCAT(", terms) + "a" + repeated(", 'x')", terms)},
             kTreeTooLarge,
             {0, "SELECT " + repeated("VARCHAR ( ", terms) + " ( a ) " + repeated(" || VARCHAR ( 'x' )  ) ", terms)}}};
}

Shape cast_chain(std::size_t casts) {
    return {"cast chain of " + std::to_string(casts),
            "SELECT a" + repeated("::int4", casts),
            {{0, "SELECT " + repeated("CAST(", casts) + "a" + repeated(" AS INT4)", casts)},
             {0, "SELECT " + repeated("CAST(", casts) + "a" + repeated(" AS SIGNED INTEGER)", casts)},
             kTreeTooLarge,
             {0, "SELECT " + repeated("INT4 ( CAST(", casts) + " ( a ) " + repeated(" AS INT4) ) ", casts)}}};
}

// MySQL divides known integers with DIV: a quotient of quotients, and a
// quotient of a sum, each as long as the chain.
Shape division_chain(std::size_t terms) {
    const std::string query = "SELECT 1" + repeated(" / 1", terms - 1);
    return {"division chain of " + std::to_string(terms),
            query,
            {{0, query},
             {0, "SELECT 1" + repeated(" DIV 1", terms - 1)},
             kTreeTooLarge,
             {0, "SELECT " + repeated("FLOAT8 ( ", terms - 1) + "INT8 ( 1 ) " + repeated(" / INT8 ( 1 )  ) ", terms - 1)}}};
}

Shape divided_sum(std::size_t terms) {
    const std::string sum = "1" + repeated(" + 1", terms - 1);
    return {"quotient of a sum of " + std::to_string(terms),
            "SELECT (" + sum + ") / 2",
            {{0, "SELECT (" + sum + ") / 2"},
             {0, "SELECT (" + sum + ") DIV 2"},
             kTreeTooLarge,
             {0, "SELECT FLOAT8 ( INT8 ( (" + repeated("INT8 ( ", terms - 1) + "INT8 ( 1 ) " +
                     repeated(" + INT8 ( 1 )  ) ", terms - 1) + ") )  / INT8 ( 2 )  ) "}}};
}

Shape select_list(std::size_t items) {
    const std::string query = "SELECT a" + repeated(", a", items - 1) + " FROM t";
    return {"select list of " + std::to_string(items),
            query,
            {{0, query}, {0, query}, kTreeTooLarge, {0, "SELECT  ( a ) " + repeated(",  ( a ) ", items - 1) + " FROM t"}}};
}

Shape argument_list(std::size_t items) {
    const std::string query = "SELECT coalesce(a" + repeated(", a", items - 1) + ")";
    return {"argument list of " + std::to_string(items),
            query,
            {{0, query},
             {0, query},
             kTreeTooLarge,
             {0, "SELECT  ( coalesce( ( a ) " + repeated(",  ( a ) ", items - 1) + ") ) "}}};
}

Shape values_row(std::size_t items) {
    const std::string query = "INSERT INTO t VALUES (1" + repeated(", 1", items - 1) + ")";
    return {"VALUES row of " + std::to_string(items),
            query,
            {{0, query},
             {0, query},
             kTreeTooLarge,
             {0, "INSERT INTO t VALUES (INT8 ( 1 ) " + repeated(", INT8 ( 1 ) ", items - 1) + ")"}}};
}

Shape when_list(std::size_t whens) {
    const std::string query = "SELECT CASE" + repeated(" WHEN a THEN 1", whens) + " ELSE 0 END";
    return {"CASE of " + std::to_string(whens) + " WHENs",
            query,
            {{0, query},
             {0, query},
             kTreeTooLarge,
             {0, "SELECT INT8 ( CASE" + repeated(" WHEN  ( a )  THEN INT8 ( 1 ) ", whens) + " ELSE INT8 ( 0 )  END ) "}}};
}

TEST(HugeInput, MillionLongChainsTranslate) {
    const std::size_t terms = scaled(1000000);
    check(or_chain(terms));
    check(concatenation_chain(terms));
    check(cast_chain(terms));
    check(division_chain(terms));
    check(divided_sum(terms));
}

TEST(HugeInput, MillionLongListsTranslate) {
    const std::size_t items = scaled(1000000);
    check(select_list(items));
    check(argument_list(items));
    check(values_row(items));
    check(when_list(scaled(100000)));
}

// ---- nesting as deep as the grammar allows -------------------------------------

// The parser's stack holds fewer than 10000 entries: 9995 parentheses
// around a column are the most it takes.
Shape parentheses(std::size_t depth) {
    const std::string query = "SELECT " + repeated("(", depth) + "a" + repeated(")", depth);
    return {std::to_string(depth) + " parentheses",
            query,
            {{0, query},
             {0, query},
             kTreeTooLarge,
             {0, "SELECT " + repeated(" ( (", depth) + " ( a ) " + repeated(") ) ", depth)}}};
}

// Each CASE holds the next in its first WHEN: rendered recursively, on a
// stack sized for the statement.
Shape nested_case(std::size_t depth) {
    return {std::to_string(depth) + " CASEs nested",
            "SELECT " + repeated("CASE WHEN ", depth) + "a" + repeated(" THEN 1 END", depth),
            {{0, "SELECT " + repeated("CASE WHEN ", depth) + "a" + repeated(" THEN 1  END", depth)},
             {0, "SELECT " + repeated("CASE WHEN ", depth) + "a" + repeated(" THEN 1  END", depth)},
             kTreeTooLarge,
             {0, "SELECT " + repeated("INT8 ( CASE WHEN ", depth) + " ( a ) " + repeated(" THEN INT8 ( 1 )   END ) ", depth)}}};
}

// MySQL's rewrite of a function slot, inside itself. (A rewrite that
// writes its operand twice, such as the cube root, cannot nest this deep:
// see RepeatingRewritesStopAtTheBudget.)
Shape nested_logarithms(std::size_t depth) {
    const std::string query = "SELECT " + repeated("log(", depth) + "a" + repeated(")", depth);
    return {std::to_string(depth) + " logarithms nested",
            query,
            {{0, query},
             {0, "SELECT " + repeated("LOG(10, ", depth) + "a" + repeated(")", depth)},
             kTreeTooLarge,
             {0, "SELECT " + repeated("FLOAT8 ( log(", depth) + " ( a ) " + repeated(") ) ", depth)}}};
}

TEST(HugeInput, NestingToTheParsersLimitTranslates) {
    check(parentheses(9995));
    check(nested_case(1700));
    check(nested_logarithms(4990));
}

using kestrane_test::on_stack_of;

// On a thread whose stack is small the translation renders on a stack of
// its own: at once when the thread has little room, or again after the
// guard refused a child on the thread's stack.
TEST(HugeInput, DeepNestingTranslatesOnASmallThreadStack) {
    for (std::size_t stack_size : {std::size_t{128} << 10, std::size_t{1} << 20}) {
        SCOPED_TRACE(stack_size);
        on_stack_of(stack_size, [] {
            check(nested_case(1700));
            check(nested_logarithms(4990));
        });
    }
}

TEST(HugeInput, NestingPastTheParsersLimitFailsWithItsMessage) {
    const std::string query = "SELECT " + repeated("(", 9996) + "a" + repeated(")", 9996);
    for (int builder = postgresql; builder <= type_view; ++builder) {
        SCOPED_TRACE(kBuilderNames[builder]);
        const Translation got = translate(query, builder);
        EXPECT_EQ(got.code, -2);
        EXPECT_EQ(got.printed, "Error: parser stack overflow\n");
    }
}

// ---- long literals -------------------------------------------------------------

TEST(HugeInput, SixteenMegabyteLiteralTranslates) {
    const std::string content(scaled(16u << 20), 'x');
    const std::string literal = "'" + content + "'";
    const std::string query = "SELECT " + literal;
    check({"16 MB string literal",
           query,
           {{0, query}, {0, query}, {0, translate("SELECT 'x'", tree).text}, {0, "SELECT VARCHAR ( " + literal + " ) "}}});

    // A to_char format of the same length, one quoted part, which MySQL
    // writes as DATE_FORMAT's literal.
    const Translation format =
        translate("SELECT to_char(timestamp '2020-01-01 10:00', '\"" + content + "\"')", mysql);
    EXPECT_EQ(format.code, 0);
    EXPECT_TRUE(same_text(format.text, "SELECT DATE_FORMAT(CAST('2020-01-01 10:00' AS DATETIME(6)), " + literal + ")"));
}

// ---- rewrites that repeat an operand -----------------------------------------------

// MySQL writes bit_and and the cube root with their operand twice, so each
// level doubles the text: forty levels would ask for terabytes. The
// translation stops at the repeat budget and fails with -3 and the reason
// that the statement is too large when translated; the other builders
// write such statements as they are. IS TRUE and the second of EXTRACT
// name their operand once and nest as deep as the grammar lets them.
TEST(HugeInput, RepeatingRewritesStopAtTheBudget) {
    const std::string calls = "SELECT " + repeated("bit_and(", 40) + "a" + repeated(")", 40);
    const std::string roots = "SELECT " + repeated("||/ ", 2999) + "||/a";
    for (const std::string& query : {calls, roots}) {
        SCOPED_TRACE(query.substr(0, 30));
        EXPECT_EQ(translate(query, mysql).code, -3);
        EXPECT_EQ(kestrane_get_detailed_error_code(),
                  KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_too_large);
        EXPECT_TRUE(same_text(translate(query, postgresql).text, query));
    }
    const Translation truth = translate("SELECT a" + repeated(" IS TRUE", 3000), mysql);
    EXPECT_EQ(truth.code, 0);
    EXPECT_TRUE(same_text(truth.text, "SELECT ELT(((a" + repeated(" IS TRUE", 3000) + ") <> 0) + 1, 'FALSE', 'TRUE')"));
    const Translation seconds =
        translate("SELECT " + repeated("extract(second FROM ", 1000) + "ts" + repeated(")", 1000), mysql);
    EXPECT_EQ(seconds.code, 0);
    EXPECT_TRUE(same_text(seconds.text, "SELECT " + repeated("EXTRACT(SECOND_MICROSECOND FROM ", 1000) + "ts" +
                                            repeated(") * 0.000001", 1000)));
}

// The cap grows with the statement. Four cube roots around a literal of a
// little more than 4 MiB write its text sixteen times, more than the cap's
// base: the translation succeeds, as its statement is long enough for
// that, and its repeat budget too. (Forty levels pass any budget, above.)
TEST(HugeInput, OutputCapGrowsWithTheStatement) {
    const std::string literal = "'" + std::string((std::size_t{4} << 20) + 1024, 'x') + "'";
    const std::string query = "SELECT " + repeated("||/ ", 4) + literal;
    const Translation got = translate(query, mysql);
    EXPECT_EQ(got.code, 0);
    EXPECT_GT(got.text.size(), std::size_t{KESTRANE_OUTPUT_CAP_BASE});
    EXPECT_LE(got.text.size(), KESTRANE_OUTPUT_CAP_BASE + KESTRANE_OUTPUT_CAP_PER_BYTE * query.size());
}

// ---- garbage ---------------------------------------------------------------------------

// Bytes from 1 to 255, and a soup of the language's own tokens: the parse
// fails and every builder reports -2.
TEST(HugeInput, GarbageFailsAsAnInvalidQuery) {
    std::mt19937 random(20240611);
    const std::size_t size = scaled(1u << 20);
    std::string bytes(size, ' ');
    for (char& byte : bytes) byte = static_cast<char>(1 + random() % 255);

    static const char* const kTokens[] = {"SELECT", "(", ")", "a", "+", "||", "CASE", "WHEN", "THEN", "END", "'x'",
                                          "::int4", ",", "FROM", "t", "OR", "NOT", "1", "cbrt(", "IS TRUE", "*"};
    std::string tokens;
    while (tokens.size() < size) tokens += std::string(kTokens[random() % std::size(kTokens)]) + " ";

    for (const std::string& query : {bytes, tokens}) {
        for (int builder = postgresql; builder <= type_view; ++builder) {
            SCOPED_TRACE(kBuilderNames[builder]);
            const Translation got = translate(query, builder);
            EXPECT_EQ(got.code, -2);
            EXPECT_NE(got.printed, "");
        }
    }
}

}  // namespace
