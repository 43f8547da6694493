// The server suite: translations checked on real servers. Each statement of
// tests/data/server_statements.table is translated through the postgresql
// and mysql builders; its meaning (the statement itself, or the reference
// text its row gives) runs on PostgreSQL, the postgresql text on PostgreSQL
// and the mysql text on MariaDB, and each translation's outcome must be the
// one its row expects. The servers are those of scripts/servers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "kestrane.h"
#include "server_clients.h"
#include "server_fixture.h"
#include "server_results.h"

namespace kestrane_servers {
namespace {

/* ---- the servers -------------------------------------------------------------- */

class ServerSuite : public ServerTest {};

/* ---- translating ----------------------------------------------------------------- */

/* The library's parser writes "Error: syntax error" on standard output for
 * each statement it cannot read; while statements are translated in bulk,
 * standard output goes nowhere. */
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved_ >= 0) {
            dup2(saved_, 1);
            close(saved_);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

struct Translation {
    int code = 0;
    std::string text;
    int detail = 0;
    std::string detail_text;
};

Translation translate(const std::string& input, const char* builder_name) {
    kestrane_init();
    Translation translation;
    std::string query = input;
    char* output = nullptr;
    translation.code = kestrane_translate_query(query.data(), &output,
                                                kestrane_get_builder_id(const_cast<char*>(builder_name)));
    if (translation.code == 0) {
        translation.text = output;
        std::free(output);
    } else {
        translation.detail = kestrane_get_detailed_error_code();
        const char* detail = kestrane_get_detailed_error_description();
        if (detail != nullptr) translation.detail_text = detail;
    }
    return translation;
}

std::string show(const Translation& translation) {
    if (translation.code == 0) return translation.text;
    std::string shown = "refused with " + std::to_string(translation.code);
    if (translation.detail != 0)
        shown += " (" + std::to_string(translation.detail) + ": " + translation.detail_text + ")";
    return shown;
}

/* ---- running -------------------------------------------------------------------------- */

enum class Target { postgresql, mariadb };

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string first_word(const std::string& statement) {
    const std::size_t start = statement.find_first_not_of(" \t\n");
    if (start == std::string::npos) return "";
    std::size_t end = start;
    while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end]))) ++end;
    return upper(statement.substr(start, end - start));
}

/* The table an INSERT, UPDATE or DELETE changes, as each server names it
 * (a double-quoted name in backquotes on MariaDB); empty for a query. */
struct ChangedTable {
    std::string postgresql;
    std::string mariadb;
};

std::optional<ChangedTable> changed_table(const std::string& statement) {
    const std::string word = first_word(statement);
    if (word != "INSERT" && word != "UPDATE" && word != "DELETE") return std::nullopt;
    std::istringstream words(statement);
    std::string token;
    words >> token;
    if (word != "UPDATE") words >> token; /* INTO, FROM */
    std::string name;
    words >> std::ws;
    if (words.peek() == '"') {
        words.get();
        std::getline(words, name, '"');
        return ChangedTable{"\"" + name + "\"", "`" + name + "`"};
    }
    while (words && (std::isalnum(words.peek()) || words.peek() == '_')) name += static_cast<char>(words.get());
    return ChangedTable{name, name};
}

/* The statement in a transaction that is rolled back, with the table it
 * changes (named as the row's input names it) read before the end. The
 * statement ends on a line of its own, so that a comment at its end cannot
 * swallow the semicolon. */
std::string script(const std::string& statement, const std::optional<ChangedTable>& table, Target target) {
    std::string text = "BEGIN;\n" + statement + "\n;\n";
    if (table)
        text += "SELECT * FROM " + (target == Target::postgresql ? table->postgresql : table->mariadb) +
                " ORDER BY 1;\n";
    return text + "ROLLBACK;\n";
}

Outcome run(const Servers& servers, const std::string& statement, const std::optional<ChangedTable>& table,
            Target target) {
    return target == Target::postgresql ? run_postgresql(servers, script(statement, table, target))
                                        : run_mariadb(servers, script(statement, table, target));
}

/* ---- the table of statements ------------------------------------------------------ */

/* What a row says a translation gives. */
struct Expectation {
    enum Kind { same, refused, limit, fault } kind = same;
    int code = 0;     /* refused */
    std::string name; /* limit, fault */
};

/* What a translation gave. */
struct Observed {
    enum Kind { same, differs, rejected, refused } kind = same;
    int code = 0;
};

struct Case {
    int line = 0;
    std::string group; /* the comment above the row's group */
    Expectation postgresql;
    Expectation mysql;
    std::string input;
    std::string reference; /* the input when the row gives none */
};

