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

// Where the text read so far leaves off: in the SQL itself, or inside a
// string literal, a quoted name or a comment, read as the library's
// tokenizer reads them. An empty line ends a query only in the SQL itself:
// inside a literal it is part of a value, and ending the query there would
// hand the rest of the value over as a statement of its own.
//
// Bytes are taken one at a time. A byte that may begin a pair (a quote, a
// backslash, a dash, a slash, a bar, a star) leaves a state that waits for
// the next one, which settles it.
class lexical_place {
public:
    void start() {
        place_ = place::code;
        comment_depth_ = 0;
    }

    // A line starts after a line break, which settles every waiting state.
    bool in_code() const { return place_ == place::code; }

    void take(char c) {
        if (!settled_by(c)) enter(c);
    }

private:
    enum class place {
        code,
        code_dash,          // after a '-': a second one starts a line comment
        code_slash,         // after a '/': a '*' starts a block comment
        code_bar,           // after a '|': |/ is an operator, its slash no comment's
        code_bars,          // after "||": so is ||/
        literal,
        literal_backslash,  // the next byte is escaped, whatever it is
        literal_quote,      // the literal's end, unless a second quote follows
        name,
        line_comment,
        block_comment,      // nested: comment_depth_ deep
        comment_slash,      // in a block comment, after a '/'
        comment_star,       // in a block comment, after a '*'
    };

    // Settles a state that waits for `c`: true when `c` completes the pair,
    // false when it is to be taken on its own in the settled state.
    bool settled_by(char c) {
        switch (place_) {
            case place::code_dash: return settle(c == '-', place::line_comment, place::code);
            case place::code_slash:
                if (c == '*') comment_depth_ = 1;
                return settle(c == '*', place::block_comment, place::code);
            case place::code_bar:
                if (c == '|') return settle(true, place::code_bars, place::code);
                return settle(c == '/', place::code, place::code);
            case place::code_bars: return settle(c == '/', place::code, place::code);
            case place::literal_backslash: return settle(true, place::literal, place::literal);
            case place::literal_quote: return settle(c == '\'', place::literal, place::code);
            case place::comment_slash:
                if (c == '*') ++comment_depth_;
                return settle(c == '*', place::block_comment, place::block_comment);
            case place::comment_star:
                if (c == '/' && --comment_depth_ == 0) return settle(true, place::code, place::code);
                return settle(c == '/', place::block_comment, place::block_comment);
            default: return false;
        }
    }
    bool settle(bool paired, place if_paired, place otherwise) {
        place_ = paired ? if_paired : otherwise;
        return paired;
    }

    // Takes `c` in a state that waits for nothing.
    void enter(char c) {
        switch (place_) {
            case place::code:
                if (c == '\'') place_ = place::literal;
                if (c == '"') place_ = place::name;
                if (c == '-') place_ = place::code_dash;
                if (c == '/') place_ = place::code_slash;
                if (c == '|') place_ = place::code_bar;
                break;
            case place::literal:
                if (c == '\\') place_ = place::literal_backslash;
                if (c == '\'') place_ = place::literal_quote;
                break;
            case place::name:
                if (c == '"') place_ = place::code;
                break;
            case place::line_comment:
                if (c == '\n') place_ = place::code;
                break;
            case place::block_comment:
                if (c == '/') place_ = place::comment_slash;
                if (c == '*') place_ = place::comment_star;
                break;
            default: break;
        }
    }

    place place_ = place::code;
    int comment_depth_ = 0;
};

// The query being gathered from the stream. The library reads a query up to
// its first NUL byte, so a query that holds one is never handed over: it
// would be translated in part.
struct gathered_query {
    char text[kQuerySize];
    int length = 0;
    bool holds_nul = false;
    lexical_place place;

    void start() {
        length = 0;
        holds_nul = false;
        place.start();
    }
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
// line break and starts in the SQL itself, outside any literal, quoted
// name or comment; the last line of the input may have no line break.
line_read read_line(gathered_query& query) {
    int character = 0;
    if (!next_character(character)) return line_read::output_failed;
    if (character == EOF) return line_read::input_end;
    if (character == '\n' && query.place.in_code()) return line_read::empty_line;
    for (;;) {
        if (query.length == kQuerySize - 1) return line_read::too_long;
        query.text[query.length++] = static_cast<char>(character);
        query.holds_nul |= character == '\0';
        query.place.take(static_cast<char>(character));
        if (character == '\n') return line_read::text;
        if (!next_character(character)) return line_read::output_failed;
        if (character == EOF) return line_read::text;
    }
}

int translate_stream(int builder_id) {
    gathered_query query;
    for (;;) {
        query.start();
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
