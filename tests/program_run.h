// Runs the kestrane program as a subprocess, with a given standard input,
// and collects what it writes and how it ends.
#ifndef KESTRANE_TESTS_PROGRAM_RUN_H
#define KESTRANE_TESTS_PROGRAM_RUN_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace kestrane_test {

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
inline int temporary_file(const std::string& text) {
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
inline ProgramRun run(const std::vector<std::string>& arguments, const std::string& input = "",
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

}  // namespace kestrane_test

#endif