struct Table {
    std::vector<Case> cases;
    std::map<std::string, std::string> limits; /* name -> why */
    std::map<std::string, std::string> faults;
    /* Golden statements whose postgresql text PostgreSQL rejects for a
     * known fault: statement -> the fault's name. */
    std::map<std::string, std::string> golden_faults;
    std::vector<std::string> problems;
};

const char kTableFile[] = "server_statements.table";

std::string table_path() { return std::string(KESTRANE_TEST_DATA_DIR) + "/" + kTableFile; }

std::optional<Expectation> read_expectation(const std::string& word) {
    Expectation expectation;
    if (word == "=") return expectation;
    if (word == "-2" || word == "-3") {
        expectation.kind = Expectation::refused;
        expectation.code = std::stoi(word);
        return expectation;
    }
    for (const auto& [prefix, kind] : {std::pair{"limit:", Expectation::limit}, std::pair{"fault:", Expectation::fault}}) {
        const std::string start = prefix;
        if (word.rfind(start, 0) == 0 && word.size() > start.size()) {
            expectation.kind = kind;
            expectation.name = word.substr(start.size());
            return expectation;
        }
    }
    return std::nullopt;
}

/* The table's rows and declarations, and every mistake in them. */
Table read_table(std::istream& file) {
    Table table;
    std::string line, group;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = std::string(kTableFile) + ":" + std::to_string(number) + ": ";
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line.size() > 2) group = line.substr(2);
            continue;
        }
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "@limit" || first == "@fault") {
            std::string why;
            std::getline(words >> std::ws, why);
            auto& names = first == "@limit" ? table.limits : table.faults;
            if (second.empty() || why.empty() || !names.emplace(second, why).second)
                table.problems.push_back(where + "a declaration is `" + first + " NAME why`, once per name");
            continue;
        }
        if (first == "@golden-fault") {
            std::string statement;
            std::getline(words >> std::ws, statement);
            if (second.empty() || statement.empty() || !table.golden_faults.emplace(statement, second).second)
                table.problems.push_back(where + "a golden fault is `@golden-fault NAME statement`, once per statement");
            continue;
        }
        Case row;
        row.line = number;
        row.group = group;
        const std::optional<Expectation> postgresql = read_expectation(first);
        const std::optional<Expectation> mysql = read_expectation(second);
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (!postgresql || !mysql || rest.empty()) {
            table.problems.push_back(where + "a row is `<postgresql> <mysql> statement [;; reference]`: " + line);
            continue;
        }
        row.postgresql = *postgresql;
        row.mysql = *mysql;
        const std::size_t separator = rest.find(" ;; ");
        row.input = rest.substr(0, separator);
        row.reference = separator == std::string::npos ? row.input : rest.substr(separator + 4);
        table.cases.push_back(row);
    }
    /* Every name is declared with its reason, and every declared name is used. */
    std::set<std::string> used;
    for (const auto& [statement, name] : table.golden_faults) {
        used.insert(name);
        if (table.faults.count(name) == 0)
            table.problems.push_back(std::string(kTableFile) + ": " + name + " is not declared");
    }
    for (const Case& row : table.cases)
        for (const Expectation* expectation : {&row.postgresql, &row.mysql}) {
            if (expectation->kind != Expectation::limit && expectation->kind != Expectation::fault) continue;
            const auto& names = expectation->kind == Expectation::limit ? table.limits : table.faults;
            used.insert(expectation->name);
            if (names.count(expectation->name) == 0)
                table.problems.push_back(std::string(kTableFile) + ":" + std::to_string(row.line) + ": " +
                                         expectation->name + " is not declared");
        }
    for (const auto* names : {&table.limits, &table.faults})
        for (const auto& [name, why] : *names)
            if (used.count(name) == 0) table.problems.push_back(std::string(kTableFile) + ": " + name + " is never used");
    return table;
}

Table read_table() {
    std::ifstream file(table_path());
    Table table = read_table(file);
    if (!file.is_open()) table.problems.insert(table.problems.begin(), "cannot read " + table_path());
    return table;
}

bool matches(const Expectation& expected, const Observed& observed) {
    switch (expected.kind) {
        case Expectation::same: return observed.kind == Observed::same;
        case Expectation::refused: return observed.kind == Observed::refused && observed.code == expected.code;
        case Expectation::limit: return observed.kind == Observed::differs;
        case Expectation::fault: return observed.kind == Observed::differs || observed.kind == Observed::rejected;
    }
    return false;
}

std::string show(const Expectation& expected) {
    switch (expected.kind) {
        case Expectation::same: return "the reference's rows";
        case Expectation::refused: return "refused with " + std::to_string(expected.code);
        case Expectation::limit: return "other rows (limit " + expected.name + ")";
        case Expectation::fault: return "other rows or an error (known fault " + expected.name + ")";
    }
    return "";
}

