/*
 * Runs the psql or mariadb client as a child process with a script on its standard input, under a
 * deadline, and turns what it prints into rows. run_process spawns the child and pumps its pipes;
 * run_client judges how it ended and hands its standard output to parse_psql_csv (CSV, with NULL
 * printed as kNullMark) or parse_mariadb_xml (XML, whose field text xml_text unescapes).
 * find_servers reads the ports from the state file, and servers_answer runs a trivial query on
 * each server in turn.
 */
#include "server_clients.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

// Passed to posix_spawnp so that the child inherits the caller's environment.
extern char** environ;

namespace kestrane_servers {

namespace {

// started stays false when a pipe or the spawn fails; status stays -1 until the child is reaped,
// and is then its exit code, or 128 plus the signal that ended it.
struct ProcessRun {
    bool started = false;
    bool timed_out = false;
    int status = -1;
    std::string out;
    std::string err;
};

/* A client that hangs (a lock never released, a server gone silent) is
 * killed after this long, and its row fails instead of the whole run. */
constexpr int kTimeoutSeconds = 120;

/* Runs `argv` with `input` on its standard input and collects both of its
 * output streams. Every descriptor is opened close-on-exec, so that a
 * client started by one thread never holds another thread's pipe open. */
ProcessRun run_process(const std::vector<std::string>& argv, const std::string& input) {
    ProcessRun run;
    int to_child[2], from_out[2], from_err[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return run;
    if (pipe2(from_out, O_CLOEXEC) != 0) {
        close(to_child[0]), close(to_child[1]);
        return run;
    }
    if (pipe2(from_err, O_CLOEXEC) != 0) {
        close(to_child[0]), close(to_child[1]), close(from_out[0]), close(from_out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the new descriptor, so the child keeps 0, 1 and 2 while the
    // pipe ends it was handed close at exec.
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, from_err[1], 2);
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends at once: while it held a write end of an output pipe,
    // reading it would never reach end of file.
    close(to_child[0]), close(from_out[1]), close(from_err[1]);
    if (spawned != 0) {
        close(to_child[1]), close(from_out[0]), close(from_err[0]);
        run.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(spawned);
        return run;
    }
    run.started = true;

    // A non-blocking input lets the loop alternate between feeding the script and draining output,
    // so neither side waits forever on a full pipe while the other waits too.
    fcntl(to_child[1], F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    int input_fd = to_child[1];
    // With no input, the child sees end of file on its standard input immediately.
    if (input.empty()) close(input_fd), input_fd = -1;
    int out_fd = from_out[0], err_fd = from_err[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
    char buffer[65536];
    // The loop ends once both output streams have reached end of file; an input still open is
    // closed after it.
    while (out_fd >= 0 || err_fd >= 0) {
        // poll waits at most the time left: with 1.5 s to the deadline it waits up to 1500 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fds[3];
        int count = 0;
        if (input_fd >= 0) fds[count++] = {input_fd, POLLOUT, 0};
        if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
        // An interrupted poll leaves every revents at 0, so the loop simply goes round again.
        if (poll(fds, count, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == input_fd) {
                const ssize_t put = write(input_fd, input.data() + written, input.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
                // A write error other than EAGAIN (EPIPE when the child has exited, for instance)
                // counts the input as sent, so its pipe is closed and never polled again.
                if (put < 0 && errno != EAGAIN) written = input.size(); /* the client stopped reading */
                if (written == input.size()) close(input_fd), input_fd = -1;
                continue;
            }
            // A reference to out_fd or err_fd itself, so that closing it takes that stream out of
            // the next poll.
            int& fd = fds[i].fd == out_fd ? out_fd : err_fd;
            std::string& into = fds[i].fd == out_fd ? run.out : run.err;
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) {
                into.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EAGAIN) {
                close(fd);
                fd = -1;
            }
        }
    }
    for (int fd : {input_fd, out_fd, err_fd})
        if (fd >= 0) close(fd);
    int status = 0;
    // Retried on EINTR; this also reaps a child that was just killed at the deadline.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A client killed at the deadline by SIGKILL gets status 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// psql prints this byte for NULL; only an unquoted field that is exactly this byte is read back as
// NULL.
const std::string kNullMark = "\x01";

/* Both clients log in as the suite's user to the fixture database. */
std::vector<std::string> psql_command(const Servers& servers) {
    // --csv with -t prints rows without a header; ON_ERROR_STOP makes the first failing statement
    // end the script with a nonzero status; -f - reads the script from standard input.
    return {servers.psql, "-X", "-q", "--csv", "-t", "-P", "null=" + kNullMark, "-v", "ON_ERROR_STOP=1",
            "-v", "VERBOSITY=verbose", "-h", "127.0.0.1", "-p", std::to_string(servers.postgresql_port),
            "-U", "kestrane", "-d", "kestrane", "-f", "-"};
}

std::vector<std::string> mariadb_command(const Servers& servers) {
    // --no-defaults ignores option files, so local configuration cannot change the output; --xml
    // gives the format parse_mariadb_xml reads.
    return {"mariadb", "--no-defaults", "--default-character-set=utf8mb4", "--xml", "-h", "127.0.0.1",
            "-P", std::to_string(servers.mariadb_port), "-u", "kestrane", "kestrane"};
}

// Only trailing newlines and spaces are removed.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

/* The client's complaint: what it wrote on its standard error, or how it
 * ended when it wrote nothing. */
std::string failure_of(const ProcessRun& run) {
    if (!run.started) return run.err;
    if (run.timed_out) return "the client did not finish within " + std::to_string(kTimeoutSeconds) + " s";
    std::string error = trimmed(run.err);
    if (error.empty()) error = "the client ended with status " + std::to_string(run.status);
    return error;
}

/* A client's run of a script: the rows it printed, read by `parse`, or
 * its complaint. */
Outcome run_client(const std::vector<std::string>& command, const std::string& script,
                   std::vector<Row> (*parse)(const std::string&)) {
    const ProcessRun run = run_process(command, script);
    Outcome outcome;
    // Rows are parsed only from a run that started, finished in time and exited with 0.
    outcome.ok = run.started && !run.timed_out && run.status == 0;
    if (outcome.ok) outcome.rows = parse(run.out);
    else outcome.error = failure_of(run);
    return outcome;
}

// Decodes the five named entities and numeric ones such as "&#10;" (a newline) or "&#x9;" (a tab);
// an unknown entity is kept as written, and a '&' with no ';' after it copies the rest unchanged.
std::string xml_text(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            plain += text[i];
            continue;
        }
        const std::size_t end = text.find(';', i);
        if (end == std::string_view::npos) {
            plain += text.substr(i);
            break;
        }
        const std::string_view entity = text.substr(i + 1, end - i - 1);
        if (entity == "lt") plain += '<';
        else if (entity == "gt") plain += '>';
        else if (entity == "amp") plain += '&';
        else if (entity == "quot") plain += '"';
        else if (entity == "apos") plain += '\'';
        else if (!entity.empty() && entity[0] == '#') {
            const bool hex = entity.size() > 1 && entity[1] == 'x';
            const unsigned long code = std::stoul(std::string(entity.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10);
            plain += static_cast<char>(code); /* the clients escape control characters only */
        } else {
            plain += text.substr(i, end - i + 1);
        }
        // Leaves i on the ';', which the loop's ++i then steps past.
        i = end;
    }
    return plain;
}

}  // namespace

// Commas end fields, newlines end records, and carriage returns are dropped; inside quotes "" is
// one quote and a newline stays in the field. For example, a,"b""c" followed by a newline gives
// the row a, b"c.
std::vector<Row> parse_psql_csv(const std::string& output) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;     /* the field began with a double quote */
    bool in_quotes = false;  /* inside that quote now */
    bool any = false;        /* the record has begun */
    auto end_field = [&] {
        if (!quoted && field == kNullMark) row.emplace_back(std::nullopt);
        else row.emplace_back(field);
        field.clear();
        quoted = false;
    };
    for (std::size_t i = 0; i < output.size(); ++i) {
        const char c = output[i];
        if (in_quotes) {
            if (c == '"' && i + 1 < output.size() && output[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                in_quotes = false;
            } else {
                field += c;
            }
            continue;
        }
        // Set by any character outside quotes, so a last record with no newline after it is still
        // kept, while empty output gives no rows.
        any = true;
        if (c == '"') {
            quoted = in_quotes = true;
        } else if (c == ',') {
            end_field();
        } else if (c == '\n') {
            end_field();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else if (c != '\r') {
            field += c;
        }
    }
    if (any) {
        end_field();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows of every result set come out in order; within each <row> … </row>, a self-closing <field …
// /> is NULL and any other field's text is unescaped up to its </field>.
std::vector<Row> parse_mariadb_xml(const std::string& output) {
    std::vector<Row> rows;
    std::size_t at = 0;
    while ((at = output.find("<row>", at)) != std::string::npos) {
        const std::size_t row_end = output.find("</row>", at);
        if (row_end == std::string::npos) break;
        Row row;
        std::size_t field = at;
        // The field < row_end test keeps a row from taking fields of the next one.
        while ((field = output.find("<field ", field)) != std::string::npos && field < row_end) {
            const std::size_t tag_end = output.find('>', field);
            if (tag_end == std::string::npos) break;
            const std::string_view tag(output.data() + field, tag_end - field);
            if (tag.back() == '/') {
                /* <field name="x" xsi:nil="true" />: NULL */
                row.emplace_back(std::nullopt);
                field = tag_end + 1;
                continue;
            }
            const std::size_t close = output.find("</field>", tag_end);
            if (close == std::string::npos) break;
            row.emplace_back(xml_text(std::string_view(output).substr(tag_end + 1, close - tag_end - 1)));
            // 8 is the length of "</field>".
            field = close + 8;
        }
        rows.push_back(std::move(row));
        // 6 is the length of "</row>".
        at = row_end + 6;
    }
    return rows;
}

// Each quote is doubled: it's becomes 'it''s'.
std::string postgresql_literal(const std::string& text) {
    std::string literal = "'";
    for (char c : text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    return literal + "'";
}

// Reads key=value lines; lines without '=' and unknown keys are skipped, and a key given twice
// keeps its last value.
std::optional<Servers> find_servers(const std::string& state_path, std::string& problem) {
    std::ifstream state(state_path);
    if (!state) {
        problem = "no state file " + state_path + " (scripts/servers start writes it)";
        return std::nullopt;
    }
    Servers servers;
    std::string line;
    while (std::getline(state, line)) {
        const std::size_t equal = line.find('=');
        if (equal == std::string::npos) continue;
        const std::string key = line.substr(0, equal), value = line.substr(equal + 1);
        // atoi gives 0 for a value that is not a number, which the check below reports as a
        // missing port.
        if (key == "postgresql_port") servers.postgresql_port = std::atoi(value.c_str());
        if (key == "mariadb_port") servers.mariadb_port = std::atoi(value.c_str());
        if (key == "psql" && !value.empty()) servers.psql = value;
    }
    // When both ports are missing, the message names PostgreSQL.
    if (servers.postgresql_port <= 0 || servers.mariadb_port <= 0) {
        problem = "the state file " + state_path + " names no port of " +
                  (servers.postgresql_port <= 0 ? "PostgreSQL" : "MariaDB") + " (a start that failed?)";
        return std::nullopt;
    }
    return servers;
}

bool servers_answer(const Servers& servers, std::string& problem) {
    // MariaDB is not asked when PostgreSQL fails, so the problem names the first server that
    // failed.
    const Outcome postgresql = run_postgresql(servers, "SELECT 1;\n");
    if (!postgresql.ok) {
        problem = "PostgreSQL on port " + std::to_string(servers.postgresql_port) + " does not answer: " + postgresql.error;
        return false;
    }
    const Outcome mariadb = run_mariadb(servers, "SELECT 1;\n");
    if (!mariadb.ok) {
        problem = "MariaDB on port " + std::to_string(servers.mariadb_port) + " does not answer: " + mariadb.error;
        return false;
    }
    return true;
}

Outcome run_postgresql(const Servers& servers, const std::string& script) {
    return run_client(psql_command(servers), script, parse_psql_csv);
}

Outcome run_mariadb(const Servers& servers, const std::string& script) {
    return run_client(mariadb_command(servers), script, parse_mariadb_xml);
}

}  // namespace kestrane_servers
