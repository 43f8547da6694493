// Every string literal that the input can hold, written by the postgresql
// and mysql builders, must be read by its target as one literal that holds
// exactly the characters the input's literal stands for (those MySQL reads
// from it): no literal may end early and let the rest of it be read as SQL.
//
// The readers below read a literal as each server does; the generated
// literals cover every short mix of quotes, backslashes and the characters
// that MySQL's and PostgreSQL's escapes treat differently.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrane.h"

namespace {

// What the input's literal body stands for: MySQL's escapes (\% and \_
// keep their backslash), every quote of the body a quote, and a backslash
// with nothing after it a backslash.
std::string meaning(std::string_view body) {
    std::string chars;
    for (std::size_t at = 0; at < body.size(); ++at) {
        if (body[at] != '\\' || at + 1 == body.size()) {
            chars += body[at];
            continue;
        }
        const char escaped = body[++at];
        switch (escaped) {
            case '0': chars += '\0'; break;
            case 'b': chars += '\b'; break;
            case 'n': chars += '\n'; break;
            case 'r': chars += '\r'; break;
            case 't': chars += '\t'; break;
            case 'Z': chars += '\x1a'; break;
            case '%':
            case '_': chars += '\\'; chars += escaped; break;
            default: chars += escaped;
        }
    }
    return chars;
}

struct Read {
    std::string chars;
    std::size_t end = 0;  // just after the closing quote
};

// Reads what follows a backslash at `at` (which it leaves on the last
// character read) into `chars`; false for an escape the reader refuses.
using escape_reader = bool (*)(std::string_view text, std::size_t& at, std::string& chars);

// A quoted literal read from `text` at `at`: a doubled quote is a quote, a
// lone quote ends the literal, and a backslash that is not the text's last
// character is handed to `escape` (a backslash is a character like any
// other without it). Nothing when the literal does not end.
std::optional<Read> read_literal(std::string_view text, std::size_t at, escape_reader escape) {
    if (at >= text.size() || text[at] != '\'') return std::nullopt;
    Read read;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\'' && at + 1 < text.size() && text[at + 1] == '\'') {
            read.chars += '\'';
            ++at;
        } else if (c == '\'') {
            read.end = at + 1;
            return read;
        } else if (c == '\\' && escape != nullptr && at + 1 < text.size()) {
            if (!escape(text, at, read.chars)) return std::nullopt;
        } else {
            read.chars += c;
        }
    }
    return std::nullopt;
}

// MySQL's escapes, those the input's literals mean.
bool mysql_escape(std::string_view text, std::size_t& at, std::string& chars) {
    chars += meaning(text.substr(at, 2));
    ++at;
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// PostgreSQL's escapes in an escape string. The Unicode escapes, which the
// builder never writes, are refused.
bool postgresql_escape(std::string_view text, std::size_t& at, std::string& chars) {
    const char escaped = text[++at];
    if (escaped >= '0' && escaped <= '7') {
        int value = 0;
        for (std::size_t digits = 0; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++digits)
            value = value * 8 + (text[at++] - '0');
        --at;
        chars += static_cast<char>(value);
        return true;
    }
    if (escaped == 'x' && at + 1 < text.size() && hex_value(text[at + 1]) >= 0) {
        int value = hex_value(text[++at]);
        if (at + 1 < text.size() && hex_value(text[at + 1]) >= 0) value = value * 16 + hex_value(text[++at]);
        chars += static_cast<char>(value);
        return true;
    }
    switch (escaped) {
        case 'b': chars += '\b'; return true;
        case 'f': chars += '\f'; return true;
        case 'n': chars += '\n'; return true;
        case 'r': chars += '\r'; return true;
        case 't': chars += '\t'; return true;
        case 'u':
        case 'U': return false;
        default: chars += escaped; return true;
    }
}

std::optional<Read> mysql_read(std::string_view text, std::size_t at) { return read_literal(text, at, mysql_escape); }

// A standard string '...' has no escapes; an escape string E'...' has.
std::optional<Read> postgresql_read(std::string_view text, std::size_t at) {
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) return read_literal(text, at + 1, postgresql_escape);
    return read_literal(text, at, nullptr);
}

struct Translation {
    int code;
    std::string text;
};

Translation translate(const std::string& query, const char* builder_name) {
    kestrane_init();
    std::string input = query;
    char* output = nullptr;
    const int code = kestrane_translate_query(input.data(), &output,
                                              kestrane_get_builder_id(const_cast<char*>(builder_name)));
    Translation translation{code, output != nullptr ? output : ""};
    std::free(output);
    return translation;
}

// Every body of up to four pieces that the tokenizer reads as one literal:
// each quote in it directly follows a backslash.
std::vector<std::string> literal_bodies() {
    const std::vector<std::string> pieces = {"a", "\\", "'", "0", "%", "_", "Z", "x", "f", "1", "\"", "b"};
    std::vector<std::string> bodies = {""};
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& start : shorter)
            for (const std::string& piece : pieces) {
                const std::string body = start + piece;
                if (piece == "'" && !start.ends_with('\\')) continue;
                longer.push_back(body);
            }
        bodies.insert(bodies.end(), longer.begin(), longer.end());
        shorter = std::move(longer);
    }
    return bodies;
}

TEST(StringLiterals, EveryTargetReadsTheLiteralWholeWithItsCharacters) {
    const std::vector<std::string> bodies = literal_bodies();
    ASSERT_GT(bodies.size(), 10000u);
    const std::string select = "SELECT ";
    for (const std::string& body : bodies) {
        const std::string query = select + "'" + body + "'";
        SCOPED_TRACE(query);
        const std::string chars = meaning(body);

        const Translation mysql = translate(query, "mysql");
        ASSERT_EQ(mysql.code, 0);
        ASSERT_TRUE(mysql.text.starts_with(select)) << mysql.text;
        const std::optional<Read> mysql_literal = mysql_read(mysql.text, select.size());
        ASSERT_TRUE(mysql_literal.has_value()) << mysql.text;
        EXPECT_EQ(mysql_literal->end, mysql.text.size()) << mysql.text;
        EXPECT_EQ(mysql_literal->chars, chars) << mysql.text;

        for (const char* standard : {"postgresql", "type_view"}) {
            const Translation postgresql = translate(query, standard);
            if (chars.find('\0') != std::string::npos) {
                // PostgreSQL cannot hold NUL: refused rather than changed.
                EXPECT_EQ(postgresql.code, -3) << standard;
                continue;
            }
            ASSERT_EQ(postgresql.code, 0) << standard;
            // The type view writes the literal between "VARCHAR ( " and " ) ".
            const std::string before = std::string(standard) == "type_view" ? select + "VARCHAR ( " : select;
            const std::string after = std::string(standard) == "type_view" ? " ) " : "";
            ASSERT_TRUE(postgresql.text.starts_with(before)) << postgresql.text;
            const std::optional<Read> literal = postgresql_read(postgresql.text, before.size());
            ASSERT_TRUE(literal.has_value()) << postgresql.text;
            EXPECT_EQ(literal->end + after.size(), postgresql.text.size()) << postgresql.text;
            EXPECT_EQ(literal->chars, chars) << postgresql.text;
        }

        // A literal without a backslash is written exactly as typed.
        if (body.find('\\') == std::string::npos) {
            EXPECT_EQ(mysql.text, query);
            EXPECT_EQ(translate(query, "postgresql").text, query);
        }
    }
}

}  // namespace