std::string show(const Observed& observed) {
    switch (observed.kind) {
        case Observed::same: return "the reference's rows";
        case Observed::differs: return "other rows";
        case Observed::rejected: return "an error of the server";
        case Observed::refused: return "refused with " + std::to_string(observed.code);
    }
    return "";
}

std::string show(const Outcome& outcome) {
    if (!outcome.ok) return "      error: " + outcome.error + "\n";
    return show_rows(outcome.rows);
}

/* One row, translated, run and judged. */
struct Verdict {
    Translation postgresql_text;
    Translation mysql_text;
    Outcome reference;
    Outcome postgresql;
    Outcome mysql;
    Observed postgresql_observed;
    Observed mysql_observed;
    bool ran = false;
};

/* A statement that PostgreSQL itself rejects means an error: a translation
 * that the server rejects too gives the same result, one that returns rows
 * gives other rows. */
Observed observe(const Translation& translation, const Outcome& reference, const Outcome& outcome, bool ordered) {
    if (translation.code != 0) return {Observed::refused, translation.code};
    if (!reference.ok) return {outcome.ok ? Observed::differs : Observed::same, 0};
    if (!outcome.ok) return {Observed::rejected, 0};
    return {same_rows(reference.rows, outcome.rows, ordered) ? Observed::same : Observed::differs, 0};
}

/* A row's statements run only where a translation needs them: a refused
 * translation is judged by its code alone. */
void run_case(const Servers& servers, const Case& row, Verdict& verdict) {
    const bool postgresql_runs = verdict.postgresql_text.code == 0;
    const bool mysql_runs = verdict.mysql_text.code == 0;
    const std::optional<ChangedTable> table = changed_table(row.input);
    if (postgresql_runs || mysql_runs) {
        verdict.ran = true;
        verdict.reference = run(servers, row.reference, table, Target::postgresql);
    }
    /* The postgresql text is often the reference itself, and runs once. */
    if (postgresql_runs)
        verdict.postgresql = verdict.postgresql_text.text == row.reference
                                 ? verdict.reference
                                 : run(servers, verdict.postgresql_text.text, table, Target::postgresql);
    if (mysql_runs) verdict.mysql = run(servers, verdict.mysql_text.text, table, Target::mariadb);
    const bool ordered = table || upper(row.reference).find("ORDER BY") != std::string::npos;
    verdict.postgresql_observed = observe(verdict.postgresql_text, verdict.reference, verdict.postgresql, ordered);
    verdict.mysql_observed = observe(verdict.mysql_text, verdict.reference, verdict.mysql, ordered);
}

std::string explain(const Case& row, const Verdict& verdict) {
    std::ostringstream message;
    message << kTableFile << ":" << row.line << " (" << row.group << ")\n"
            << "  input:       " << row.input << "\n";
    if (row.reference != row.input) message << "  reference:   " << row.reference << "\n";
    message << "  postgresql:  " << show(verdict.postgresql_text) << "\n"
            << "  mysql:       " << show(verdict.mysql_text) << "\n";
    if (verdict.ran) {
        message << "  rows of the reference on PostgreSQL:\n" << show(verdict.reference);
        if (verdict.postgresql_text.code == 0)
            message << "  rows of the postgresql text on PostgreSQL:\n" << show(verdict.postgresql);
        if (verdict.mysql_text.code == 0) message << "  rows of the mysql text on MariaDB:\n" << show(verdict.mysql);
    }
    return message.str();
}

TEST(ServerStatementTable, ReaderKeepsRowsAndFindsMistakes) {
    std::istringstream text(
        "@limit lim why it differs\n"
        "@fault flt what is wrong\n"
        "@fault idle never used\n"
        "# group one\n"
        "= = SELECT 1\n"
        "\n"
        "= limit:lim SELECT 'a ;;b' ;; SELECT 3\n"
        "fault:flt -3 SELECT 4\n"
        "# group two\n"
        "= limit:nosuch SELECT 5\n"
        "= ? SELECT 6\n"
        "= =\n"
        "@limit lim again\n"
        "@golden-fault flt SELECT !! a\n");
    const Table table = read_table(text);
    ASSERT_EQ(table.cases.size(), 4u);
    EXPECT_EQ(table.cases[0].line, 5);
    EXPECT_EQ(table.cases[0].group, "group one");
    EXPECT_EQ(table.cases[0].reference, "SELECT 1");
    // the reference follows " ;; " (a bare ";;" inside the statement stays)
    EXPECT_EQ(table.cases[1].input, "SELECT 'a ;;b'");
    EXPECT_EQ(table.cases[1].reference, "SELECT 3");
    EXPECT_EQ(table.cases[1].mysql.kind, Expectation::limit);
    EXPECT_EQ(table.cases[1].mysql.name, "lim");
    EXPECT_EQ(table.cases[2].postgresql.kind, Expectation::fault);
    EXPECT_EQ(table.cases[2].mysql.kind, Expectation::refused);
    EXPECT_EQ(table.cases[2].mysql.code, -3);
    EXPECT_EQ(table.cases[3].group, "group two");
    EXPECT_EQ(table.golden_faults.at("SELECT !! a"), "flt");

    const std::vector<std::string> expected_problems{
        "server_statements.table:11: a row is `<postgresql> <mysql> statement [;; reference]`: = ? SELECT 6",
        "server_statements.table:12: a row is `<postgresql> <mysql> statement [;; reference]`: = =",
        "server_statements.table:13: a declaration is `@limit NAME why`, once per name",
        "server_statements.table:10: nosuch is not declared",
        "server_statements.table: idle is never used",
    };
    EXPECT_EQ(table.problems, expected_problems);
}

