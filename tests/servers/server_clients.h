// The database servers of the server suite, reached through their own
// command-line clients (psql and mariadb): a script goes to the client's
// standard input, and its rows or its error come back.
#ifndef KESTRANE_TESTS_SERVER_CLIENTS_H
#define KESTRANE_TESTS_SERVER_CLIENTS_H

#include <optional>
#include <string>
#include <vector>

namespace kestrane_servers {

/* One value as a server printed it; nullopt for NULL. */
using Cell = std::optional<std::string>;
using Row = std::vector<Cell>;

/* What a script gave: its rows (of every statement that returned some, in
 * order), or the client's error message. */
struct Outcome {
    bool ok = false;
    std::vector<Row> rows;
    std::string error;
};

/* The servers that scripts/servers started, as its state file records them. */
struct Servers {
    int postgresql_port = 0;
    int mariadb_port = 0;
    std::string psql = "psql";
};

/* Reads the state file: the servers, or why there are none to use. */
std::optional<Servers> find_servers(const std::string& state_path, std::string& problem);

/* Whether both servers answer a trivial query; `problem` says what failed. */
bool servers_answer(const Servers& servers, std::string& problem);

/* Runs a script on the fixture database as the suite's unprivileged user;
 * the first failing statement ends it. */
Outcome run_postgresql(const Servers& servers, const std::string& script);
Outcome run_mariadb(const Servers& servers, const std::string& script);

/* The clients' output formats, exposed for their tests: psql's CSV with
 * NULL printed as "\x01", and mariadb's XML. */
std::vector<Row> parse_psql_csv(const std::string& output);
std::vector<Row> parse_mariadb_xml(const std::string& output);

/* The text as a standard SQL string literal ('' for a quote); backslashes
 * are plain characters there on PostgreSQL, which runs with standard
 * strings. */
std::string postgresql_literal(const std::string& text);

}  // namespace kestrane_servers

#endif
