// MySQL rewrites nested in themselves. A rewrite that names its operand
// once writes a nesting in a text that grows with the statement; one that
// has to name it more than once (the cube root, a substring's start,
// OVERLAPS ...) would double the text at every level, and is held to the
// repeat budget: the nesting is refused as too large before its text
// passes it, while every ordinary statement stays far below it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "golden.h"
#include "kestrane.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_render_text.h"
#include "nestings.h"

namespace {

struct Translation {
    int code;
    std::string text;
    int detail;
    std::size_t repeated;  // the bytes written more than once
};

Translation translate(const std::string& query) {
    kestrane_init();
    std::string input = query;
    char* output = nullptr;
    const int code = kestrane_translate_query(input.data(), &output, kestrane_get_builder_id(const_cast<char*>("mysql")));
    Translation made{code, output != nullptr ? output : "", kestrane_get_detailed_error_code(),
                     kestrane::rendering.repeated};
    std::free(code == 0 ? output : nullptr);
    return made;
}

constexpr int kTooLarge = KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_too_large;

// How much longer than its statement a translation without repeats may be:
// the cap's rate, which the longest single-naming rewrite per byte of input
// (chr(ascii(...)), some 20 bytes) stays well within.
constexpr std::size_t kLinear = KESTRANE_OUTPUT_CAP_PER_BYTE;

// Nested from 1 to 40 levels: a single-naming rewrite always translates,
// its text within a constant times its statement; any other translates
// within that and the repeat budget, or is refused as too large, having
// counted no more than the budget, and is refused at 40 levels, where its
// text would double forty times.
TEST(RepeatedOperands, NestingStaysLinearOrIsRefusedAsTooLarge) {
    for (const nestings::form& form : nestings::kForms) {
        SCOPED_TRACE(form.name);
        for (int depth = 1; depth <= 40; ++depth) {
            SCOPED_TRACE(depth);
            const std::string query = form.at(depth);
            const Translation got = translate(query);
            const std::size_t budget = kestrane::repeat_budget_for(query.size());
            EXPECT_LE(got.repeated, budget);
            if (form.once) {
                ASSERT_EQ(got.code, 0) << query;
                EXPECT_LE(got.text.size(), kLinear * query.size());
            } else if (got.code == 0) {
                EXPECT_LE(got.text.size(), kLinear * query.size() + budget);
            } else {
                EXPECT_EQ(got.code, -3);
                EXPECT_EQ(got.detail, kTooLarge);
            }
            if (!form.once && depth == 40) {
                EXPECT_EQ(got.code, -3);
            }
        }
    }
}

// A nesting of seven cube roots around a literal repeats it 127 times, a
// rate past the budget's: the longest literal that translates brings the
// repeated bytes within one step (127 bytes) of the budget, and one byte
// more is refused. What the budget allows is allowed to the byte. The
// repeated bytes grow by the same step per byte of the literal, so two
// short literals tell where the longest one lies.
TEST(RepeatedOperands, NestingJustWithinTheBudgetTranslates) {
    const auto roots_around = [](std::size_t length) {
        return "SELECT ||/ ||/ ||/ ||/ ||/ ||/ ||/ '" + std::string(length, 'x') + "'";
    };
    const Translation short_one = translate(roots_around(1000));
    const Translation longer_one = translate(roots_around(2000));
    ASSERT_EQ(short_one.code, 0);
    ASSERT_EQ(longer_one.code, 0);
    const std::size_t step = (longer_one.repeated - short_one.repeated) / 1000;
    ASSERT_EQ(step, 127u);
    const std::size_t fixed = short_one.repeated - step * 1000;
    const std::size_t rest = roots_around(0).size();
    // fixed + step * n <= base + per_byte * (rest + n)
    const std::size_t longest = (KESTRANE_REPEAT_BUDGET_BASE + KESTRANE_REPEAT_BUDGET_PER_BYTE * rest - fixed) /
                                (step - KESTRANE_REPEAT_BUDGET_PER_BYTE);

    const std::string query = roots_around(longest);
    const Translation got = translate(query);
    EXPECT_EQ(got.code, 0);
    EXPECT_GT(got.repeated + step, kestrane::repeat_budget_for(query.size()));
    const Translation past = translate(roots_around(longest + 1));
    EXPECT_EQ(past.code, -3);
    EXPECT_EQ(past.detail, kTooLarge);
}

// The flat statement that repeats the most, OVERLAPS whose periods end
// after an interval (each end written eight times, each start sixteen),
// translates at any length: its rate is far below the budget's.
TEST(RepeatedOperands, FlatRepeatingStatementsTranslateAtAnyLength) {
    for (const std::size_t size : {std::size_t{1} << 10, std::size_t{1} << 16, std::size_t{1} << 20}) {
        std::string query = "SELECT ";
        for (int item = 0; query.size() < size; ++item) {
            const std::string n = std::to_string(item);
            if (item > 0) query += ", ";
            query += "(start_of_the_first_period_" + n + ", INTERVAL '1 day') OVERLAPS (start_of_the_second_period_" +
                     n + ", INTERVAL '2 days')";
        }
        query += " FROM t";
        SCOPED_TRACE(query.size());
        const Translation got = translate(query);
        EXPECT_EQ(got.code, 0);
        EXPECT_GT(got.repeated, 8 * query.size());
        EXPECT_LT(got.repeated, KESTRANE_REPEAT_BUDGET_PER_BYTE / 2 * query.size());
    }
}

// Every statement of the golden files and of the server suite that the
// mysql builder translates repeats less than a twentieth of the budget's
// base (the most, some 12 KiB, an OVERLAPS whose period starts at a CASE
// that holds another): the budget takes nothing from them.
TEST(RepeatedOperands, GoldenAndServerStatementsRepeatFarBelowTheBudget) {
    std::vector<std::string> statements;
    for (const char* file : {"mysql_output.txt", "mysql_functions_output.txt"})
        for (const kestrane_test::GoldenCase& golden : kestrane_test::read_golden(kestrane_test::golden_path(file)))
            if (golden.code == 0) statements.push_back(golden.input);
    // Rows "<postgresql> <mysql> statement [;; reference]"; those the mysql
    // builder refuses are left out.
    std::ifstream table(kestrane_test::golden_path("server_statements.table"));
    ASSERT_TRUE(table.is_open());
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        const std::string mysql = line.substr(first + 1, second - first - 1);
        if (mysql == "-2" || mysql == "-3") continue;
        statements.push_back(line.substr(second + 1, line.find(" ;; ") - second - 1));
    }
    EXPECT_GT(statements.size(), 800u);
    std::size_t most = 0;
    std::string heaviest;
    for (const std::string& statement : statements) {
        const Translation got = translate(statement);
        if (got.repeated > most) {
            most = got.repeated;
            heaviest = statement;
        }
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most * 20, std::size_t{KESTRANE_REPEAT_BUDGET_BASE}) << heaviest;
}

}  // namespace
