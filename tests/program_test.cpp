// The kestrane program, run as a subprocess: arguments, usage, one-shot
// and stream modes, messages and exit statuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ProgramRun {
    std::string output;
    int status;
    std::string errors;  // standard error
};

// Where the program's standard output goes.
enum class Output {
    pipe,       // collected into ProgramRun::output
    full,       // /dev/full: every write fails for want of space
    closed,     // no standard output at all
};

// An unnamed temporary file holding `text`, open for reading and writing
// at its start.
int temporary_file(const std::string& text) {
    char path[] = "/tmp/kestrane_program_test_XXXXXX";
    const int file = mkstemp(path);
    EXPECT_GE(file, 0);
    unlink(path);
    EXPECT_EQ(write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    lseek(file, 0, SEEK_SET);
    return file;
}

// Runs the program with the arguments, `input` on its standard input, and
// collects its standard output, standard error and exit status.
ProgramRun run(const std::vector<std::string>& arguments, const std::string& input = "",
               Output output = Output::pipe) {
    const int input_file = temporary_file(input);
    const int error_file = temporary_file("");

    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(input_file, 0);
        dup2(error_file, 2);
        if (output == Output::pipe) dup2(pipe_ends[1], 1);
        if (output == Output::full) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
        }
        if (output == Output::closed) close(1);
        close(pipe_ends[1]);
        close(pipe_ends[0]);
        std::vector<char*> argv{const_cast<char*>(KESTRANE_PROGRAM)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(KESTRANE_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    close(input_file);
    ProgramRun result{{}, -1, {}};
    char buffer[4096];
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, got);
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    lseek(error_file, 0, SEEK_SET);
    for (ssize_t got; (got = read(error_file, buffer, sizeof buffer)) > 0;) result.errors.append(buffer, got);
    close(error_file);
    return result;
}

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
