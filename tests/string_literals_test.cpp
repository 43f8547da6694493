// String literals end where MySQL ends them, and every translation holds
// exactly the characters they stand for: no value may end its literal
// early and let the rest be read as SQL, and no SQL may be taken into a
// value.
//
// The readers below read a literal as each server does. The generated
// literals cover every short mix of quotes, backslashes and the characters
// that MySQL's and PostgreSQL's escapes treat differently; the generated
// statements hold values escaped as an application escapes them for MySQL,
// made of quotes, backslashes, blank lines, comment marks and high bytes,
// and go through every builder and through the program's stream mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrane.h"
#include "program_run.h"

namespace {

// What MySQL reads from the escape \<escaped> (\% and \_ keep their
// backslash, for LIKE).
std::string mysql_escape_value(char escaped) {
    switch (escaped) {
        case '0': return std::string(1, '\0');
        case 'b': return "\b";
        case 'n': return "\n";
        case 'r': return "\r";
        case 't': return "\t";
        case 'Z': return "\x1a";
        case '%':
        case '_': return std::string("\\") + escaped;
        default: return std::string(1, escaped);
    }
}

struct Read {
    std::string chars;
    std::size_t end = 0;  // just after the closing quote
};

// Reads what follows a backslash at `at` (which it leaves on the last
// character read) into `chars`; false for an escape the reader refuses.
using escape_reader = bool (*)(std::string_view text, std::size_t& at, std::string& chars);

// A quoted literal read from `text` at `at`: a doubled quote is a quote, a
// lone quote ends the literal, and a backslash is handed to `escape` (a
// backslash is a character like any other without it). Nothing when the
// literal does not end.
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
        } else if (c == '\\' && escape != nullptr) {
            if (at + 1 == text.size() || !escape(text, at, read.chars)) return std::nullopt;
        } else {
            read.chars += c;
        }
    }
    return std::nullopt;
}

// MySQL's escapes (backslash escapes on, its default).
bool mysql_escape(std::string_view text, std::size_t& at, std::string& chars) {
    chars += mysql_escape_value(text[++at]);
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

// Every body of up to four pieces that MySQL reads as one literal: it
// holds no quote but escaped and doubled ones, and no backslash at its end.
std::vector<std::string> literal_bodies() {
    const std::vector<std::string> pieces = {"a", "\\", "'", "0", "%", "_", "Z", "x", "f", "1", "\"", "b"};
    std::vector<std::string> bodies;
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& start : shorter)
            for (const std::string& piece : pieces) longer.push_back(start + piece);
        shorter = longer;
        bodies.insert(bodies.end(), longer.begin(), longer.end());
    }
    std::erase_if(bodies, [](const std::string& body) {
        const std::string literal = "'" + body + "'";
        const std::optional<Read> read = mysql_read(literal, 0);
        return !read || read->end != literal.size();
    });
    bodies.insert(bodies.begin(), "");
    return bodies;
}

// The body as the mysql builder writes it: as typed, but for each escaped
// quote, which is written doubled.
std::string with_doubled_quotes(std::string_view body) {
    std::string written;
    for (std::size_t at = 0; at < body.size(); ++at) {
        if (body[at] == '\\' && at + 1 < body.size() && body[at + 1] == '\'') {
            written += "''";
            ++at;
        } else if (body[at] == '\\') {
            written += body.substr(at, 2);
            ++at;
        } else {
            written += body[at];
        }
    }
    return written;
}

TEST(StringLiterals, EveryTargetReadsTheLiteralWholeWithItsCharacters) {
    const std::vector<std::string> bodies = literal_bodies();
    ASSERT_GT(bodies.size(), 5000u);
    const std::string select = "SELECT ";
    for (const std::string& body : bodies) {
        const std::string query = select + "'" + body + "'";
        SCOPED_TRACE(query);
        const std::string chars = mysql_read("'" + body + "'", 0)->chars;

        const Translation mysql = translate(query, "mysql");
        ASSERT_EQ(mysql.code, 0);
        // Byte for byte as typed, but for the escaped quotes.
        EXPECT_EQ(mysql.text, select + "'" + with_doubled_quotes(body) + "'");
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
            EXPECT_EQ(translate(query, "postgresql").text, query);
        }
    }
}

/* ---- statements of escaped values ------------------------------------------ */

// A value as an application writes it into a MySQL statement: each
// backslash doubled and each quote after a backslash (what MySQL's own
// escaping does with these two), or each quote doubled.
std::string escaped_with_backslash(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        if (c == '\\' || c == '\'') escaped += '\\';
        escaped += c;
    }
    return escaped;
}
std::string escaped_by_doubling(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        escaped += c;
        if (c == '\\' || c == '\'') escaped += c;
    }
    return escaped;
}

