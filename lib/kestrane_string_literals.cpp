#include "kestrane_string_literals.h"

#include "kestrane_render.h"

namespace kestrane {

namespace {

/* The body of a quoted literal: what stands between its quotes. */
std::string_view body_of(std::string_view literal) { return literal.substr(1, literal.size() - 2); }

/*
 * Whether MySQL would read `body` otherwise than this library does: a
 * quote that no backslash escapes (MySQL reads the backslashes of a body
 * in pairs, from the left, so the quote after \\ ends its literal), or a
 * backslash alone at the end, which would escape the closing quote.
 */
bool mysql_reads_otherwise(std::string_view body) {
    for (std::size_t at = body.find_first_of("\\'"); at != std::string_view::npos;
         at = body.find_first_of("\\'", at)) {
        if (body[at] == '\'' || at + 1 == body.size()) return true;
        at += 2;
    }
    return false;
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
    for (;;) {
        const std::size_t special = body.find_first_of("\\'");
        written.append(body.substr(0, special));
        if (special == std::string_view::npos) return written;
        if (body[special] == '\'') {
            written.append("\\'");
            body.remove_prefix(special + 1);
        } else if (special + 1 == body.size()) {
            return std::move(written.append("\\\\"));
        } else {
            written.append(body.substr(special, 2));
            body.remove_prefix(special + 2);
        }
    }
}

text mysql_string_literal(const char* literal) {
    const std::string_view whole = literal != nullptr ? literal : "";
    if (!is_quoted_literal(whole) || !mysql_reads_otherwise(body_of(whole))) return text::borrow(literal);
    return "'" + mysql_literal_body(body_of(whole)) + "'";
}

std::optional<text> postgresql_string_literal(const char* literal) {
    const std::string_view whole = literal != nullptr ? literal : "";
    if (!is_quoted_literal(whole)) return text::borrow(literal);
    std::string_view body = body_of(whole);
    if (body.find_first_of("\\'") == std::string_view::npos) return text::borrow(literal);
    text written = text::copy("E'");
    for (;;) {
        const std::size_t special = body.find_first_of("\\'");
        written.append(body.substr(0, special));
        if (special == std::string_view::npos) break;
        if (body[special] == '\'') {
            written.append("''");
            body.remove_prefix(special + 1);
        } else if (special + 1 == body.size()) {
            /* A backslash with nothing after it stands for itself. */
            written.append("\\\\");
            body.remove_prefix(special + 1);
        } else {
            const std::string_view escape = postgresql_escape(body[special + 1]);
            if (escape.empty()) return std::nullopt;
            written.append(escape);
            body.remove_prefix(special + 2);
        }
    }
    return std::move(written.append("'"));
}

}  // namespace kestrane
