// Generated differential tests on the servers: properties over many inputs,
// with PostgreSQL as the oracle. Each input is translated through the mysql
// builder; its meaning runs on PostgreSQL, the translation on MariaDB, and
// the two must give the same values, or the translation must be refused
// exactly where PostgreSQL refuses the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kestrane.h"
#include "server_clients.h"
#include "server_fixture.h"
#include "server_results.h"

namespace kestrane_servers {
namespace {

/* ---- the servers (as the server suite finds them) -------------------------------- */

class ServerDifferential : public ServerTest {};

/* ---- interval literals ---------------------------------------------------------------- */

/* A unit word PostgreSQL reads, and how large a number of it may be for
 * the sums below to stay within the years both servers print alike. */
struct unit_choice {
    const char* word;
    int largest;
};
constexpr unit_choice kUnits[] = {
    {"microseconds", 99999999}, {"us", 99999999}, {"usec", 9999999}, {"milliseconds", 9999999}, {"ms", 99999},
    {"msecs", 99999},           {"second", 999999}, {"seconds", 99999}, {"secs", 9999},        {"s", 999},
    {"minute", 99999},          {"mins", 9999},     {"m", 999},         {"hour", 9999},        {"hours", 999},
    {"h", 99},                  {"day", 999},       {"days", 99},       {"d", 9},              {"week", 99},
    {"weeks", 9},               {"w", 9},           {"month", 99},      {"months", 99},        {"mon", 9},
    {"year", 99},               {"years", 9},       {"y", 9},           {"decade", 9},         {"decades", 2},
    {"century", 3},             {"c", 1},           {"millennium", 0},  {"mil", 0},
};

std::string digits(std::mt19937& random, int count) {
    std::string made;
    for (int i = 0; i < count; ++i) made += static_cast<char>('0' + random() % 10);
    return made;
}

std::string sign(std::mt19937& random) {
    const unsigned roll = random() % 10;
    return roll < 2 ? "-" : roll == 2 ? "+" : "";
}

/* Whole numbers in units that MySQL knows too, which are written as typed
 * when MySQL adds them as PostgreSQL does (months first). */
constexpr unit_choice kMysqlUnits[] = {
    {"years", 9}, {"year", 9},   {"months", 99}, {"Month", 99},   {"weeks", 9},           {"day", 99},
    {"days", 99}, {"hour", 99},  {"minutes", 999}, {"second", 9999}, {"microseconds", 99999},
};

std::string random_whole_terms(std::mt19937& random) {
    std::string literal;
    const int terms = 1 + static_cast<int>(random() % 3);
    for (int t = 0; t < terms; ++t) {
        const unit_choice& in = kMysqlUnits[random() % std::size(kMysqlUnits)];
        literal += std::string(literal.empty() ? "" : " ") + sign(random) +
                   std::to_string(random() % (static_cast<unsigned>(in.largest) + 1)) + " " + in.word;
    }
    return literal;
}

/* A literal of one to three terms: numbers with and without units, with
 * and without fractions, times of day and years-months, in any order, so
 * that PostgreSQL refuses some (a unit given twice, a time of day after
 * hours) and reads the rest by its rules. */
std::string random_interval(std::mt19937& random) {
    if (random() % 3 == 0) return random_whole_terms(random);
    std::string literal;
    const int terms = 1 + static_cast<int>(random() % 3);
    for (int t = 0; t < terms; ++t) {
        if (!literal.empty()) literal += random() % 8 == 0 ? "\t " : " ";
        const unsigned kind = random() % 12;
        if (kind < 8) {
            const unit_choice& in = kUnits[random() % std::size(kUnits)];
            std::string word = in.word;
            if (random() % 5 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
            /* A number without its unit takes a unit of the term after
             * it, which may be days: it stays small. */
            const unsigned largest = kind == 7 ? 99 : static_cast<unsigned>(in.largest);
            literal += sign(random) + std::to_string(random() % (largest + 1));
            if (kind >= 5) literal += "." + digits(random, 1 + static_cast<int>(random() % 7));
            if (kind != 7) literal += " " + word;
        } else if (kind < 10) {
            const unsigned form = random() % 4;
            literal += sign(random) + std::to_string(random() % 100) + ":" + std::to_string(random() % 60);
            if (form >= 2) literal += ":" + std::to_string(random() % 60);
            if (form == 1 || form == 3) literal += "." + digits(random, 1 + static_cast<int>(random() % 7));
        } else {
            literal += sign(random) + std::to_string(random() % 100) + "-" + std::to_string(random() % 13);
        }
    }
    return literal;
}

/* The values asked of each interval i: added to a timestamp, subtracted
 * from one and from a date (near a month's end in a leap year, where the
 * order in which months and days are added shows), added to a date from
 * the left, and every field of the interval. `milliseconds` is the field's
 * name in the input and in PostgreSQL's words. */
struct asked {
    const char* input;
    const char* meaning;
};
constexpr asked kAsked[] = {
    {"TIMESTAMP '2004-01-31 10:00:00' + INTERVAL '$'", "TIMESTAMP '2004-01-31 10:00:00' + i"},
    {"TIMESTAMP '2024-02-29 23:59:59' - INTERVAL '$'", "TIMESTAMP '2024-02-29 23:59:59' - i"},
    {"DATE '2004-03-30' - INTERVAL '$'", "DATE '2004-03-30' - i"},
    {"INTERVAL '$' + DATE '2004-03-31'", "i + DATE '2004-03-31'"},
    {"date_part('millennium', INTERVAL '$')", "date_part('millennium', i)"},
    {"date_part('century', INTERVAL '$')", "date_part('century', i)"},
    {"date_part('decade', INTERVAL '$')", "date_part('decade', i)"},
    {"EXTRACT(year FROM INTERVAL '$')", "EXTRACT(year FROM i)"},
    {"date_part('quarter', INTERVAL '$')", "date_part('quarter', i)"},
    {"date_part('month', INTERVAL '$')", "date_part('month', i)"},
    {"EXTRACT(day FROM INTERVAL '$')", "EXTRACT(day FROM i)"},
    {"date_part('hour', INTERVAL '$')", "date_part('hour', i)"},
    {"date_part('minute', INTERVAL '$')", "date_part('minute', i)"},
    {"EXTRACT(second FROM INTERVAL '$')", "EXTRACT(second FROM i)"},
    {"date_part('second', INTERVAL '$')", "date_part('second', i)"},
    {"date_part('miliseconds', INTERVAL '$')", "date_part('milliseconds', i)"},
    {"date_part('microseconds', INTERVAL '$')", "date_part('microseconds', i)"},
    {"EXTRACT(epoch FROM INTERVAL '$')", "EXTRACT(epoch FROM i)"},
};

std::string with_literal(const char* form, const std::string& literal) {
    std::string made = form;
    made.replace(made.find('$'), 1, literal);
    return made;
}

TEST_F(ServerDifferential, IntervalLiteralsMeanWhatPostgresqlReads) {
    std::mt19937 random(20240229);
    std::vector<std::string> literals;
    for (int i = 0; i < 1500; ++i) literals.push_back(random_interval(random));

    /* PostgreSQL's values for each literal, or NULL where it refuses it (a
     * value out of range fails the whole test: the generator keeps its
     * numbers small enough). */
    std::string probe =
        "CREATE FUNCTION pg_temp.probe(literal text) RETURNS text[] LANGUAGE plpgsql AS $probe$\n"
        "DECLARE i interval;\nBEGIN\n    BEGIN\n        i := literal::interval;\n"
        "    EXCEPTION WHEN OTHERS THEN\n        RETURN NULL;\n    END;\n    RETURN ARRAY[";
    for (std::size_t k = 0; k < std::size(kAsked); ++k)
        probe += std::string(k == 0 ? "" : ", ") + "(" + kAsked[k].meaning + ")::text";
    probe += "];\nEND\n$probe$;\nSELECT number";
    for (std::size_t k = 1; k <= std::size(kAsked); ++k) probe += ", v[" + std::to_string(k) + "]";
    probe += ", v IS NULL FROM (SELECT number, pg_temp.probe(literal) AS v FROM (VALUES\n";
    for (std::size_t i = 0; i < literals.size(); ++i)
        probe += (i == 0 ? "    (" : ",\n    (") + std::to_string(i) + ", " + postgresql_literal(literals[i]) + ")";
    probe += "\n) AS given(number, literal)) AS probed ORDER BY number;\n";
    const Outcome meaning = run_postgresql(servers, probe);
    ASSERT_TRUE(meaning.ok) << meaning.error;
    ASSERT_EQ(meaning.rows.size(), literals.size());

    /* The translations, run together on MariaDB. */
    std::vector<std::size_t> translated;
    std::string script;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        std::string statement = "SELECT ";
        for (std::size_t k = 0; k < std::size(kAsked); ++k)
            statement += std::string(k == 0 ? "" : ", ") + with_literal(kAsked[k].input, literals[i]);
        int code = 0;
        const std::optional<std::string> text = mysql_text(statement, code);
        const bool rejected = meaning.rows[i].back() == std::optional<std::string>("t");
        if (!text) {
            ++refused;
            EXPECT_TRUE(rejected) << "refused (" << code << ") although PostgreSQL reads INTERVAL '" << literals[i]
                                  << "'";
            continue;
        }
        EXPECT_FALSE(rejected) << "translated although PostgreSQL refuses INTERVAL '" << literals[i]
                               << "':\n  " << *text;
        if (rejected) continue;
        translated.push_back(i);
        script += *text + ";\n";
    }
    EXPECT_GT(refused, 100u) << "the generator should make PostgreSQL refuse some literals";
    ASSERT_GT(translated.size(), 700u);
    const Outcome outcome = run_mariadb(servers, script);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(outcome.rows.size(), translated.size());
    for (std::size_t t = 0; t < translated.size(); ++t) {
        const Row& expected = meaning.rows[translated[t]];
        const Row& got = outcome.rows[t];
        ASSERT_EQ(got.size(), std::size(kAsked));
        for (std::size_t k = 0; k < std::size(kAsked); ++k)
            EXPECT_TRUE(same_value(expected[k + 1], got[k]))
                << "INTERVAL '" << literals[translated[t]] << "', " << kAsked[k].meaning << ": PostgreSQL "
                << expected[k + 1].value_or("NULL") << ", MariaDB " << got[k].value_or("NULL");
    }
}

/* ---- OVERLAPS ---------------------------------------------------------------------------- */

/* Every pair of ends from four instants in order (dates and a timestamp,
 * so that the types mix) and NULL, and every period given by a start and a
 * length that is negative, zero or positive: reversed, empty, touching and
 * unknown periods in every combination. */
std::vector<std::string> periods() {
    const std::vector<std::string> ends{"CAST(NULL AS date)", "DATE '2004-01-01'", "TIMESTAMP '2004-01-02 00:00:00'",
                                        "TIMESTAMP '2004-01-02 12:00:00'", "DATE '2004-01-03'"};
    std::vector<std::string> made;
    for (const std::string& first : ends)
        for (const std::string& second : ends) made.push_back("(" + first + ", " + second + ")");
    for (const std::string& start : ends)
        for (const char* length : {"INTERVAL '-1 day'", "INTERVAL '0 days'", "INTERVAL '12 hours'"})
            made.push_back("(" + start + ", " + length + ")");
    return made;
}

TEST_F(ServerDifferential, OverlapsMeansWhatPostgresqlComputes) {
    const std::vector<std::string> sides = periods();
    std::vector<std::string> tests;
    for (const std::string& first : sides)
        for (const std::string& second : sides) tests.push_back(first + " OVERLAPS " + second);
    constexpr std::size_t kPerStatement = 100;
    std::string meaning_script, mysql_script;
    for (std::size_t at = 0; at < tests.size(); at += kPerStatement) {
        std::string statement = "SELECT ";
        for (std::size_t i = at; i < std::min(tests.size(), at + kPerStatement); ++i)
            statement += std::string(i == at ? "" : ", ") + tests[i];
        int code = 0;
        const std::optional<std::string> text = mysql_text(statement, code);
        ASSERT_TRUE(text.has_value()) << "refused (" << code << "): " << statement;
        meaning_script += statement + ";\n";
        mysql_script += *text + ";\n";
    }
    const Outcome meaning = run_postgresql(servers, meaning_script);
    ASSERT_TRUE(meaning.ok) << meaning.error;
    const Outcome outcome = run_mariadb(servers, mysql_script);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(meaning.rows.size(), outcome.rows.size());
    std::size_t checked = 0;
    for (std::size_t r = 0; r < meaning.rows.size(); ++r) {
        ASSERT_EQ(meaning.rows[r].size(), outcome.rows[r].size());
        for (std::size_t c = 0; c < meaning.rows[r].size(); ++c, ++checked)
            EXPECT_TRUE(same_value(meaning.rows[r][c], outcome.rows[r][c]))
                << tests[r * kPerStatement + c] << ": PostgreSQL " << meaning.rows[r][c].value_or("NULL")
                << ", MariaDB " << outcome.rows[r][c].value_or("NULL");
    }
    EXPECT_EQ(checked, tests.size());
}

}  // namespace
}  // namespace kestrane_servers
