// Generated server tests of PostgreSQL's functions that MariaDB has under
// the same name: each is called with NULL, negative, zero, empty and
// non-ASCII arguments, in each argument count it takes; the call runs on
// PostgreSQL, its mysql translation on MariaDB, and the two must give the
// same value. A call PostgreSQL rejects must be refused, or rejected by
// MariaDB too, unless a declared limit of the server suite says what
// MariaDB gives instead; a call PostgreSQL computes may be refused only
// for the reasons its form lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kestrane.h"
#include "kestrane_mysql_builder.h"
#include "server_clients.h"
#include "server_fixture.h"
#include "server_results.h"

namespace kestrane_servers {
namespace {

class ServerSameNames : public ServerTest {};

/* ---- the calls ------------------------------------------------------------------ */

/*
 * The values of each kind of argument. Texts and patterns hold no
 * backslash, which the library reads as an escape and PostgreSQL does not,
 * so each call is its own meaning.
 */
const std::map<char, std::vector<std::string>> kValues{
    /* numbers */
    {'n', {"NULL", "-2.5", "-1", "0", "0.5", "1", "2", "7.25", "CAST(-0.75 AS float8)", "CAST(2.5 AS float8)"}},
    /* exponents */
    {'e', {"NULL", "-2", "0", "0.5", "3"}},
    /* integers */
    {'i', {"NULL", "-3", "-1", "0", "1", "2", "5", "10"}},
    /* character codes: of no character too */
    {'c', {"NULL", "65", "233", "8364", "128512", "0", "-1", "55296", "1114112"}},
    /* texts */
    {'t', {"NULL", "''", "'abc'", "'ABC'", "'Ünï é'", "'A bC'", "'b'", "'ßé'", "' x '"}},
    /* booleans */
    {'b', {"CAST(NULL AS boolean)", "TRUE", "FALSE"}},
    /* dates and timestamps, which compare with each other */
    {'d',
     {"CAST(NULL AS date)", "DATE '2004-02-29'", "TIMESTAMP '2004-01-01 10:11:12.5'", "TIMESTAMP '2005-06-07 00:00:00'",
      "DATE '1999-12-31'"}},
    /* times of day */
    {'h', {"CAST(NULL AS time)", "TIME '10:00:00.25'", "TIME '00:00:00'", "TIME '23:59:59'"}},
    /* a value of any kind */
    {'a',
     {"NULL", "'x'", "''", "'Ünï'", "-1", "0", "2.50", "CAST(0.125 AS float8)", "TRUE", "FALSE", "DATE '2004-02-29'",
      "TIMESTAMP '2004-01-01 10:11:12.5'", "TIMESTAMP '2005-06-07 00:00:00'", "TIME '10:00:00.25'"}},
    /* regular expressions: letter case, classes, alternatives, anchors,
     * groups, non-ASCII letters, and patterns that match an empty text */
    {'p', {"'b'", "'B'", "'[a-c]+'", "'é'", "'.'", "'b|c'", "'^a'", "'c$'", "'(b)(c)'", "'x*'", "''", "NULL"}},
    /* replacements */
    {'r', {"'X'", "''", "'é$'", "NULL"}},
    /* regexp_replace's flags */
    {'g', {"'g'", "'i'", "'gi'", "'ic'", "''"}},
    /* formats */
    {'f', {"'%s'", "'a%sb'", "'%s-%s'", "'%%%s'", "'%2$s%1$s'", "'%1$s%s'", "''", "'%s%%'"}},
};

/*
 * A form of a call: its text, in which each $ is an argument of the kind
 * the next letter of `kinds` names; the limit of the server suite's table
 * that explains a NULL from MariaDB where PostgreSQL rejects the call (a
 * quotient by zero, a root of a negative number); whether MariaDB may
 * reject a call whose result PostgreSQL writes as Infinity (MySQL has no
 * infinite double: it rejects the statement, which hides no value); and
 * the detailed codes with which the translation may refuse a call
 * PostgreSQL computes.
 */
struct form {
    const char* call;
    const char* kinds;
    const char* null_limit = nullptr;
    bool infinity = false;
    std::vector<int> refusals = {};
};

const int kEmptyMatch = KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_regexp_replace_empty_match;

const std::vector<form> kForms{
    /* mathematics */
    {"abs($)", "n"},
    {"ceil($)", "n"},
    {"ceiling($)", "n"},
    {"floor($)", "n"},
    {"round($)", "n"},
    {"round($, $)", "ni"},
    {"sign($)", "n"},
    {"sqrt($)", "n", "math-domain"},
    {"exp($)", "n"},
    {"ln($)", "n", "math-domain"},
    {"log($)", "n", "math-domain"},
    {"log10($)", "n", "math-domain"},
    {"power($, $)", "ne"},
    {"pow($, $)", "ne"},
    {"mod($, $)", "ii", "division-by-zero"},
    {"degrees($)", "n"},
    {"radians($)", "n"},
    {"pi() + $", "n"},
    {"acos($)", "n", "math-domain"},
    {"asin($)", "n", "math-domain"},
    {"atan($)", "n"},
    {"atan2($, $)", "nn"},
    {"cos($)", "n"},
    {"cot($)", "n", nullptr, true},
    {"sin($)", "n"},
    {"tan($)", "n"},
    /* texts */
    {"lower($)", "t"},
    {"upper($)", "t"},
    {"length($)", "t"},
    {"char_length($)", "t"},
    {"character_length($)", "t"},
    {"octet_length($)", "t"},
    {"bit_length($)", "t"},
    {"ascii($)", "t"},
    {"chr($)", "c", "character-code"},
    {"lpad($, $)", "ti"},
    {"lpad($, $, $)", "tit"},
    {"rpad($, $)", "ti"},
    {"rpad($, $, $)", "tit"},
    {"ltrim($)", "t"},
    {"rtrim($)", "t"},
    {"repeat($, $)", "ti"},
    {"replace($, $, $)", "ttt"},
    {"reverse($)", "t"},
    {"md5($)", "t"},
    {"position($ IN $)", "tt"},
    {"strpos($, $)", "tt"},
    {"concat($)", "a"},
    {"concat($, $)", "aa"},
    {"concat($, $, $)", "aaa"},
    {"concat_ws($, $)", "ta"},
    {"concat_ws($, $, $, $)", "taaa"},
    {"format($)", "f"},
    {"format($, $)", "fa"},
    {"format($, $, $)", "faa"},
    {"regexp_replace($, $, $)", "tpr"},
    {"regexp_replace($, $, $, $)", "tprg", nullptr, false, {kEmptyMatch}},
    {"regexp_instr($, $)", "tp"},
    {"regexp_substr($, $)", "tp"},
    /* comparisons and NULL */
    {"greatest($)", "n"},
    {"greatest($, $)", "nn"},
    {"least($, $, $)", "nnn"},
    {"greatest($, $, '5')", "nn"},
    {"least($, $)", "tt"},
    {"greatest($, $, $)", "ttt"},
    {"greatest($, $)", "bb"},
    {"least($, $, $)", "ddd"},
    {"greatest($, '2004-06-01')", "d"},
    {"least($, $)", "hh"},
    {"coalesce($, $)", "nn"},
    {"coalesce($, $, $)", "ttt"},
    {"nullif($, $)", "ii"},
    {"nullif($, $)", "tt"},
    /* dates */
    {"date($)", "d"},
};

/* Every combination of the form's values, or a fixed sample of them
 * where there are too many. */
std::vector<std::string> calls_of(const form& shape, std::mt19937& random) {
    std::vector<const std::vector<std::string>*> pools;
    std::size_t combinations = 1;
    for (const char* kind = shape.kinds; *kind != '\0'; ++kind) {
        pools.push_back(&kValues.at(*kind));
        combinations *= pools.back()->size();
    }
    constexpr std::size_t kMost = 120;
    std::vector<std::string> made;
    for (std::size_t n = 0; n < std::min(combinations, kMost); ++n) {
        std::size_t pick = combinations <= kMost ? n : random() % combinations;
        std::string call;
        std::size_t argument = 0;
        for (const char* at = shape.call; *at != '\0'; ++at) {
            if (*at != '$') {
                call += *at;
                continue;
            }
            const std::vector<std::string>& pool = *pools[argument++];
            call += pool[pick % pool.size()];
            pick /= pool.size();
        }
        made.push_back(call);
    }
    return made;
}

/* ---- running them ------------------------------------------------------------------ */

/* PostgreSQL's value of each expression: "v" and its text, "n" for NULL,
 * "e" where PostgreSQL rejects it. */
std::vector<std::string> postgresql_values(const Servers& servers, const std::vector<std::string>& expressions,
                                           std::string& problem) {
    std::string script =
        "CREATE FUNCTION pg_temp.probe(expression text) RETURNS text LANGUAGE plpgsql AS $probe$\n"
        "DECLARE value text;\nBEGIN\n    EXECUTE 'SELECT (' || expression || ')::text' INTO value;\n"
        "    RETURN coalesce('v' || value, 'n');\nEXCEPTION WHEN OTHERS THEN\n    RETURN 'e';\nEND\n$probe$;\n"
        "SELECT pg_temp.probe(expression) FROM (VALUES\n";
    for (std::size_t i = 0; i < expressions.size(); ++i)
        script += (i == 0 ? "    (" : ",\n    (") + std::to_string(i) + ", " + postgresql_literal(expressions[i]) + ")";
    script += "\n) AS given(number, expression) ORDER BY number;\n";
    const Outcome outcome = run_postgresql(servers, script);
    std::vector<std::string> values;
    if (!outcome.ok) {
        problem = outcome.error;
        return values;
    }
    for (const Row& row : outcome.rows) values.push_back(row.empty() || !row[0] ? "" : *row[0]);
    return values;
}

/* MariaDB's value of each statement, a query of one value: nullopt where
 * MariaDB rejects it. The statements run as one script; where one fails,
 * the ones before it are run again for their rows, and the script goes on
 * after it. */
struct mariadb_value {
    bool rejected = false;
    Cell value;
};

std::vector<mariadb_value> mariadb_values(const Servers& servers, const std::vector<std::string>& statements,
                                          std::string& problem) {
    std::vector<mariadb_value> values(statements.size());
    auto script_of = [&](std::size_t from, std::size_t to) {
        std::string script;
        for (std::size_t i = from; i < to; ++i) script += statements[i] + ";\n";
        return script;
    };
    auto take_rows = [&](const Outcome& outcome, std::size_t from, std::size_t to) {
        if (outcome.rows.size() != to - from) {
            problem = "MariaDB returned " + std::to_string(outcome.rows.size()) + " rows for " +
                      std::to_string(to - from) + " statements";
            return false;
        }
        for (std::size_t i = from; i < to; ++i)
            values[i].value = outcome.rows[i - from].empty() ? Cell() : outcome.rows[i - from][0];
        return true;
    };
    std::size_t from = 0;
    while (from < statements.size()) {
        const Outcome outcome = run_mariadb(servers, script_of(from, statements.size()));
        if (outcome.ok) {
            take_rows(outcome, from, statements.size());
            break;
        }
        const std::size_t at = outcome.error.find(" at line ");
        if (at == std::string::npos) {
            problem = outcome.error;
            break;
        }
        const std::size_t failed = from + std::strtoul(outcome.error.c_str() + at + 9, nullptr, 10) - 1;
        if (failed < from || failed >= statements.size()) {
            problem = outcome.error;
            break;
        }
        if (failed > from) {
            const Outcome before = run_mariadb(servers, script_of(from, failed));
            if (!before.ok) {
                problem = before.error;
                break;
            }
            if (!take_rows(before, from, failed)) break;
        }
        values[failed].rejected = true;
        from = failed + 1;
    }
    return values;
}

/* ---- the test ---------------------------------------------------------------------- */

TEST_F(ServerSameNames, EachCallMeansWhatPostgresqlComputes) {
    std::mt19937 random(20040229);
    struct generated {
        const form* shape;
        std::string call;
    };
    std::vector<generated> calls;
    for (const form& shape : kForms)
        for (std::string& call : calls_of(shape, random)) calls.push_back({&shape, std::move(call)});

    std::vector<std::string> expressions;
    for (const generated& each : calls) expressions.push_back(each.call);
    std::string problem;
    const std::vector<std::string> meaning = postgresql_values(servers, expressions, problem);
    ASSERT_EQ(meaning.size(), calls.size()) << problem;

    std::vector<std::string> translations;
    std::vector<std::size_t> translated;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        int code = 0;
        const std::optional<std::string> text = mysql_text("SELECT " + calls[i].call, code);
        if (text) {
            translations.push_back(*text);
            translated.push_back(i);
            continue;
        }
        ++refused;
        const int detail = kestrane_get_detailed_error_code();
        const std::vector<int>& allowed = calls[i].shape->refusals;
        if (meaning[i] == "e") continue;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), detail), allowed.end())
            << calls[i].call << ": refused (" << code << ", " << detail << " "
            << kestrane_get_detailed_error_description() << ") although PostgreSQL computes "
            << meaning[i].substr(1);
    }
    /* The calls PostgreSQL rejects run apart: MariaDB rejects most of them
     * too, and each rejection runs the rest of their script again. */
    std::vector<mariadb_value> values(translations.size());
    for (const bool rejected : {false, true}) {
        std::vector<std::string> group;
        std::vector<std::size_t> places;
        for (std::size_t t = 0; t < translated.size(); ++t)
            if ((meaning[translated[t]] == "e") == rejected) {
                group.push_back(translations[t]);
                places.push_back(t);
            }
        const std::vector<mariadb_value> found = mariadb_values(servers, group, problem);
        ASSERT_TRUE(problem.empty()) << problem;
        for (std::size_t g = 0; g < places.size(); ++g) values[places[g]] = found[g];
    }

    std::map<std::string, std::size_t> limits_seen;
    for (std::size_t t = 0; t < translated.size(); ++t) {
        const generated& each = calls[translated[t]];
        const std::string& expected = meaning[translated[t]];
        const mariadb_value& got = values[t];
        const std::string shown = got.rejected ? "an error" : got.value ? *got.value : "NULL";
        if (expected == "e") {
            if (got.rejected) continue;
            const bool explained = each.shape->null_limit != nullptr && !got.value;
            if (explained) ++limits_seen[each.shape->null_limit];
            EXPECT_TRUE(explained) << each.call << ": PostgreSQL rejects it, MariaDB gives " << shown << "\n  "
                                   << translations[t];
            continue;
        }
        if (got.rejected) {
            const bool explained = each.shape->infinity && expected.find("Infinity") != std::string::npos;
            if (explained) ++limits_seen["infinity"];
            EXPECT_TRUE(explained) << each.call << ": PostgreSQL gives " << expected << ", MariaDB rejects\n  "
                                   << translations[t];
            continue;
        }
        const Cell wanted = expected == "n" ? Cell() : Cell(expected.substr(1));
        EXPECT_TRUE(same_value(wanted, got.value)) << each.call << ": PostgreSQL " << wanted.value_or("NULL")
                                                  << ", MariaDB " << shown << "\n  " << translations[t];
    }
    /* Every limit that explains a difference is declared in the suite's
     * table, and shows on the servers. */
    std::ifstream table(std::string(KESTRANE_TEST_DATA_DIR) + "/server_statements.table");
    std::set<std::string> declared;
    for (std::string line; std::getline(table, line);)
        if (line.rfind("@limit ", 0) == 0) declared.insert(line.substr(7, line.find(' ', 7) - 7));
    for (const form& shape : kForms) {
        if (shape.null_limit == nullptr) continue;
        EXPECT_EQ(declared.count(shape.null_limit), 1u) << shape.null_limit;
    }
    for (const char* limit : {"math-domain", "division-by-zero", "character-code", "infinity"})
        EXPECT_GT(limits_seen[limit], 0u) << limit;
    EXPECT_GT(translated.size(), calls.size() * 9 / 10) << refused << " of " << calls.size() << " calls refused";
}