TEST(ServerStatementTable, OutcomesKeepTheirClass) {
    const Translation refused{-3, "", -2, "why"}, translated{0, "SELECT 1", 0, ""};
    const Outcome one{true, {{"1"}}, ""}, two{true, {{"2"}}, ""}, error{false, {}, "ERROR"};
    const struct {
        Translation translation;
        Outcome reference;
        Outcome outcome;
        Observed::Kind kind;
    } observations[] = {
        {translated, one, one, Observed::same},
        {translated, one, two, Observed::differs},
        {translated, one, error, Observed::rejected},
        // a statement PostgreSQL rejects means an error
        {translated, error, error, Observed::same},
        {translated, error, one, Observed::differs},
        {refused, one, one, Observed::refused},
    };
    for (const auto& o : observations) {
        const Observed observed = observe(o.translation, o.reference, o.outcome, false);
        EXPECT_EQ(observed.kind, o.kind) << show(o.translation) << " / " << show(o.outcome);
        if (observed.kind == Observed::refused) {
            EXPECT_EQ(observed.code, -3);
        }
    }

    const Expectation same{}, minus3{Expectation::refused, -3, ""}, minus2{Expectation::refused, -2, ""},
        limit{Expectation::limit, 0, "x"}, fault{Expectation::fault, 0, "x"};
    const Observed got_same{Observed::same, 0}, got_other{Observed::differs, 0}, got_error{Observed::rejected, 0},
        got_minus3{Observed::refused, -3};
    const struct {
        Expectation expected;
        Observed observed;
        bool matches;
    } classes[] = {
        {same, got_same, true},     {same, got_other, false},   {same, got_error, false},  {same, got_minus3, false},
        {minus3, got_minus3, true}, {minus2, got_minus3, false}, {minus3, got_same, false},
        {limit, got_other, true},   {limit, got_same, false},   {limit, got_error, false}, {limit, got_minus3, false},
        // a mended fault changes class too: its row must then say so
        {fault, got_other, true},   {fault, got_error, true},   {fault, got_same, false},  {fault, got_minus3, false},
    };
    for (const auto& c : classes)
        EXPECT_EQ(matches(c.expected, c.observed), c.matches) << show(c.expected) << " vs " << show(c.observed);
}

TEST(ServerStatementTable, IsWellFormed) {
    const Table table = read_table();
    for (const std::string& problem : table.problems) ADD_FAILURE() << problem;
    EXPECT_GE(table.cases.size(), 100u);
}

