/*
 * The fixture of every test that runs statements on the servers: the
 * servers that scripts/servers started, looked up once per run. Without
 * them a test is skipped, or fails where KESTRANE_SERVERS_REQUIRED is set
 * (CI), saying why.
 */
#ifndef KESTRANE_SERVER_FIXTURE_H
#define KESTRANE_SERVER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kestrane.h"
#include "server_clients.h"

namespace kestrane_servers {

inline std::string state_path() {
    const char* path = std::getenv("KESTRANE_SERVERS_STATE");
    return path != nullptr && *path != '\0' ? path : std::string(KESTRANE_SOURCE_DIR) + "/.servers";
}

/* CI sets this: there a missing server fails the tests instead of skipping them. */
inline bool servers_required() {
    const char* required = std::getenv("KESTRANE_SERVERS_REQUIRED");
    return required != nullptr && *required != '\0' && std::string(required) != "0";
}

/* The servers, looked up once; nullopt with the reason when there are none. */
inline const std::optional<Servers>& the_servers(std::string& problem) {
    static std::string found_problem;
    static const std::optional<Servers> servers = [] {
        std::optional<Servers> found = find_servers(state_path(), found_problem);
        if (found && !servers_answer(*found, found_problem)) found.reset();
        return found;
    }();
    problem = found_problem;
    return servers;
}

/* The mysql translation of a statement; nullopt when it is refused, with
 * the code (and the detailed code) in `code`. */
inline std::optional<std::string> mysql_text(const std::string& statement, int& code, int* detail = nullptr) {
    kestrane_init();
    std::string query = statement;
    char* output = nullptr;
    code = kestrane_translate_query(query.data(), &output, kestrane_get_builder_id(const_cast<char*>("mysql")));
    if (detail != nullptr) *detail = code != 0 ? kestrane_get_detailed_error_code() : 0;
    if (code != 0) return std::nullopt;
    std::string text = output;
    std::free(output);
    return text;
}

/* The rows of a script of PostgreSQL's statements and of one of their
 * translations. */
struct BothOutcomes {
    Outcome postgresql;
    Outcome mariadb;
};

/* Runs `meaning` on PostgreSQL and `translated` on MariaDB: nothing (the
 * failure reported) unless both run and give as many rows. */
inline std::optional<BothOutcomes> run_both(const Servers& servers, const std::string& meaning,
                                            const std::string& translated) {
    BothOutcomes both{run_postgresql(servers, meaning), run_mariadb(servers, translated)};
    if (!both.postgresql.ok) ADD_FAILURE() << "PostgreSQL: " << both.postgresql.error;
    if (!both.mariadb.ok) ADD_FAILURE() << "MariaDB: " << both.mariadb.error;
    if (!both.postgresql.ok || !both.mariadb.ok) return std::nullopt;
    if (both.postgresql.rows.size() != both.mariadb.rows.size()) {
        ADD_FAILURE() << "PostgreSQL gave " << both.postgresql.rows.size() << " rows, MariaDB "
                      << both.mariadb.rows.size();
        return std::nullopt;
    }
    return both;
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string problem;
        const std::optional<Servers>& found = the_servers(problem);
        if (found) {
            servers = *found;
            return;
        }
        if (servers_required())
            FAIL() << "the server tests cannot reach their servers: " << problem
                   << "\n(scripts/servers start installs and starts them; see its output for what went wrong)";
        GTEST_SKIP() << "SKIPPED: the server tests need their servers (" << problem
                     << "); run scripts/servers start first";
    }

    Servers servers;
};

}  // namespace kestrane_servers

#endif