/*
 * The aggregates of both over the fixture's numbers: no rows, only NULL,
 * one row, negative values and all of them. A quotient of exact numbers
 * (avg, the deviations and variances of integers and decimals) has the
 * known decimal-scale limit: MariaDB's value is PostgreSQL's rounded to
 * the decimals MariaDB shows.
 */
TEST_F(ServerSameNames, AggregatesMeanWhatPostgresqlComputes) {
    const char* const functions[] = {"count", "sum",    "avg",         "max",         "min",     "bit_and",
                                     "bit_or", "bit_xor", "stddev",      "variance",    "stddev_pop", "stddev_samp",
                                     "var_pop", "var_samp"};
    const char* const columns[] = {"i", "j", "big", "n", "f"};
    const char* const rows[] = {"id > 100", "id = 5", "id = 2", "id = 2 OR id = 7", "id > 0"};
    const std::set<std::string> bitwise{"bit_and", "bit_or", "bit_xor"};
    const std::set<std::string> quotients{"avg",         "stddev",  "variance", "stddev_pop",
                                          "stddev_samp", "var_pop", "var_samp"};
    std::vector<std::string> statements;
    std::vector<bool> scaled;
    std::string meaning_script, mysql_script;
    for (const char* function : functions)
        for (const char* column : columns) {
            const bool exact = std::string(column) != "f";
            if (bitwise.count(function) != 0 && !exact) continue;
            if (bitwise.count(function) != 0 && std::string(column) == "n") continue;
            for (const char* where : rows) {
                const std::string statement =
                    "SELECT " + std::string(function) + "(" + column + ") FROM nums WHERE " + where;
                int code = 0;
                const std::optional<std::string> text = mysql_text(statement, code);
                ASSERT_TRUE(text.has_value()) << statement << ": refused (" << code << ")";
                statements.push_back(statement);
                scaled.push_back(exact && quotients.count(function) != 0);
                meaning_script += statement + ";\n";
                mysql_script += *text + ";\n";
            }
        }
    const std::optional<BothOutcomes> both = run_both(servers, meaning_script, mysql_script);
    ASSERT_TRUE(both.has_value());
    const Outcome& meaning = both->postgresql;
    const Outcome& outcome = both->mariadb;
    ASSERT_EQ(meaning.rows.size(), statements.size());
    ASSERT_EQ(outcome.rows.size(), statements.size());
    std::size_t limited = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const Cell& expected = meaning.rows[i][0];
        const Cell& got = outcome.rows[i][0];
        if (same_value(expected, got)) continue;
        /* decimal-scale: the same value, as far as the one with fewer
         * decimals shows it. */
        bool explained = false;
        if (scaled[i] && expected && got) {
            const auto decimals = [](const std::string& number) {
                const std::size_t point = number.find('.');
                return point == std::string::npos ? 0 : static_cast<int>(number.size() - point - 1);
            };
            const long double scale = std::pow(10.0L, std::min(decimals(*expected), decimals(*got)));
            const long double difference =
                std::strtold(expected->c_str(), nullptr) - std::strtold(got->c_str(), nullptr);
            explained = std::fabs(difference) <= 0.5L / scale;
        }
        if (explained) ++limited;
        EXPECT_TRUE(explained) << statements[i] << ": PostgreSQL " << expected.value_or("NULL") << ", MariaDB "
                               << got.value_or("NULL");
    }
    EXPECT_GT(limited, 0u) << "decimal-scale";
}

}  // namespace
}  // namespace kestrane_servers
