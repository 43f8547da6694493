/*
 * String literals of the input, read and written for each target (C++
 * only, not exported).
 *
 * The input's string literals mean the characters that MySQL reads from
 * them: MySQL's backslash escapes (\0 \' \" \b \n \r \t \Z \\; \% and \_
 * keep their backslash, for LIKE; a backslash before any other character
 * stands for that character), and two quotes in a row for one quote. The
 * tokenizer ends a literal where MySQL does, at the first quote that is
 * neither escaped nor doubled, so a literal of the input holds no quote
 * but the escaped and the doubled ones and no backslash without the
 * character it escapes.
 *
 * A literal text from elsewhere (a tree built by hand) may hold a quote
 * alone or end in a lone backslash; here such a quote is a character of
 * the string, and such a backslash stands for itself, so that no literal
 * written from it can end early and let the rest be read as SQL.
 */
#ifndef KESTRANE_STRING_LITERALS_H
#define KESTRANE_STRING_LITERALS_H

#include <optional>
#include <string>
#include <string_view>

#include "kestrane_alloc.h"

namespace kestrane {

/* kestrane_render.h, which defines it, reaches these declarations through
 * its leaf slots. */
class text;

/* Whether `literal` is a quoted literal: a quote at both ends. */
constexpr bool is_quoted_literal(std::string_view literal) {
    return literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'';
}

/* The characters that a quoted literal of the input stands for; a text
 * that is no quoted literal stands for itself. */
checked_string literal_value(std::string_view literal);

/*
 * The body of a MySQL string literal (what stands between its quotes) that
 * holds exactly the characters of `value`: a backslash written \\, a quote
 * '' and NUL \0, every other character as it is.
 */
text mysql_literal_body(std::string_view value);

/*
 * A quoted literal of the input as MySQL writes it, holding the same
 * characters: as typed, but for each quote, which is written '' (an
 * escaped quote \' would end the literal early for a server that takes
 * backslashes as characters, NO_BACKSLASH_ESCAPES), and for a lone
 * backslash at the end, which is written \\. `literal` itself (borrowed)
 * when nothing needs changing.
 */
text mysql_string_literal(const char* literal);

/*
 * A quoted literal of the input as PostgreSQL writes it, holding the same
 * characters: unchanged when it holds no backslash and only doubled quotes,
 * which PostgreSQL reads alike; otherwise an escape string (E'...') in
 * which each character is written so that PostgreSQL reads it back,
 * whatever its standard_conforming_strings setting. Nothing when the
 * literal holds the character NUL (\0), which no PostgreSQL string can
 * hold: changing the string would change what the statement means, so it
 * cannot be translated.
 */
std::optional<text> postgresql_string_literal(const char* literal);

}  // namespace kestrane

#endif