TEST_F(ServerSuite, StatementsKeepTheirMeaning) {
    const Table table = read_table();
    ASSERT_TRUE(table.problems.empty()) << table.problems.front();

    /* The library keeps its state in globals: every translation first, in
     * this thread; then the clients run side by side. Statements that
     * change rows run one at a time after the queries, so that no
     * transaction waits for another's locks. */
    std::vector<Verdict> verdicts(table.cases.size());
    std::vector<std::size_t> queries, changes;
    {
        QuietStdout quiet;
        for (std::size_t i = 0; i < table.cases.size(); ++i) {
            verdicts[i].postgresql_text = translate(table.cases[i].input, "postgresql");
            verdicts[i].mysql_text = translate(table.cases[i].input, "mysql");
            (changed_table(table.cases[i].input) ? changes : queries).push_back(i);
        }
    }
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k; (k = next++) < queries.size();)
            run_case(servers, table.cases[queries[k]], verdicts[queries[k]]);
    };
    std::vector<std::thread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    for (unsigned w = 0; w < count; ++w) workers.emplace_back(worker);
    for (std::thread& thread : workers) thread.join();
    for (std::size_t i : changes) run_case(servers, table.cases[i], verdicts[i]);

    std::map<std::string, int> tally;
    std::string rejected_meanings;
    for (std::size_t i = 0; i < table.cases.size(); ++i) {
        const Case& row = table.cases[i];
        const Verdict& verdict = verdicts[i];
        if (verdict.ran && !verdict.reference.ok) rejected_meanings += " " + std::to_string(row.line);
        std::string failure;
        for (const auto& [name, expected, observed] :
             {std::tuple{"postgresql", &row.postgresql, &verdict.postgresql_observed},
              std::tuple{"mysql", &row.mysql, &verdict.mysql_observed}})
            if (!matches(*expected, *observed))
                failure += std::string(name) + " gives " + show(*observed) + ", the row expects " + show(*expected) + "\n";
        if (!failure.empty()) {
            ADD_FAILURE() << failure << explain(row, verdict);
            ++tally["failed"];
            continue;
        }
        for (const Expectation* expected : {&row.postgresql, &row.mysql}) {
            if (expected->kind == Expectation::limit) ++tally["a known limit"];
            else if (expected->kind == Expectation::fault) ++tally["a known fault"];
            else if (expected->kind == Expectation::refused) ++tally["refused"];
            else ++tally["the same rows"];
        }
    }
    std::ostringstream summary;
    summary << table.cases.size() << " statements; translations:";
    for (const auto& [what, number] : tally) summary << " " << number << " " << what << ";";
    std::cout << summary.str() << "\n";
    /* Shown so that a reference that fails by mistake does not pass unseen. */
    std::cout << "statements whose meaning is an error on PostgreSQL, lines:" << rejected_meanings << "\n";
}

/* ---- the golden files ------------------------------------------------------------ */

/*
 * Every golden statement that PostgreSQL's parser accepts must be accepted
 * in its postgresql translation too. The golden statements name tables and
 * columns that exist nowhere, so running them says little; instead each
 * text is compiled into the body of a PL/pgSQL function, which parses every
 * statement of the body without looking up a single name (nor running
 * anything). A text is accepted when that compiles; anything else is the
 * parser's verdict on it (42601 syntax_error, mostly).
 */
const char kParseCheck[] = R"(CREATE FUNCTION pg_temp.parse_error(statement text) RETURNS text LANGUAGE plpgsql AS $check$
BEGIN
    EXECUTE format('CREATE FUNCTION pg_temp.parsed() RETURNS void LANGUAGE plpgsql AS %L',
                   E'BEGIN\n' || statement || E'\n;\nEND');
    EXECUTE 'DROP FUNCTION pg_temp.parsed()';
    RETURN '';
EXCEPTION WHEN OTHERS THEN
    RETURN SQLSTATE || ' ' || SQLERRM;
END
$check$;
)";

std::vector<std::string> golden_queries() {
    std::vector<std::string> queries;
    const std::string command = std::string(KESTRANE_SOURCE_DIR) + "/scripts/golden-queries";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return queries;
    std::string all;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) all.append(buffer, got);
    pclose(pipe);
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) queries.push_back(line);
    return queries;
}

/* The statement without the semicolons and blanks that may end it: the
 * check's function body adds its own. */
std::string without_end(std::string statement) {
    while (!statement.empty() && (statement.back() == ';' || std::isspace(static_cast<unsigned char>(statement.back()))))
        statement.pop_back();
    return statement;
}

/* The parser's verdict on each text: "" when accepted, else the error. */
std::vector<std::string> parse_errors(const Servers& servers, const std::vector<std::string>& texts,
                                      std::string& failure) {
    std::string check = std::string(kParseCheck) + "SELECT pg_temp.parse_error(statement) FROM (VALUES\n";
    for (std::size_t i = 0; i < texts.size(); ++i)
        check += (i == 0 ? "    (" : ",\n    (") + std::to_string(i) + ", " + postgresql_literal(without_end(texts[i])) + ")";
    check += "\n) AS golden(number, statement) ORDER BY number;\n";
    const Outcome outcome = run_postgresql(servers, check);
    std::vector<std::string> errors;
    if (!outcome.ok) {
        failure = outcome.error;
        return errors;
    }
    for (const Row& row : outcome.rows) errors.push_back(row.empty() || !row[0] ? "?" : *row[0]);
    if (errors.size() != texts.size()) failure = "the check returned " + std::to_string(errors.size()) + " rows";
    return errors;
}