// Values of up to three pieces: quotes, backslashes, a blank line, the
// comment marks, high bytes (a letter of two bytes in UTF-8, and a byte
// that starts a letter of two bytes in GBK) and a plain letter; the empty
// value and those of one piece come first.
struct Values {
    std::vector<std::string> all;
    std::size_t short_ones = 0;
};
Values values() {
    const std::vector<std::string> pieces = {"'", "\\", "\n\n", "--", "/*", "*/", "\xC3\xA9", "\xBF", "x"};
    Values made{{""}, 0};
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 3; ++length) {
        std::vector<std::string> longer;
        for (const std::string& start : shorter)
            for (const std::string& piece : pieces) longer.push_back(start + piece);
        shorter = longer;
        made.all.insert(made.all.end(), longer.begin(), longer.end());
        if (length == 1) made.short_ones = made.all.size();
    }
    return made;
}

// A statement that holds two values; its skeleton is the statement with
// the placeholder '?' for each.
std::string statement(const std::string& first, const std::string& second) {
    return "SELECT '" + first + "' AS v, id FROM t WHERE s = '" + second + "' AND id > 1";
}

struct Statement {
    std::string text;
    std::vector<std::string> values;
};

// Every two values of at most one piece side by side, and each value beside
// three others, first and second; each statement in both escapings.
std::vector<Statement> statements_of_values() {
    const Values made_values = values();
    const std::vector<std::string>& all = made_values.all;
    const std::size_t n = all.size();
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < made_values.short_ones; ++i)
        for (std::size_t j = 0; j < made_values.short_ones; ++j) pairs.emplace_back(i, j);
    for (std::size_t i = 0; i < n; ++i) {
        pairs.emplace_back(i, i);
        pairs.emplace_back(i, (i * 7 + 1) % n);
        pairs.emplace_back(n - 1 - i, i);
    }
    std::vector<Statement> made;
    for (const auto& [first, second] : pairs)
        for (const auto escape : {escaped_with_backslash, escaped_by_doubling})
            made.push_back({statement(escape(all[first]), escape(all[second])), {all[first], all[second]}});
    return made;
}

// The literals of a translation read by `reader` in order, and the text
// with the placeholder '?' in place of each. A literal starts at a quote,
// or at an E before a quote where the reader reads escape strings.
struct Skeleton {
    std::string text;
    std::vector<std::string> values;
    bool read_whole = true;
};

Skeleton skeleton_of(std::string_view text, std::optional<Read> (*reader)(std::string_view, std::size_t)) {
    Skeleton skeleton;
    for (std::size_t at = 0; at < text.size();) {
        const bool escape_string = reader == postgresql_read && (text[at] == 'E' || text[at] == 'e') &&
                                   at + 1 < text.size() && text[at + 1] == '\'' &&
                                   (at == 0 || text[at - 1] == ' ' || text[at - 1] == '(');
        if (text[at] != '\'' && !escape_string) {
            skeleton.text += text[at++];
            continue;
        }
        const std::optional<Read> literal = reader(text, at);
        if (!literal) {
            skeleton.read_whole = false;
            return skeleton;
        }
        skeleton.text += "'?'";
        skeleton.values.push_back(literal->chars);
        at = literal->end;
    }
    return skeleton;
}

TEST(StringLiterals, StatementsOfEscapedValuesHoldExactlyThoseValues) {
    const std::vector<Statement> statements = statements_of_values();
    ASSERT_GT(statements.size(), 5000u);
    const std::string placeholder_statement = statement("?", "?");
    const struct {
        const char* builder;
        std::optional<Read> (*reader)(std::string_view, std::size_t);
    } builders[] = {{"mysql", mysql_read}, {"postgresql", postgresql_read}, {"type_view", postgresql_read},
                    {"tree", nullptr}};
    for (const auto& target : builders) {
        SCOPED_TRACE(target.builder);
        const Translation expected = translate(placeholder_statement, target.builder);
        ASSERT_EQ(expected.code, 0);
        std::string stream_input, stream_output;
        for (const Statement& made : statements) {
            const Translation translation = translate(made.text, target.builder);
            ASSERT_EQ(translation.code, 0) << made.text;
            stream_input += made.text + "\n\n";
            stream_output += translation.text + "\n";
            if (target.reader == nullptr) {
                // The tree view writes no literal text: the statement's
                // shape is that of the placeholders'.
                ASSERT_EQ(translation.text, expected.text) << made.text;
                continue;
            }
            const Skeleton skeleton = skeleton_of(translation.text, target.reader);
            ASSERT_TRUE(skeleton.read_whole) << made.text << "\n" << translation.text;
            ASSERT_EQ(skeleton.text, expected.text) << made.text << "\n" << translation.text;
            ASSERT_EQ(skeleton.values, made.values) << made.text << "\n" << translation.text;
        }
        // The stream mode ends each statement at the empty line after it,
        // not at one inside a value, and so prints each translation.
        const kestrane_test::ProgramRun run =
            kestrane_test::run({std::string("--") + target.builder, "-"}, stream_input);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.output == stream_output + "Thank you for using kestrane!\n")
            << "the stream's output differs from the translations, first at byte "
            << std::mismatch(run.output.begin(), run.output.end(), stream_output.begin(), stream_output.end()).first -
                   run.output.begin();
    }
}

}  // namespace
