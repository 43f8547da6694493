// The kestrane program, run as a subprocess: arguments, usage, one-shot
// and stream modes, messages and exit statuses.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using kestrane_test::Output;
using kestrane_test::ProgramRun;
using kestrane_test::run;

const std::string kUsage =
    "KESTRANE - simple front-end for kestrane\n"
    "Translates one SQL statement, or a stream of statements separated by empty lines,\n"
    "into PostgreSQL, MySQL or a diagnostic view of its parse tree.\n"
    "\n"
    "Usage:\n"
    "kestrane [--postgresql|--mysql|--type_view] [<query>|-]\n"
    "\n";
using namespace std::string_literals;

const std::string kThanks = "Thank you for using kestrane!\n";
const std::string kSyntaxError = "Error: syntax error\n";

TEST(Program, ArgumentsAndUsage) {
    const struct {
        std::vector<std::string> arguments;
        std::string output;
        int status;
    } cases[] = {
        {{}, kUsage, 1},
        {{"--postgresql"}, kUsage, 1},                      // a builder option alone
        {{"--x"}, "Error: no such builder\n", 1},            // checked before the query
        {{"--x", "SELECT a"}, "Error: no such builder\n", 1},
        {{"--postgres", "SELECT a"}, "Error: no such builder\n", 1},
        {{"SELECT a FROM t WHERE b = 1"}, "SELECT a FROM t WHERE b = 1\n", 0},
        {{"--POSTGRESQL", "select a from t"}, "SELECT a FROM t\n", 0},
        {{"--MySQL", "SELECT a || b FROM t LIMIT 10 OFFSET 20"}, "SELECT CONCAT(a, b) FROM t LIMIT 20,10\n", 0},
        // a failing MySQL translation names its reason on a line of its own
        {{"--mysql", "SELECT 5 !"}, "Error: can not translate\nFACTORIAL operator not implemented in MySQL backend\n", 1},
        {{"--mysql", "SELECT CAST(a AS foo)"}, "Error: can not translate\n", 1},
        {{"SELECT a", "ignored", "arguments"}, "SELECT a\n", 0},
        {{"--TREE", "SELECT a"}, "main [0]\n  select [0]\n    distinct_select_list [0]\n"
                                 "      select_list [0]\n        select_item [0]\n"
                                 "          expression [0]\n            column_reference [0]\n"
                                 "              identifier [0]\n\n", 0},
        // "--" alone is the query itself: a comment, so nothing to parse.
        {{"--"}, kSyntaxError + "Error: invalid query\n", 1},
        {{"SELECT FROM"}, kSyntaxError + "Error: invalid query\n", 1},
    };
    for (const auto& c : cases) {
        const ProgramRun result = run(c.arguments);
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
        EXPECT_EQ(result.output, c.output) << shown;
        EXPECT_EQ(result.status, c.status) << shown;
    }
}

