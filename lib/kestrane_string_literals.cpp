#include "kestrane_string_literals.h"

#include <array>

#include "kestrane_render.h"

namespace kestrane {

namespace {

/* The body of a quoted literal: what stands between its quotes. */
std::string_view body_of(std::string_view literal) { return literal.substr(1, literal.size() - 2); }

/*
 * The parts of a literal's body, in order: a run of plain characters; a
 * quote, written '' or \' (or alone, in a text from elsewhere); a
 * backslash with the character other than a quote that it escapes; or a
 * backslash alone at the end, which stands for itself. `visit` takes each
 * part's kind and text and returns false to stop the walk; the walk
 * returns false when it was stopped.
 */
enum class part { plain, quote, escape, lone_backslash };

template <typename Visit>
bool each_part(std::string_view body, Visit visit) {
    for (;;) {
        const std::size_t special = body.find_first_of("\\'");
        if (special != 0 && !visit(part::plain, body.substr(0, special))) return false;
        if (special == std::string_view::npos) return true;
        const bool last = special + 1 == body.size();
        const char next = last ? '\0' : body[special + 1];
        part kind = part::quote;
        std::size_t length = 2;
        if (body[special] == '\'') {
            if (next != '\'') length = 1;
        } else if (last) {
            kind = part::lone_backslash;
            length = 1;
        } else if (next != '\'') {
            kind = part::escape;
        }
        if (!visit(kind, body.substr(special, length))) return false;
        body.remove_prefix(special + length);
    }
}

/*
 * MySQL's escapes that stand for something other than the character
 * escaped, with the characters each stands for and how a PostgreSQL escape
 * string writes those (nothing for NUL, which PostgreSQL cannot hold).
 * \b \n \r \t and \\ are escapes in PostgreSQL too; \% and \_ are a
 * backslash and the character to MySQL.
 */
struct escape_row {
    char escaped;
    std::string_view value;
    std::string_view postgresql;
};
constexpr std::array kEscapes{
    escape_row{'0', {"", 1}, {}},
    escape_row{'b', "\b", "\\b"},
    escape_row{'n', "\n", "\\n"},
    escape_row{'r', "\r", "\\r"},
    escape_row{'t', "\t", "\\t"},
    escape_row{'Z', "\x1A", "\\x1A"},
    escape_row{'\\', "\\", "\\\\"},
    escape_row{'%', "\\%", "\\\\%"},
    escape_row{'_', "\\_", "\\\\_"},
};

/* The row of the escape \<escaped>. Every character without a row stands
 * for itself, and is written so for PostgreSQL too: PostgreSQL would read
 * some of them as escapes (\f, octal digits, \x, \u), so the backslash
 * goes. */
escape_row escape_of(const char& escaped) {
    for (const escape_row& row : kEscapes)
        if (row.escaped == escaped) return row;
    return {escaped, {&escaped, 1}, {&escaped, 1}};
}

/* Whether MySQL reads the body as typed, and reads it alike in every
 * sql_mode where no backslash is involved: no quote but doubled ones, and
 * no backslash alone at the end. */
bool mysql_takes_as_typed(std::string_view body) {
    return each_part(body, [](part kind, std::string_view piece) {
        return kind == part::plain || kind == part::escape || (kind == part::quote && piece == "''");
    });
}

}  // namespace

checked_string literal_value(std::string_view literal) {
    if (!is_quoted_literal(literal)) return checked_string(literal);
    checked_string value;
    each_part(body_of(literal), [&](part kind, std::string_view piece) {
        switch (kind) {
            case part::plain: value.append(piece); break;
            case part::quote: value.push_back('\''); break;
            case part::lone_backslash: value.push_back('\\'); break;
            case part::escape: value.append(escape_of(piece[1]).value); break;
        }
        return true;
    });
    return value;
}

text mysql_literal_body(std::string_view value) {
    static constexpr std::string_view special{"\\'\0", 3};
    text written = text::copy("");
    for (std::size_t at = value.find_first_of(special); at != std::string_view::npos;
         at = value.find_first_of(special)) {
        written.append(value.substr(0, at));
        written.append(value[at] == '\\' ? "\\\\" : value[at] == '\'' ? "''" : "\\0");
        value.remove_prefix(at + 1);
    }
    return std::move(written.append(value));
}

text mysql_string_literal(const char* literal) {
    const std::string_view whole = literal != nullptr ? literal : "";
    if (!is_quoted_literal(whole) || mysql_takes_as_typed(body_of(whole))) return text::borrow(literal);
    text written = text::copy("'");
    each_part(body_of(whole), [&](part kind, std::string_view piece) {
        switch (kind) {
            case part::quote: written.append("''"); break;
            case part::lone_backslash: written.append("\\\\"); break;
            case part::plain:
            case part::escape: written.append(piece); break;
        }
        return true;
    });
    return std::move(written.append("'"));
}

std::optional<text> postgresql_string_literal(const char* literal) {
    const std::string_view whole = literal != nullptr ? literal : "";
    if (!is_quoted_literal(whole)) return text::borrow(literal);
    const std::string_view body = body_of(whole);
    const bool as_typed = each_part(body, [](part kind, std::string_view piece) {
        return kind == part::plain || (kind == part::quote && piece == "''");
    });
    if (as_typed) return text::borrow(literal);
    text written = text::copy("E'");
    const bool holds_nul = !each_part(body, [&](part kind, std::string_view piece) {
        switch (kind) {
            case part::plain: written.append(piece); break;
            case part::quote: written.append("''"); break;
            case part::lone_backslash: written.append("\\\\"); break;
            case part::escape: {
                const std::string_view escape = escape_of(piece[1]).postgresql;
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
