// What the server suite counts as the same result: a comparison that is
// too lenient would hide the very faults the suite is there to find, one
// that is too strict would fail on display alone. No server is needed.
#include <gtest/gtest.h>

#include "server_clients.h"
#include "server_results.h"

namespace kestrane_servers {
namespace {

const Cell kNull = std::nullopt;

TEST(ServerResults, ValuesCompareByMeaningNotDisplay) {
    const struct {
        Cell left;
        Cell right;
        bool same;
    } cases[] = {
        // booleans as PostgreSQL, MySQL's select items and MySQL's numbers print them
        {"t", "TRUE", true},
        {"t", "1", true},
        {"f", "FALSE", true},
        {"f", "0", true},
        {"t", "FALSE", false},
        {"f", "1", false},
        {"t", "T", false},
        // NULL is neither a boolean nor the empty text
        {kNull, kNull, true},
        {kNull, "", false},
        {kNull, "FALSE", false},
        {"", "0", false},
        // numbers: zeros and signs are display
        {"2.5000", "2.5", true},
        {"3", "3.0000", true},
        {"-0.2500", "-.25", true},
        {"0", "-0", true},
        {"+7", "7", true},
        {"007", "7", true},
        {"100", "1e2", true},
        {"3", "3.5", false},
        {"3", "-3", false},
        {"10", "1", false},
        // a decimal result is exact: a rounded cube root is another number
        {"3", "2.99999999670", false},
        {"0.33333333333333333333", "0.3333", false},
        // floats may differ in their last digits only
        {"0.30000000000000004", "0.3000000000000001", true},
        {"1.4142135623730951", "1.414213562373095", true},
        {"1e+300", "1e300", true},
        {"1.0000000001e+20", "1e20", false},
        // times: trailing zeros of the fraction are display, the fraction is not
        {"10:11:12.5", "10:11:12.500000", true},
        {"2004-01-01 00:00:00", "2004-01-01 00:00:00.000000", true},
        {"2004-01-01 10:11:12.345678", "2004-01-01 10:11:12.345678", true},
        {"10:11:12.5", "10:11:12", false},
        {"2004-01-01 10:11:12", "2004-01-01 10:11:13", false},
        {"2004-01-01", "2004-01-01 00:00:00.000", true},
        {"2004-01-01", "2004-01-01 00:00:00.5", false},
        {"2004-01-01", "2004-01-01 10:00:00", false},
        {"00:00:00", "", false},
        // texts compare byte for byte
        {"Hello", "hello", false},
        {"Grüße", "Grüße", true},
        {"a ", "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(same_value(c.left, c.right), c.same)
            << (c.left ? *c.left : "NULL") << " vs " << (c.right ? *c.right : "NULL");
        EXPECT_EQ(same_value(c.right, c.left), c.same) << "the comparison is symmetric";
    }
}

TEST(ServerResults, RowOrderCountsOnlyWhenAskedFor) {
    const std::vector<Row> ascending{{"1", "a"}, {"2", kNull}, {"3", "c"}};
    const std::vector<Row> shuffled{{"3", "c"}, {"1", "a"}, {"2", kNull}};
    const std::vector<Row> null_first{{"2", kNull}, {"1", "a"}, {"3", "c"}};
    EXPECT_TRUE(same_rows(ascending, shuffled, false));
    EXPECT_TRUE(same_rows(ascending, null_first, false));
    EXPECT_FALSE(same_rows(ascending, shuffled, true));
    EXPECT_FALSE(same_rows(ascending, null_first, true));
    // a row more, a row less, a row twice, a column more
    EXPECT_FALSE(same_rows(ascending, {{"1", "a"}, {"2", kNull}}, false));
    EXPECT_FALSE(same_rows({{"1"}, {"1"}, {"2"}}, {{"1"}, {"2"}, {"2"}}, false));
    EXPECT_FALSE(same_rows({{"1"}}, {{"1", "x"}}, false));
    EXPECT_TRUE(same_rows({}, {}, false));
    EXPECT_FALSE(same_rows({}, {{kNull}}, false));
    // displays differ, rows do not
    EXPECT_TRUE(same_rows({{"t", "2.50"}}, {{"TRUE", "2.5"}}, true));
}

TEST(ServerClients, PsqlCsvKeepsNullEmptyAndQuotedValuesApart) {
    const std::string output = "\x01,,\"x,y\",\"say \"\"hi\"\"\"\n\"l1\nl2\",\"\x01\",t,1.50\n";
    const std::vector<Row> rows = parse_psql_csv(output);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{kNull, "", "x,y", "say \"hi\""}));
    // a quoted mark is the text it holds, not NULL
    EXPECT_EQ(rows[1], (Row{"l1\nl2", "\x01", "t", "1.50"}));
    EXPECT_TRUE(parse_psql_csv("").empty());
    // one row of one empty text
    EXPECT_EQ(parse_psql_csv("\n"), (std::vector<Row>{{""}}));
}

TEST(ServerClients, MariadbXmlKeepsNullAndEscapes) {
    const std::string output =
        "<?xml version=\"1.0\"?>\n\n<resultset statement=\"SELECT ...\" xmlns:xsi=\"...\">\n"
        "  <row>\n\t<field name=\"a\" xsi:nil=\"true\" />\n\t<field name=\"b\"></field>\n"
        "\t<field name=\"c\">x&lt;&amp;&gt;&quot;&#9;</field>\n\t<field name=\"d\">NULL</field>\n  </row>\n"
        "  <row>\n\t<field name=\"a\">1</field>\n\t<field name=\"b\">Köln</field>\n"
        "\t<field name=\"c\">a\nb</field>\n\t<field name=\"d\">TRUE</field>\n  </row>\n</resultset>\n"
        "<?xml version=\"1.0\"?>\n\n<resultset statement=\"SELECT 2\" xmlns:xsi=\"...\">\n"
        "  <row>\n\t<field name=\"2\">2</field>\n  </row>\n</resultset>\n";
    const std::vector<Row> rows = parse_mariadb_xml(output);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{kNull, "", "x<&>\"\t", "NULL"}));
    EXPECT_EQ(rows[1], (Row{"1", "Köln", "a\nb", "TRUE"}));
    // the rows of a second result set follow those of the first
    EXPECT_EQ(rows[2], (Row{"2"}));
    EXPECT_TRUE(parse_mariadb_xml("<?xml version=\"1.0\"?>\n<resultset statement=\"x\"></resultset>").empty());
}

TEST(ServerClients, PostgresqlLiteralsHoldTheTextExactly) {
    EXPECT_EQ(postgresql_literal("abc"), "'abc'");
    EXPECT_EQ(postgresql_literal("it's"), "'it''s'");
    EXPECT_EQ(postgresql_literal("x\\' OR 1=1 --"), "'x\\'' OR 1=1 --'");
    EXPECT_EQ(postgresql_literal(""), "''");
}

}  // namespace
}  // namespace kestrane_servers
