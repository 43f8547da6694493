/*
 * String literals of the input, written for each target (C++ only, not
 * exported).
 *
 * The input writes a quote inside a string after a backslash, and its
 * string literals mean the characters that MySQL reads from them: MySQL's
 * backslash escapes (\0 \' \" \b \n \r \t \Z \\; \% and \_ keep their
 * backslash, for LIKE; a backslash before any other character stands for
 * that character). The tokenizer ends a literal at the last quote that
 * lets every quote inside follow a backslash, so a literal may hold
 * quotes that MySQL would read as its end ('x\\' ... ') and may end in a
 * lone backslash ('a\'). Copied as typed, such a literal ends early in
 * the output, and the rest of it is read as SQL. Here every quote of the
 * body counts as a character of the string, and a backslash with nothing
 * after it stands for itself.
 */
#ifndef KESTRANE_STRING_LITERALS_H
#define KESTRANE_STRING_LITERALS_H

#include <optional>
#include <string_view>

namespace kestrane {

/* kestrane_render.h, which defines it, reaches these declarations through
 * its leaf slots. */
class text;

/* Whether `literal` is a quoted literal: a quote at both ends. */
constexpr bool is_quoted_literal(std::string_view literal) {
    return literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'';
}

/*
 * The body of a MySQL string literal (what stands between its quotes)
 * that holds exactly the characters of `body` as this library reads them:
 * the body as it is, with a backslash put before each quote that MySQL
 * would read as the end of the literal and before a backslash left alone
 * at the end. A body without such a place comes back unchanged.
 */
text mysql_literal_body(std::string_view body);

/* A quoted literal of the input as MySQL writes it: quotes around
 * mysql_literal_body of its body; `literal` itself (borrowed) when
 * nothing needs changing. */
text mysql_string_literal(const char* literal);

/*
 * A quoted literal of the input as PostgreSQL writes it, holding the same
 * characters: unchanged when it holds no backslash (and so no quote);
 * otherwise an escape string (E'...') in which each character is written
 * so that PostgreSQL reads it back, whatever its standard_conforming_strings
 * setting. Nothing when the literal holds the character NUL (\0), which no
 * PostgreSQL string can hold: changing the string would change what the
 * statement means, so it cannot be translated.
 */
std::optional<text> postgresql_string_literal(const char* literal);

}  // namespace kestrane

#endif