TEST_F(ServerSuite, ParseCheckTellsSyntaxFromUnknownNames) {
    /* The check must reject what the parser rejects and accept what only
     * names unknown things; otherwise the golden check proves nothing. */
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"SELECT a FROM no_such_table WHERE no_such_function(b) = 1", true},
        {"SELECT CAST(x AS no_such_type) FROM t", true},
        {"INSERT INTO t (a) VALUES (1);", true},
        {"SELECT 'x\\' OR 1=1 --'", true},
        {"SELECT current_date()", false},
        {"SELECT CAST(a AS ) FROM t", false},
        {"SELECT a FROM t WHERE", false},
        {"SELECT 5!", false},
    };
    std::vector<std::string> texts;
    for (const auto& c : cases) texts.push_back(c.text);
    std::string failure;
    const std::vector<std::string> errors = parse_errors(servers, texts, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(errors[i].empty(), cases[i].accepted) << texts[i] << ": " << errors[i];
        if (!cases[i].accepted) {
            EXPECT_EQ(errors[i].substr(0, 6), "42601 ") << texts[i];
        }
    }
}

TEST_F(ServerSuite, GoldenStatementsStayValidPostgresql) {
    const Table table = read_table();
    ASSERT_TRUE(table.problems.empty()) << table.problems.front();
    const std::vector<std::string> queries = golden_queries();
    ASSERT_GE(queries.size(), 500u) << "scripts/golden-queries printed too little";
    std::vector<std::string> inputs, outputs;
    {
        QuietStdout quiet;
        for (const std::string& query : queries) {
            const Translation translation = translate(query, "postgresql");
            if (translation.code != 0) continue;
            inputs.push_back(query);
            outputs.push_back(translation.text);
        }
    }
    std::string failure;
    const std::vector<std::string> input_errors = parse_errors(servers, inputs, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    const std::vector<std::string> output_errors = parse_errors(servers, outputs, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    /* A statement listed as a known fault must still fail: once its fault
     * is mended, its line goes. */
    std::size_t accepted = 0, broken = 0, known = 0;
    std::set<std::string> failing;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!input_errors[i].empty()) continue;
        ++accepted;
        if (output_errors[i].empty()) continue;
        failing.insert(inputs[i]);
        const auto fault = table.golden_faults.find(inputs[i]);
        const std::string shown = "  input:       " + inputs[i] + "\n  postgresql:  " + outputs[i] +
                                  "\n  error:       " + output_errors[i];
        if (fault != table.golden_faults.end()) {
            ++known;
            std::cout << "known fault " << fault->second << ":\n" << shown << "\n";
            continue;
        }
        ++broken;
        ADD_FAILURE() << "PostgreSQL accepts the golden statement but not its postgresql translation\n" << shown;
    }
    for (const auto& [statement, name] : table.golden_faults)
        if (failing.count(statement) == 0)
            ADD_FAILURE() << kTableFile << ": the golden statement of @golden-fault " << name
                          << " no longer fails (mended, or gone from the golden files): " << statement;
    std::cout << queries.size() << " golden statements, " << inputs.size() << " translated, " << accepted
              << " accepted by PostgreSQL as typed; of those " << broken << " rejected in translation, " << known
              << " for a known fault\n";
}

/* ---- generated statements ---------------------------------------------------------- */

/*
 * Properties over many inputs that rows written by hand cannot cover: the
 * boundaries of substring's start and length, the sets of characters of
 * trim, the code points of chr and ascii, the patterns of LIKE over letters
 * of more than one byte, the spellings of a boolean compared with one, the
 * fractions of times made texts, the digits of doubles made decimals. Each
 * generated statement is one row of many
 * values whose meaning is the statement itself on PostgreSQL; both
 * translations must give that row. The inputs come from a fixed seed, so
 * every run checks the same statements.
 */
class Generator {
public:
    /* A number from 0 to `below` - 1. */
    std::size_t below(std::size_t below) { return static_cast<std::size_t>(next_() % below); }
    /* A text of `length` characters of `alphabet` (each a whole character). */
    std::string text(const std::vector<std::string>& alphabet, std::size_t length) {
        std::string made;
        for (std::size_t i = 0; i < length; ++i) made += alphabet[below(alphabet.size())];
        return made;
    }

private:
    std::mt19937 next_{20240229u};
};

std::string select_of(const std::vector<std::string>& items, std::size_t from, std::size_t count) {
    std::string statement = "SELECT ";
    for (std::size_t i = from; i < from + count && i < items.size(); ++i)
        statement += (i == from ? "" : ", ") + items[i];
    return statement;
}

/* The items cut into statements of at most 120 values. */
void add_statements(std::vector<std::vector<std::string>>& statements, const std::vector<std::string>& items) {
    for (std::size_t from = 0; from < items.size(); from += 120)
        statements.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(from),
                                items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), from + 120)));
}

