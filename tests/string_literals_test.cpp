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

// A literal as MySQL reads it from `text` at `at`; nothing when it does not
// end.
std::optional<Read> mysql_read(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '\'') return std::nullopt;
    Read read;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\'') {
            if (at + 1 < text.size() && text[at + 1] == '\'') {
                read.chars += '\'';
                ++at;
                continue;
            }
            read.end = at + 1;
            return read;
        }
        if (c == '\\' && at + 1 < text.size()) {
            const std::string escaped = meaning(text.substr(at, 2));
            read.chars += escaped;
            ++at;
            continue;
        }
        read.chars += c;
    }
    return std::nullopt;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A literal as PostgreSQL reads it: a standard string '...' (no escapes
// but the doubled quote) or an escape string E'...'. The Unicode escapes,
// which the builder never writes, count as a failure.
std::optional<Read> postgresql_read(std::string_view text, std::size_t at) {
    bool escapes = false;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        escapes = true;
        ++at;
    }
    if (at >= text.size() || text[at] != '\'') return std::nullopt;
    Read read;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\'') {
            if (at + 1 < text.size() && text[at + 1] == '\'') {
                read.chars += '\'';
                ++at;
                continue;
            }
            read.end = at + 1;
            return read;
        }
        if (!escapes || c != '\\' || at + 1 == text.size()) {
            read.chars += c;
            continue;
        }
        const char escaped = text[++at];
        if (escaped >= '0' && escaped <= '7') {
            int value = 0;
            std::size_t digits = 0;
            for (; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++digits, ++at)
                value = value * 8 + (text[at] - '0');
            --at;
            read.chars += static_cast<char>(value);
            continue;
        }
        if (escaped == 'x' && at + 1 < text.size() && hex_value(text[at + 1]) >= 0) {
            int value = hex_value(text[++at]);
            if (at + 1 < text.size() && hex_value(text[at + 1]) >= 0) value = value * 16 + hex_value(text[++at]);
            read.chars += static_cast<char>(value);
            continue;
        }
        switch (escaped) {
            case 'b': read.chars += '\b'; break;
            case 'f': read.chars += '\f'; break;
            case 'n': read.chars += '\n'; break;
            case 'r': read.chars += '\r'; break;
            case 't': read.chars += '\t'; break;
            case 'u':
            case 'U': return std::nullopt;
            default: read.chars += escaped;
        }
    }
    return std::nullopt;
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
