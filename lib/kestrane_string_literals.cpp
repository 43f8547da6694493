#include "kestrane_string_literals.h"

#include "kestrane_render.h"

namespace kestrane {

namespace {

/* The body of a quoted literal: what stands between its quotes. */
std::string_view body_of(std::string_view literal) { return literal.substr(1, literal.size() - 2); }

/*
 * The parts of a literal's body as this library reads it, in order: a run
 * of plain characters, a quote, a backslash with the character it escapes,
 * or a backslash alone at the end, which stands for itself. `visit` takes
 * each part's kind and text and returns false to stop the walk; the walk
 * returns false when it was stopped.
 */
enum class part { plain, quote, escape, lone_backslash };

template <typename Visit>
bool each_part(std::string_view body, Visit visit) {
    for (;;) {
        const std::size_t special = body.find_first_of("\\'");
        if (special != 0 && !visit(part::plain, body.substr(0, special))) return false;
        if (special == std::string_view::npos) return true;
        const part kind = body[special] == '\'' ? part::quote
                          : special + 1 == body.size() ? part::lone_backslash
                                                       : part::escape;
        const std::size_t length = kind == part::escape ? 2 : 1;
        if (!visit(kind, body.substr(special, length))) return false;
        body.remove_prefix(special + length);
    }
}

/*
 * Whether MySQL would read `body` otherwise than this library does: a
 * quote that no backslash escapes (MySQL reads the backslashes of a body
 * in pairs, from the left, so the quote after \\ ends its literal), or a
 * backslash alone at the end, which would escape the closing quote.
 */
bool mysql_reads_otherwise(std::string_view body) {
    return !each_part(body, [](part kind, std::string_view) { return kind == part::plain || kind == part::escape; });
}

/* What PostgreSQL's escape strings write for the character that MySQL's
 * escape \<escaped> stands for; an empty view for NUL, which PostgreSQL
 * cannot hold. Escapes that PostgreSQL reads alike (\b \n \r \t \\) are
 * kept; \% and \_ are a backslash and the character to MySQL. */
std::string_view postgresql_escape(const char& escaped) {
    switch (escaped) {
        case '0': return {};
        case 'b': return "\\b";
        case 'n': return "\\n";
        case 'r': return "\\r";
        case 't': return "\\t";
        case 'Z': return "\\x1A";
        case '\\': return "\\\\";
        case '%': return "\\\\%";
        case '_': return "\\\\_";
        case '\'': return "''";
        /* Every other character stands for itself; PostgreSQL would read
         * some of them as escapes (\f, octal digits, \x, \u), so the
         * backslash goes. */
        default: return {&escaped, 1};
    }
}

}  // namespace

text mysql_literal_body(std::string_view body) {
    text written = text::copy("");
    each_part(body, [&](part kind, std::string_view piece) {
        switch (kind) {
            case part::quote: written.append("\\'"); break;
            case part::lone_backslash: written.append("\\\\"); break;
            case part::plain:
            case part::escape: written.append(piece); break;
        }
        return true;
    });
    return written;
}

text mysql_string_literal(const char* literal) {
    const std::string_view whole = literal != nullptr ? literal : "";
    if (!is_quoted_literal(whole) || !mysql_reads_otherwise(body_of(whole))) return text::borrow(literal);
    return "'" + mysql_literal_body(body_of(whole)) + "'";
}

std::optional<text> postgresql_string_literal(const char* literal) {
    const std::string_view whole = literal != nullptr ? literal : "";
    if (!is_quoted_literal(whole)) return text::borrow(literal);
    const std::string_view body = body_of(whole);
    if (body.find_first_of("\\'") == std::string_view::npos) return text::borrow(literal);
    text written = text::copy("E'");
    const bool holds_nul = !each_part(body, [&](part kind, std::string_view piece) {
        switch (kind) {
            case part::plain: written.append(piece); break;
            case part::quote: written.append("''"); break;
            /* A backslash with nothing after it stands for itself. */
            case part::lone_backslash: written.append("\\\\"); break;
            case part::escape: {
                const std::string_view escape = postgresql_escape(piece[1]);
                if (escape.empty()) return false;
                written.append(escape);
                break;
            }
        }
        return true;
    });
    if (holds_nul) return std::nullopt;
    return std::move(written.append("'"));
}

}  // namespace kestrane