/* Whether the shortest decimal form of `value` has 16 significant digits,
 * the last a 5: a half between two forms of 15 digits. */
bool ends_on_a_tie(double value) {
    char written[64];
    const auto [end, error] = std::to_chars(written, written + sizeof written, value, std::chars_format::scientific);
    if (error != std::errc()) return false;
    const std::string_view digits(written, static_cast<std::size_t>(std::find(written, end, 'e') - written));
    return digits.size() == 17 && digits.back() == '5';  /* d.ddddddddddddddd5 */
}

std::vector<std::vector<std::string>> generated_statements() {
    std::vector<std::vector<std::string>> statements;
    Generator generate;

    /* substring and substr: every start from before the beginning to past
     * the end, with every length from 0 up and without one. */
    std::vector<std::string> substrings;
    for (const char* source : {"'Hello'", "'Grüße'", "''"})
        for (int start = -4; start <= 7; ++start) {
            const std::string f = std::to_string(start);
            substrings.push_back("substring(" + std::string(source) + " FROM " + f + ")");
            for (int length = 0; length <= 7; ++length) {
                const std::string n = std::to_string(length);
                substrings.push_back((length % 2 == 0 ? "substring(" : "substr(") + std::string(source) + ", " + f +
                                     ", " + n + ")");
                substrings.push_back("substring(" + std::string(source) + " FROM " + f + " FOR " + n + ")");
            }
        }
    add_statements(statements, substrings);

    /* trim, ltrim and rtrim of sets of characters, punctuation and letters
     * of two bytes among them, at either end and both. */
    const std::vector<std::string> alphabet = {"a", "b", "A", "ß", "é", " ", ".", "]", "[", "^", "-", "%", "_", "$", "*", "1"};
    std::vector<std::string> trims;
    for (int i = 0; i < 360; ++i) {
        const std::string set = "'" + generate.text(alphabet, 2 + generate.below(3)) + "'";
        const std::string source = "'" + generate.text(alphabet, generate.below(9)) + "'";
        switch (i % 6) {
            case 0: trims.push_back("trim(BOTH " + set + " FROM " + source + ")"); break;
            case 1: trims.push_back("trim(LEADING " + set + " FROM " + source + ")"); break;
            case 2: trims.push_back("trim(TRAILING " + set + " FROM " + source + ")"); break;
            case 3: trims.push_back("ltrim(" + source + ", " + set + ")"); break;
            case 4: trims.push_back("rtrim(" + source + ", " + set + ")"); break;
            default: trims.push_back("trim(" + source + ", " + set + ")"); break;
        }
    }
    add_statements(statements, trims);

    /* chr and ascii across the planes (printable characters only: both
     * clients show them as they are), and the length in characters. */
    std::vector<std::string> code_points;
    for (long point : {32L, 65L, 126L, 160L, 233L, 255L, 256L, 1000L, 2047L, 2048L, 8364L, 40000L, 55295L, 57344L,
                       65533L, 65536L, 128512L, 194560L, 1114109L}) {
        const std::string n = std::to_string(point);
        code_points.push_back("chr(" + n + ")");
        code_points.push_back("ascii(chr(" + n + ") || 'x')");
        code_points.push_back("length('a' || chr(" + n + ") || chr(" + n + "))");
    }
    add_statements(statements, code_points);

    /* LIKE and NOT LIKE: _ is one character whatever its size, and the
     * comparison keeps letter case. */
    const std::vector<std::string> pattern_alphabet = {"_", "%", "ß", "ü", "g", "G", "r", "e"};
    std::vector<std::string> likes;
    for (int i = 0; i < 240; ++i) {
        const std::string text = "'" + generate.text({"G", "g", "r", "ü", "ß", "e"}, generate.below(6)) + "'";
        const std::string pattern = "'" + generate.text(pattern_alphabet, generate.below(6)) + "'";
        likes.push_back(text + (i % 2 == 0 ? " LIKE " : " NOT LIKE ") + pattern);
    }
    add_statements(statements, likes);

    /* A string literal compared with a boolean: every word PostgreSQL
     * reads, in any letter case, cut to any beginning that is still its
     * own, blanks around it, on either side of every comparison. */
    const std::vector<std::pair<std::string, std::size_t>> words = {
        {"true", 1}, {"false", 1}, {"yes", 1}, {"no", 1}, {"on", 2}, {"off", 2}, {"1", 1}, {"0", 1}};
    const std::vector<std::string> comparisons = {" = ", " <> ", " != ", " < ", " > ", " <= ", " >= ",
                                                  " IS DISTINCT FROM "};
    const std::vector<std::string> booleans = {"TRUE", "FALSE", "(1 > 0)", "(2 < 1)", "CAST(NULL AS boolean)"};
    std::vector<std::string> truths;
    for (int i = 0; i < 240; ++i) {
        const auto& [word, shortest] = words[generate.below(words.size())];
        std::string spelled = word.substr(0, shortest + generate.below(word.size() - shortest + 1));
        for (char& c : spelled)
            if (generate.below(2) == 0) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string literal = "'" + generate.text({" "}, generate.below(3)) + spelled +
                                    generate.text({" "}, generate.below(3)) + "'";
        const std::string& boolean = booleans[generate.below(booleans.size())];
        const std::string& comparison = comparisons[generate.below(comparisons.size())];
        truths.push_back(i % 2 == 0 ? boolean + comparison + literal : literal + comparison + boolean);
    }
    add_statements(statements, truths);

    /* Times and timestamps made texts, with fractions of every length,
     * zeros at their end among them: the text and its length (the suite
     * shows a time without the zeros of its fraction). */
    std::vector<std::string> times;
    for (int i = 0; i < 120; ++i) {
        const std::string clock = std::to_string(10 + generate.below(14)) + ":" +
                                  std::to_string(10 + generate.below(50)) + ":" +
                                  std::to_string(10 + generate.below(50));
        const std::string fraction = generate.text({"0", "0", "5", "9", "1"}, generate.below(7));
        const std::string value = clock + (fraction.empty() ? "" : "." + fraction);
        const std::string cast = i % 2 == 0 ? "CAST(TIMESTAMP '2024-02-29 " + value + "' AS text)"
                                            : "CAST(TIME '" + value + "' AS varchar)";
        times.push_back(cast);
        times.push_back("length(" + cast + ")");
    }
    add_statements(statements, times);

    /* Doubles made decimals: PostgreSQL keeps the first 15 significant
     * digits of the double, which the last digits of the decimal times
     * 10^20 show (the suite compares long numbers loosely). A double whose
     * shortest form ends on a 5 at its 16th digit is left out: MySQL rounds
     * that form, PostgreSQL the double's binary value (the server table's
     * limit decimal-of-double). */
    std::vector<std::string> doubles;
    while (doubles.size() < 240) {
        const std::size_t dividend = 1 + generate.below(999), divisor = 1 + generate.below(999);
        if (ends_on_a_tie(static_cast<double>(dividend) / static_cast<double>(divisor))) continue;
        const std::string value = std::to_string(dividend) + "::float8 / " + std::to_string(divisor);
        const std::string decimal = "CAST(" + value + " AS numeric)";
        doubles.push_back(decimal);
        doubles.push_back("(" + decimal + " * 100000000000000000000) % 100000");
    }
    add_statements(statements, doubles);
    return statements;
}