TEST(Program, StreamMode) {
    const std::string long_select = "SELECT " + std::string(290, 'x');
    // Lines whose length is a multiple of a small read size: a reader that
    // takes lines in pieces sees their line break arrive alone, as if it
    // were an empty line.
    const std::string line_of_255 = "SELECT a" + std::string(247, ' ');
    const std::string line_of_510 = "SELECT a" + std::string(502, ' ');
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        std::string output;
        int status;
    } cases[] = {
        {"empty input", {"-"}, "", kThanks, 0},
        {"empty query", {"-"}, "\n", kThanks, 0},
        {"two queries then an empty one", {"-"}, "SELECT a\n\nSELECT b\nFROM t\n\n\nSELECT c\n\n",
         "SELECT a\nSELECT b FROM t\n" + kThanks, 0},
        {"builder option", {"--TREE", "-"}, "SELECT a\n\n",
         "main [0]\n  select [0]\n    distinct_select_list [0]\n      select_list [0]\n"
         "        select_item [0]\n          expression [0]\n            column_reference [0]\n"
         "              identifier [0]\n\n" + kThanks, 0},
        {"input ends inside a query", {"-"}, "SELECT a\nFROM t", "SELECT a FROM t\n" + kThanks, 0},
        {"input ends after a line of a query", {"-"}, "SELECT a\n", "SELECT a\n" + kThanks, 0},
        {"a failing query ends the run", {"-"}, "SELECT a\n\nSELECT (\n\nSELECT b\n\n",
         "SELECT a\n" + kSyntaxError + "Error: invalid query\n", 1},
        {"a failing MySQL query gives the short message only", {"--mysql", "-"}, "SELECT a || b\n\nSELECT 5 !\n\n",
         "SELECT CONCAT(a, b)\nError: can not translate\n", 1},
        {"a failing last query without empty line", {"-"}, "SELECT (",
         kSyntaxError + "Error: invalid query\n", 1},
        {"a line longer than 255 characters", {"-"}, long_select + "\n\n", long_select + "\n" + kThanks, 0},
        {"a line of 255 characters", {"-"}, line_of_255 + "\nFROM t\n\n", "SELECT a FROM t\n" + kThanks, 0},
        {"a line of 510 characters", {"-"}, line_of_510 + "\nFROM t\n\n", "SELECT a FROM t\n" + kThanks, 0},
        {"a line of 255 characters ends a query", {"-"}, line_of_255 + "\n\nSELECT b\n\n",
         "SELECT a\nSELECT b\n" + kThanks, 0},
        {"a last line of one character without line break", {"-"}, "SELECT a FROM t WHERE b =\n1",
         "SELECT a FROM t WHERE b = 1\n" + kThanks, 0},
        {"a last query of one character without line break", {"-"}, "SELECT a\n\n1",
         "SELECT a\n" + kSyntaxError + "Error: invalid query\n", 1},
        // The library reads a query up to its first NUL byte: a query that
        // holds one is refused, never translated in part.
        {"a NUL byte in a query", {"-"}, "SELECT 1\0 FROM t\n\n"s, "Error: invalid query\n", 1},
        {"a NUL byte in a later query", {"-"}, "SELECT a\n\nSELECT 1\0\n\nSELECT b\n\n"s,
         "SELECT a\nError: invalid query\n", 1},
        {"a line of a NUL byte alone is no empty line", {"-"}, "SELECT a\n\0\nFROM t\n\n"s,
         "Error: invalid query\n", 1},
        {"a NUL byte at the end of the input", {"-"}, "SELECT 1\n\0"s, "Error: invalid query\n", 1},
        // An empty line ends a query only outside literals, quoted names and
        // comments; inside one it is part of the query.
        {"an empty line in a literal", {"-"}, "SELECT 'a\\'\n\nDELETE FROM t\n\n'\n\n",
         "SELECT E'a''\n\nDELETE FROM t\n\n'\n" + kThanks, 0},
        {"an empty line in a literal after a doubled quote", {"--mysql", "-"}, "SELECT 'it''s\n\nx'\n\n",
         "SELECT 'it''s\n\nx'\n" + kThanks, 0},
        {"an empty line in a quoted name", {"-"}, "SELECT \"a\n\nb\" FROM t\n\n", "SELECT \"a\n\nb\" FROM t\n" + kThanks, 0},
        {"an empty line in a nested block comment", {"-"}, "SELECT 1 /* a\n\n/* b */\n\n*/ + 2\n\nSELECT 3\n\n",
         "SELECT 1 + 2\nSELECT 3\n" + kThanks, 0},
        {"a quote in a line comment starts no literal", {"-"}, "SELECT 1 -- it's\n\nSELECT 2\n\n",
         "SELECT 1\nSELECT 2\n" + kThanks, 0},
        {"comment marks in a literal start no comment", {"-"}, "SELECT '-- /*'\n\nSELECT 2 /* it's */\n\n",
         "SELECT '-- /*'\nSELECT 2\n" + kThanks, 0},
        {"a literal ends at the quote after an escaped backslash", {"-"}, "SELECT 'a\\\\'\n\nSELECT 'b'\n\n",
         "SELECT E'a\\\\'\nSELECT 'b'\n" + kThanks, 0},
        {"a literal that never ends takes the rest of the input", {"-"}, "SELECT 'a\n\nSELECT 2\n\n",
         "Unknow character\nError: invalid query\n", 1},
    };
    for (const auto& c : cases) {
        const ProgramRun result = run(c.arguments, c.input);
        EXPECT_EQ(result.output, c.output) << c.what;
        EXPECT_EQ(result.status, c.status) << c.what;
    }
}

