// kestrane: translates SQL from the command line or from a stream of
// queries on standard input, through the library's interface.
//
//   kestrane [--<builder>] <query>   translate one query
//   kestrane [--<builder>] -         translate queries read from standard
//                                    input, each ended by an empty line,
//                                    until an empty query
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kestrane.h"

namespace {

constexpr char kUsage[] =
    "KESTRANE - simple front-end for kestrane\n"
    "Translates one SQL statement, or a stream of statements separated by empty lines,\n"
    "into PostgreSQL, MySQL or a diagnostic view of its parse tree.\n"
    "\n"
    "Usage:\n"
    "kestrane [--postgresql|--mysql|--type_view] [<query>|-]\n"
    "\n";

constexpr int kLineSize = 256;    // one read: at most 255 characters
constexpr int kQuerySize = 4096;  // one gathered query: at most 4095 characters

int finish(int status) {
    kestrane_done();
    return status;
}

int translate_one(char* query, int builder_id) {
    char* statement = nullptr;
    if (kestrane_translate_query(query, &statement, builder_id) != 0) {
        std::printf("Error: %s\n", kestrane_get_error_description());
        if (kestrane_get_detailed_error_code() != 0)
            std::printf("%s\n", kestrane_get_detailed_error_description());
        return finish(1);
    }
    std::printf("%s\n", statement);
    std::free(statement);
    return finish(0);
}

// Translates one gathered query of the stream; false when it failed, which
// ends the run.
bool translate_gathered(char* query, int builder_id) {
    char* statement = nullptr;
    switch (kestrane_translate_query(query, &statement, builder_id)) {
        case 0:
            std::printf("%s\n", statement);
            std::free(statement);
            return true;
        case -1: std::printf("Error: no such builder\n"); break;
        case -2: std::printf("Error: invalid query\n"); break;
        case -3: std::printf("Error: can not translate\n"); break;
        default: break;
    }
    return false;
}

// Reads one line of the stream. A program on the other end of a pipe
// waits for each answer before it sends the next query, so the answers
// written so far go out whenever the read may have to wait for input; while
// the input already read ahead holds more lines, they are written in large
// blocks rather than one system call per answer.
char* read_line(char* line) {
#if defined(__GLIBC__)
    const bool read_ahead = stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    const bool read_ahead = false;
#endif
    if (!read_ahead) std::fflush(stdout);
    return std::fgets(line, kLineSize, stdin);
}

int translate_stream(int builder_id) {
    char line[kLineSize];
    char query[kQuerySize];
    for (;;) {
        int query_length = 0;
        query[0] = '\0';
        bool input_ended = false;
        for (;;) {
            if (read_line(line) == nullptr) {
                input_ended = true;
                break;
            }
            const int line_length = static_cast<int>(std::strlen(line));
            if (line_length == 1) break;  // an empty line completes the query
            if (query_length + line_length > kQuerySize - 1) {
                std::printf("Query too long\n");
                return finish(1);
            }
            std::memcpy(query + query_length, line, static_cast<std::size_t>(line_length) + 1);
            query_length += line_length;
        }
        // Input that ends in the middle of a query completes that query: a
        // file whose last statement has no empty line after it still has
        // that statement translated.
        if (query_length == 0) {
            std::printf("Thank you for using kestrane!\n");
            return finish(0);
        }
        if (!translate_gathered(query, builder_id)) return finish(1);
        if (input_ended) {
            std::printf("Thank you for using kestrane!\n");
            return finish(0);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    kestrane_init();
    int builder_id = 0;
    int query_arg_pos = 1;
    if (argc > 1 && std::strlen(argv[1]) > 2 && argv[1][0] == '-' && argv[1][1] == '-') {
        builder_id = kestrane_get_builder_id(argv[1] + 2);
        query_arg_pos = 2;
    }
    if (builder_id == -1) {
        kestrane_done();
        std::printf("Error: no such builder\n");
        return 1;
    }
    if (query_arg_pos >= argc) {
        kestrane_done();
        std::fputs(kUsage, stdout);
        return 1;
    }
    if (std::strcmp(argv[query_arg_pos], "-") == 0) return translate_stream(builder_id);
    return translate_one(argv[query_arg_pos], builder_id);
}