TEST_F(ServerSuite, GeneratedStatementsKeepTheirMeaning) {
    const std::vector<std::vector<std::string>> statements = generated_statements();
    std::size_t values = 0;
    for (const std::vector<std::string>& items : statements) {
        const std::string statement = select_of(items, 0, items.size());
        Translation postgresql, mysql;
        {
            QuietStdout quiet;
            postgresql = translate(statement, "postgresql");
            mysql = translate(statement, "mysql");
        }
        ASSERT_EQ(postgresql.code, 0) << statement;
        ASSERT_EQ(mysql.code, 0) << statement << "\n" << show(mysql);
        const Outcome meaning = run(servers, statement, std::nullopt, Target::postgresql);
        ASSERT_TRUE(meaning.ok && meaning.rows.size() == 1) << statement << "\n" << meaning.error;
        for (const auto& [name, text, target] : {std::tuple{"postgresql", &postgresql.text, Target::postgresql},
                                                 std::tuple{"mysql", &mysql.text, Target::mariadb}}) {
            const Outcome outcome = run(servers, *text, std::nullopt, target);
            ASSERT_TRUE(outcome.ok && outcome.rows.size() == 1) << name << ": " << *text << "\n" << outcome.error;
            ASSERT_EQ(outcome.rows[0].size(), items.size()) << name << ": " << *text;
            for (std::size_t i = 0; i < items.size(); ++i)
                EXPECT_TRUE(same_value(meaning.rows[0][i], outcome.rows[0][i]))
                    << name << " of " << items[i] << ": PostgreSQL gives " << meaning.rows[0][i].value_or("NULL")
                    << ", the translation " << outcome.rows[0][i].value_or("NULL") << "\n  translation: " << *text;
        }
        values += items.size();
    }
    std::cout << statements.size() << " generated statements, " << values << " values\n";
}

}  // namespace
}  // namespace kestrane_servers

int main(int argc, char** argv) {
    /* A client that ends before reading its whole script must not end
     * the suite with it. */
    signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
