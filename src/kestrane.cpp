// kestrane: translates SQL from the command line or from a stream of
// queries on standard input, through the library's interface.
//
//   kestrane [--<builder>] <query>   translate one query
//   kestrane [--<builder>] -         translate queries read from standard
//                                    input, each ended by an empty line,
//                                    until an empty query
#include <cerrno>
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

constexpr int kQuerySize = 4096;  // one gathered query: at most 4095 characters

// Whatever reads the output needs all of it: an answer that could not be
// written is a failure of the run, told once, on standard error since
// standard output is what failed.
bool output_failed = false;

bool output_written() {
    if (output_failed) return false;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    output_failed = true;
    std::fprintf(stderr, "Error: can not write the output: %s\n", std::strerror(errno));
    return false;
}

int finish(int status) {
    kestrane_done();
    return output_written() ? status : 1;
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

// The query being gathered from the stream. The library reads a query up to
// its first NUL byte, so a query that holds one is never handed over: it
// would be translated in part.
struct gathered_query {
    char text[kQuerySize];
    int length = 0;
    bool holds_nul = false;
};

enum class line_read {
    text,        // a line of the query, appended
    empty_line,  // a line break alone: the query is complete
    input_end,   // nothing more to read
    too_long,    // the line would take the query past its limit
    output_failed,
};

// The next character of standard input. A program on the other end of a
// pipe waits for each answer before it sends the next query, so the answers
// written so far go out whenever the read may have to wait for input; while
// the input already read ahead holds more, they are written in large blocks
// rather than one system call per answer.
bool next_character(int& character) {
#if defined(__GLIBC__)
    const bool read_ahead = stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    const bool read_ahead = false;
#endif
    if (!read_ahead && !output_written()) return false;
    character = getc_unlocked(stdin);
    return true;
}

// Reads one line whole, whatever its length, and appends it to the query,
// line break included. A line is empty only when it holds nothing but its
// line break; the last line of the input may have none.
line_read read_line(gathered_query& query) {
    int character = 0;
    if (!next_character(character)) return line_read::output_failed;
    if (character == EOF) return line_read::input_end;
    if (character == '\n') return line_read::empty_line;
    for (;;) {
        if (query.length == kQuerySize - 1) return line_read::too_long;
        query.text[query.length++] = static_cast<char>(character);
        query.holds_nul |= character == '\0';
        if (character == '\n') return line_read::text;
        if (!next_character(character)) return line_read::output_failed;
        if (character == EOF) return line_read::text;
    }
}

int translate_stream(int builder_id) {
    gathered_query query;
    for (;;) {
        query.length = 0;
        query.holds_nul = false;
        line_read read;
        while ((read = read_line(query)) == line_read::text) {
        }
        switch (read) {
            case line_read::too_long: std::printf("Query too long\n"); return finish(1);
            case line_read::output_failed: return finish(1);
            default: break;
        }
        // Input that ends in the middle of a query completes that query: a
        // file whose last statement has no empty line after it still has
        // that statement translated.
        if (query.length == 0) {
            std::printf("Thank you for using kestrane!\n");
            return finish(0);
        }
        query.text[query.length] = '\0';
        if (query.holds_nul) {
            std::printf("Error: invalid query\n");
            return finish(1);
        }
        if (!translate_gathered(query.text, builder_id)) return finish(1);
        if (read == line_read::input_end) {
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
        std::printf("Error: no such builder\n");
        return finish(1);
    }
    if (query_arg_pos >= argc) {
        std::fputs(kUsage, stdout);
        return finish(1);
    }
    if (std::strcmp(argv[query_arg_pos], "-") == 0) return translate_stream(builder_id);
    return translate_one(argv[query_arg_pos], builder_id);
}
