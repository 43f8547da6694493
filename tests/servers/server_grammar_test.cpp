// The grammar against PostgreSQL's own parser: generated expressions with
// two operators of the levels that do not associate side by side (and an
// operator between them), parsed by the library and by PostgreSQL 15.
// Whatever the library refuses as a syntax error, PostgreSQL refuses too;
// whatever PostgreSQL reads, the library reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kestrane.h"
#include "server_clients.h"
#include "server_fixture.h"

namespace kestrane_servers {
namespace {

class ServerGrammar : public ServerTest {};

/* An infix operator; a range takes its lower bound and AND after it. */
struct Infix {
    const char* spelling;
    bool range = false;
};

const Infix kMembers[] = {
    {"<"},          {">"},          {"LIKE"},           {"NOT LIKE"},           {"ILIKE"},
    {"NOT ILIKE"},  {"SIMILAR TO"}, {"NOT SIMILAR TO"}, {"BETWEEN", true},      {"NOT BETWEEN", true},
};
const Infix kOthers[] = {
    {"="}, {"<="}, {"~~"}, {"~~*"}, {"~"}, {"#"}, {"&"}, {"||"}, {"+"}, {"IS DISTINCT FROM"}, {"AND"},
};

std::string written(const Infix& op) { return std::string(" ") + op.spelling + (op.range ? " l AND " : " "); }

/* Whether the library parses SELECT <expression>. */
bool library_parses(const std::string& expression) {
    kestrane_init();
    std::string query = "SELECT " + expression;
    char* output = nullptr;
    testing::internal::CaptureStdout();  // a refused statement prints why
    const int code = kestrane_translate_query(query.data(), &output, 0);
    testing::internal::GetCapturedStdout();
    std::free(output);
    EXPECT_TRUE(code == 0 || code == -2) << expression << ": " << code;
    return code == 0;
}

TEST_F(ServerGrammar, RefusesOnlyWhatPostgresqlRefuses) {
    std::vector<std::string> expressions;
    std::vector<const Infix*> all;
    for (const Infix& op : kMembers) all.push_back(&op);
    for (const Infix& op : kOthers) all.push_back(&op);
    for (const Infix* first : all)
        for (const Infix* second : all) expressions.push_back("a" + written(*first) + "b" + written(*second) + "c");
    for (const Infix& first : kMembers)
        for (const Infix& second : kMembers)
            for (const Infix& middle : kOthers)
                expressions.push_back("a" + written(first) + "b" + written(middle) + "c" + written(second) + "d");

    // PostgreSQL's parser alone decides: the names stand for integers, and
    // any error but a syntax error (an operator missing for the types) means
    // the expression was read.
    std::string script =
        "CREATE FUNCTION pg_temp.parses(e text) RETURNS boolean LANGUAGE plpgsql AS $$\n"
        "BEGIN\n"
        "  EXECUTE 'SELECT ' || e || ' FROM (SELECT 1 AS a, 1 AS b, 1 AS c, 1 AS d, 1 AS l) AS t';\n"
        "  RETURN true;\n"
        "EXCEPTION WHEN syntax_error THEN RETURN false;\n"
        "  WHEN OTHERS THEN RETURN true;\n"
        "END $$;\n"
        "SELECT pg_temp.parses(e) FROM unnest(ARRAY[";
    for (std::size_t i = 0; i < expressions.size(); ++i)
        script += (i == 0 ? "" : ", ") + postgresql_literal(expressions[i]);
    script += "]) WITH ORDINALITY AS x(e, n) ORDER BY n;\n";
    const Outcome postgresql = run_postgresql(servers, script);
    ASSERT_TRUE(postgresql.ok) << postgresql.error;
    ASSERT_EQ(postgresql.rows.size(), expressions.size());

    int refused_by_both = 0, read_by_both = 0, read_here_only = 0;
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        ASSERT_EQ(postgresql.rows[i].size(), 1u);
        const bool postgresql_reads = postgresql.rows[i][0] == Cell("t");
        const bool here = library_parses(expressions[i]);
        EXPECT_TRUE(here || !postgresql_reads) << expressions[i] << ": PostgreSQL reads it, the library refuses it";
        if (!here && !postgresql_reads) ++refused_by_both;
        if (here && postgresql_reads) ++read_by_both;
        if (here && !postgresql_reads) ++read_here_only;
    }
    // The chains refused, the pairs PostgreSQL reads, and the pairs that the
    // language has always read although PostgreSQL does not.
    EXPECT_GT(refused_by_both, 80);
    EXPECT_GT(read_by_both, 150);
    EXPECT_GT(read_here_only, 150);
}

}  // namespace
}  // namespace kestrane_servers
