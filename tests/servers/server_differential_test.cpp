// Generated differential tests on the servers: properties over many inputs,
// with PostgreSQL as the oracle. Each input is translated through the mysql
// builder; its meaning runs on PostgreSQL, the translation on MariaDB, and
// the two must give the same values, or the translation must be refused
// exactly where PostgreSQL refuses the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

/* Periods of every pair of `ends` (NULL among them), and of every end
 * followed by each of `lengths`: reversed, empty, touching and unknown
 * periods in every combination. */
std::vector<std::string> periods(const std::vector<std::string>& ends, const std::vector<std::string>& lengths) {
    std::vector<std::string> made;
    for (const std::string& first : ends)
        for (const std::string& second : ends) made.push_back("(" + first + ", " + second + ")");
    for (const std::string& start : ends)
        for (const std::string& length : lengths) made.push_back("(" + start + ", " + length + ")");
    return made;
}

/* Every side of `firsts` OVERLAPS every side of `seconds`, translated, run
 * on MariaDB and compared with PostgreSQL's values. */
void expect_overlaps_as_postgresql(const Servers& servers, const std::vector<std::string>& firsts,
                                   const std::vector<std::string>& seconds) {
    std::vector<std::string> tests;
    for (const std::string& first : firsts)
        for (const std::string& second : seconds) tests.push_back(first + " OVERLAPS " + second);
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
    const std::optional<BothOutcomes> both = run_both(servers, meaning_script, mysql_script);
    ASSERT_TRUE(both.has_value());
    const Outcome& meaning = both->postgresql;
    const Outcome& outcome = both->mariadb;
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

/* Four instants in order, dates and timestamps so that the types mix. */
TEST_F(ServerDifferential, OverlapsMeansWhatPostgresqlComputes) {
    const std::vector<std::string> sides =
        periods({"CAST(NULL AS date)", "DATE '2004-01-01'", "TIMESTAMP '2004-01-02 00:00:00'",
                 "TIMESTAMP '2004-01-02 12:00:00'", "DATE '2004-01-03'"},
                {"INTERVAL '-1 day'", "INTERVAL '0 days'", "INTERVAL '12 hours'"});
    expect_overlaps_as_postgresql(servers, sides, sides);
}

/* Times of day: a time plus an interval wraps at midnight (by an interval
 * of either sign, of more than a day, of days and months that leave a
 * time as it is), and 24:00:00 is the next midnight. Starts given by a
 * length on the first side meet every kind of period on the second, and
 * the other way round. */
TEST_F(ServerDifferential, OverlapsOfTimesWrapsAtMidnight) {
    const std::vector<std::string> ends{"CAST(NULL AS time)", "TIME '00:00'", "TIME '06:00:00.5'",
                                        "TIME '23:30'", "TIME '24:00:00'"};
    const std::vector<std::string> lengths{"INTERVAL '1 hour'", "INTERVAL '-1 hour'", "INTERVAL '30 minutes'",
                                           "INTERVAL '25 hours'", "INTERVAL '1 day 2 months'",
                                           "INTERVAL '-13:00:00.25'"};
    const std::vector<std::string> all = periods(ends, lengths);
    std::vector<std::string> started;
    for (const std::string& side : all)
        if (side.find("INTERVAL") != std::string::npos) started.push_back(side);
    expect_overlaps_as_postgresql(servers, started, all);
    expect_overlaps_as_postgresql(servers, all, {"(TIME '23:00', INTERVAL '2 hours')", "('23:00', INTERVAL '2 hours')",
                                                 "(TIME '01:00', INTERVAL '-3 hours')"});
}

/* ---- integer quotients ------------------------------------------------------------------- */

/* What PostgreSQL computes a generated expression as, for choosing where
 * it may stand: an untyped NULL only as an argument beside a value (alone
 * PostgreSQL cannot type it), and modulo only of integers and numerics. */
enum class value_kind { integer, numeric, floating, untyped_null };

struct generated {
    std::string text;
    value_kind kind;
};

value_kind wider(value_kind a, value_kind b) {
    if (a == value_kind::untyped_null) return b;
    if (b == value_kind::untyped_null) return a;
    return std::max(a, b);
}

/*
 * Random expressions of integers and other numbers through the functions,
 * operators and CASE whose integer result PostgreSQL keeps: abs, mod, %,
 * unary minus, coalesce, nullif, greatest, least, CASE, + - *, a quotient,
 * over the rows of nums (integers cast from its columns, its numeric and
 * float columns), or, for `aggregated` expressions, over sum, min, max and
 * count of such expressions. Values stay small enough for int2 and int4
 * (a product has a small literal factor; int2 values are 3 at most), and
 * divisors and moduli are literals other than 0, so PostgreSQL computes
 * every one. greatest and least take no NULL: MySQL's give NULL for one,
 * PostgreSQL's skip it, which is no question of types.
 */
class quotient_generator {
public:
    quotient_generator(std::mt19937& random, bool aggregated) : random_(random), aggregated_(aggregated) {}

    generated expression(int depth, bool nonnull = false, bool in_rows = false) {
        const bool rows = in_rows || !aggregated_;
        if (depth == 0 || pick(4) == 0) return leaf(nonnull, rows, depth);
        switch (pick(nonnull ? 9 : 13)) {
            case 0: return wrap("abs(", operand(depth, nonnull, rows), ")");
            case 1: return modulo(depth, nonnull, rows, true);
            case 2: return modulo(depth, nonnull, rows, false);
            case 3: return wrap("- (", operand(depth, nonnull, rows), ")");
            case 4: return infix(depth, nonnull, rows, pick(2) == 0 ? " + " : " - ", operand(depth, nonnull, rows));
            case 5: return infix(depth, nonnull, rows, " * ", {std::to_string(static_cast<int>(pick(7)) - 3),
                                                               value_kind::integer});
            case 6: {
                const generated value = operand(depth, nonnull, rows);
                return {"(" + value.text + " / " + pick_of({"2", "4", "-2"}) + ")", value.kind};
            }
            case 7: return call(pick(2) == 0 ? "greatest" : "least", expression(depth - 1, true, rows),
                                expression(depth - 1, true, rows));
            case 8: {
                const generated then = expression(depth - 1, nonnull, rows);
                const generated otherwise = expression(depth - 1, nonnull, rows);
                return {"CASE WHEN " + condition(rows) + " THEN " + then.text + " ELSE " + otherwise.text + " END",
                        wider(then.kind, otherwise.kind)};
            }
            case 9: return beside_null("coalesce", depth, rows);
            case 10: return beside_null("nullif", depth, rows);
            case 11: {
                const generated then = operand(depth, false, rows);
                return {"CASE WHEN " + condition(rows) + " THEN " + then.text + " END", then.kind};
            }
            default: return call("coalesce", expression(depth - 1, false, rows), expression(depth - 1, true, rows));
        }
    }

private:
    unsigned pick(unsigned count) { return static_cast<unsigned>(random_() % count); }
    std::string pick_of(std::initializer_list<const char*> choices) { return choices.begin()[pick(choices.size())]; }

    static generated wrap(const std::string& before, const generated& inner, const std::string& after) {
        return {before + inner.text + after, inner.kind};
    }
    static generated call(const std::string& name, const generated& first, const generated& second) {
        return {name + "(" + first.text + ", " + second.text + ")", wider(first.kind, second.kind)};
    }

    /* A typed operand: never an untyped NULL. */
    generated operand(int depth, bool nonnull, bool rows) { return expression(depth - 1, nonnull, rows); }

    /* An argument that may be an untyped NULL. */
    generated argument(int depth, bool rows) {
        if (pick(4) == 0) return {"NULL", value_kind::untyped_null};
        return expression(depth - 1, false, rows);
    }

    /* coalesce or nullif of a NULL, or of two values, beside a typed one. */
    generated beside_null(const char* name, int depth, bool rows) {
        const generated typed = expression(depth - 1, false, rows);
        const generated other = argument(depth, rows);
        return pick(2) == 0 ? call(name, typed, other) : call(name, other, typed);
    }

    /* mod(x, k) or x % k of an integer or a numeric x; a float is made a
     * number of its own first (PostgreSQL has no modulo of a float). */
    generated modulo(int depth, bool nonnull, bool rows, bool function) {
        generated value = operand(depth, nonnull, rows);
        if (value.kind == value_kind::floating) value = {"CAST(" + value.text + " AS numeric)", value_kind::numeric};
        const std::string by = pick_of({"2", "3", "-4", "7"});
        if (function) return {"mod(" + value.text + ", " + by + ")", value.kind};
        return {"(" + value.text + " % " + by + ")", value.kind};
    }

    generated infix(int depth, bool nonnull, bool rows, const char* piece, const generated& second) {
        const generated first = operand(depth, nonnull, rows);
        return {"(" + first.text + piece + second.text + ")", wider(first.kind, second.kind)};
    }

    std::string condition(bool rows) {
        if (rows) return pick_of({"id % 2 = 0", "id > 3", "i IS NULL", "j < 0"});
        return pick_of({"count(*) > 3", "TRUE", "1 > 2", "max(id) = 7"});
    }

    generated leaf(bool nonnull, bool rows, int depth) {
        if (!rows) {
            /* An aggregate of an expression of the rows, or a constant. */
            if (pick(5) == 0) return {std::to_string(static_cast<int>(pick(41)) - 20), value_kind::integer};
            if (pick(6) == 0) return {"count(*)", value_kind::integer};
            const std::string name = pick_of({"sum", "min", "max", "sum", "count"});
            const generated summed = expression(std::max(depth - 1, 1), true, true);
            return {name + "(" + summed.text + ")", name == "count" ? value_kind::integer : summed.kind};
        }
        if (nonnull) {
            switch (pick(6)) {
                case 0: return {"CAST(id AS int4)", value_kind::integer};
                case 1: return {"CAST(id % 3 AS int2)", value_kind::integer};
                case 2: return {pick_of({"int2 '-3'", "int8 '5'", "bigint '-4'"}), value_kind::integer};
                case 3: return {pick_of({"2.5", "-0.5"}), value_kind::numeric};
                case 4: return {"CAST(1.5 AS float8)", value_kind::floating};
                default: return {std::to_string(static_cast<int>(pick(41)) - 20), value_kind::integer};
            }
        }
        switch (pick(9)) {
            case 0: return {"CAST(i AS int4)", value_kind::integer};
            case 1: return {"CAST(i AS int8)", value_kind::integer};
            case 2: return {"CAST(CASE WHEN j > 3 THEN NULL ELSE id % 3 END AS int2)", value_kind::integer};
            case 3: return {"CAST(NULL AS int4)", value_kind::integer};
            case 4: return {"n", value_kind::numeric};
            case 5: return {"f", value_kind::floating};
            case 6: return {pick_of({"int2 '-3'", "int8 '5'", "2.5"}),
                            value_kind::integer};  // 2.5 is a numeric, but no modulo depends on it
            default: return {std::to_string(static_cast<int>(pick(41)) - 20), value_kind::integer};
        }
    }

    std::mt19937& random_;
    bool aggregated_;
};

/* Whether MariaDB's value of a quotient is PostgreSQL's: NULL for NULL; an
 * integer exactly (so that a quotient that kept its fraction is told from
 * the integer one); any other number up to the digits MySQL gives a
 * quotient of exact numbers (4 more than its operands', see the limit
 * decimal-scale). */
bool same_quotient(const Cell& postgresql, const Cell& mariadb) {
    if (!postgresql || !mariadb) return !postgresql && !mariadb;
    const long double expected = std::strtold(postgresql->c_str(), nullptr);
    const long double got = std::strtold(mariadb->c_str(), nullptr);
    if (postgresql->find_first_of(".eE") == std::string::npos) return expected == got;
    return std::fabs(expected - got) <= 1e-3L * std::max(1.0L, std::fabs(expected));
}

/* Each expression divided by an integer, as PostgreSQL computes it and as
 * MariaDB computes its translation, over the rows of nums (or their
 * aggregates), many in a statement. */
void expect_quotients_as_postgresql(const Servers& servers, bool aggregated, std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    quotient_generator generate(random, aggregated);
    std::vector<std::string> quotients;
    for (int i = 0; i < count; ++i)
        quotients.push_back("(" + generate.expression(3).text + ") / " +
                            std::to_string(std::array{2, 3, -2, 4, 7}[random() % 5]));
    const std::string from = aggregated ? " FROM nums" : " FROM nums ORDER BY id";
    constexpr std::size_t kPerStatement = 40;
    std::string meaning_script, mysql_script;
    std::size_t integer_quotients = 0;
    for (std::size_t at = 0; at < quotients.size(); at += kPerStatement) {
        std::string statement = "SELECT ";
        for (std::size_t i = at; i < std::min(quotients.size(), at + kPerStatement); ++i)
            statement += std::string(i == at ? "" : ", ") + quotients[i];
        statement += from;
        int code = 0;
        const std::optional<std::string> text = mysql_text(statement, code);
        ASSERT_TRUE(text.has_value()) << "refused (" << code << "): " << statement;
        for (std::size_t found = text->find(" DIV "); found != std::string::npos; found = text->find(" DIV ", found + 1))
            ++integer_quotients;
        meaning_script += statement + ";\n";
        mysql_script += *text + ";\n";
    }
    /* Both kinds of quotient are asked. */
    EXPECT_GT(integer_quotients, static_cast<std::size_t>(count) / 5);
    const std::optional<BothOutcomes> both = run_both(servers, meaning_script, mysql_script);
    ASSERT_TRUE(both.has_value());
    const Outcome& meaning = both->postgresql;
    const Outcome& outcome = both->mariadb;
    const std::size_t rows_each = aggregated ? 1 : 7;
    std::size_t real_quotients = 0;
    for (std::size_t r = 0; r < meaning.rows.size(); ++r) {
        ASSERT_EQ(meaning.rows[r].size(), outcome.rows[r].size());
        for (std::size_t c = 0; c < meaning.rows[r].size(); ++c) {
            const Cell& expected = meaning.rows[r][c];
            if (expected && expected->find('.') != std::string::npos) ++real_quotients;
            EXPECT_TRUE(same_quotient(expected, outcome.rows[r][c]))
                << quotients[(r / rows_each) * kPerStatement + c] << " (row " << r % rows_each + 1
                << "): PostgreSQL " << expected.value_or("NULL") << ", MariaDB "
                << outcome.rows[r][c].value_or("NULL");
        }
    }
    EXPECT_GT(real_quotients, 0u);
}

TEST_F(ServerDifferential, QuotientsOfIntegerExpressionsAreIntegers) {
    expect_quotients_as_postgresql(servers, false, 20240707, 320);
}

TEST_F(ServerDifferential, QuotientsOfAggregatesAreIntegers) {
    expect_quotients_as_postgresql(servers, true, 19991231, 320);
}

}  // namespace
}  // namespace kestrane_servers