// A program at the other end of the pipes sends a query, waits for its
// answer, and only then sends the next: every answer must reach it while
// the program waits for more input, not when the program ends.
TEST(Program, StreamAnswersEachQueryBeforeReadingTheNext) {
    int to_program[2], from_program[2];
    ASSERT_EQ(pipe(to_program), 0);
    ASSERT_EQ(pipe(from_program), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(to_program[0], 0);
        dup2(from_program[1], 1);
        close(to_program[1]);
        close(from_program[0]);
        execl(KESTRANE_PROGRAM, KESTRANE_PROGRAM, "--mysql", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_program[0]);
    close(from_program[1]);
    // Reads what the program has written until `expected` is complete, or
    // gives up after ten seconds without a byte.
    auto answer = [&](std::size_t expected) {
        std::string got;
        char buffer[256];
        while (got.size() < expected) {
            pollfd readable{from_program[0], POLLIN, 0};
            if (poll(&readable, 1, 10000) <= 0) break;
            const ssize_t n = read(from_program[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    };
    const struct {
        std::string query, answer;
    } conversation[] = {
        {"SELECT a || b\nFROM t\n\n", "SELECT CONCAT(a, b) FROM t\n"},
        {"SELECT 1\n\n", "SELECT 1\n"},
        {"DELETE FROM t\n\n", "DELETE FROM t\n"},
    };
    for (const auto& exchange : conversation) {
        ASSERT_EQ(write(to_program[1], exchange.query.data(), exchange.query.size()),
                  static_cast<ssize_t>(exchange.query.size()));
        EXPECT_EQ(answer(exchange.answer.size()), exchange.answer) << exchange.query;
    }
    close(to_program[1]);
    EXPECT_EQ(answer(kThanks.size()), kThanks);
    close(from_program[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

// A gathered query may hold 4095 characters, line breaks included.
TEST(Program, StreamQueryLengthLimit) {
    auto query_of = [](std::size_t length) {
        // "SELECT a" and then lines of blanks, each line at most 254
        // characters plus its line break, adding up to `length`.
        std::string query = "SELECT a\n";
        while (query.size() < length) {
            const std::size_t line = std::min<std::size_t>(length - query.size(), 200);
            query += std::string(line - 1, ' ') + "\n";
        }
        return query;
    };
    const std::string at_limit = query_of(4095);
    ASSERT_EQ(at_limit.size(), 4095u);
    ProgramRun accepted = run({"-"}, at_limit + "\n");
    EXPECT_EQ(accepted.output, "SELECT a\n" + kThanks);
    EXPECT_EQ(accepted.status, 0);

    ProgramRun refused = run({"-"}, "SELECT b\n\n" + query_of(4096) + "\nSELECT c\n\n");
    EXPECT_EQ(refused.output, "SELECT b\nQuery too long\n");
    EXPECT_EQ(refused.status, 1);

    // Lines are read whole, and one line counts like several.
    const std::string one_line = "SELECT a" + std::string(4086, ' ') + "\n";
    ASSERT_EQ(one_line.size(), 4095u);
    accepted = run({"-"}, one_line + "\n");
    EXPECT_EQ(accepted.output, "SELECT a\n" + kThanks);
    EXPECT_EQ(accepted.status, 0);
    refused = run({"-"}, "SELECT b\n\nSELECT a" + std::string(100000, ' ') + "\n\nSELECT c\n\n");
    EXPECT_EQ(refused.output, "SELECT b\nQuery too long\n");
    EXPECT_EQ(refused.status, 1);

    // The empty lines inside a literal count like any other.
    const std::string literal_at_limit = "SELECT '" + std::string(4085, '\n') + "'\n";
    ASSERT_EQ(literal_at_limit.size(), 4095u);
    accepted = run({"--mysql", "-"}, literal_at_limit + "\n");
    EXPECT_EQ(accepted.output, literal_at_limit + kThanks);
    EXPECT_EQ(accepted.status, 0);
    refused = run({"-"}, "SELECT '" + std::string(4086, '\n') + "'\n\nSELECT c\n\n");
    EXPECT_EQ(refused.output, "Query too long\n");
    EXPECT_EQ(refused.status, 1);
}

// Answers that cannot be written make the run fail, whether the output
// fails at the first write or only once a stream has filled its buffer.
TEST(Program, OutputThatCannotBeWrittenFails) {
    std::string many_queries;
    for (int i = 0; i < 2000; ++i) many_queries += "SELECT a" + std::to_string(i) + "\n\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
    } cases[] = {
        {"one query", {"SELECT 1"}, ""},
        {"a stream", {"-"}, "SELECT 1\n\n"},
        {"an empty stream", {"-"}, ""},
        {"a long stream", {"--mysql", "-"}, many_queries},
    };
    for (const Output output : {Output::full, Output::closed}) {
        for (const auto& c : cases) {
            const ProgramRun result = run(c.arguments, c.input, output);
            const std::string what = std::string(c.what) + (output == Output::full ? " to a full device" : " to no output");
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_NE(result.errors.find("Error: can not write the output"), std::string::npos) << what;
        }
    }
}

}  // namespace
