// Generated differential tests of letter case on the servers, with
// PostgreSQL as the oracle: the LIKE family and the regular expressions
// over letters of several cases and accents, and to_char formats written
// in any letter case, with quoted text and plain characters.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "server_clients.h"
#include "server_fixture.h"
#include "server_results.h"

namespace kestrane_servers {
namespace {

class ServerLetterCase : public ServerTest {};

/* A string literal of the input: a backslash or a quote is doubled, as the
 * input's backslash escapes read it back. */
std::string input_literal(std::string_view value) {
    std::string literal = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') literal += c;
        literal += c;
    }
    return literal + "'";
}

/* One question asked of both servers: the input, which the library
 * translates, and its meaning in PostgreSQL's words. */
struct question {
    std::string input;
    std::string meaning;
};

/* Asks the questions in statements of `per_statement` select items each:
 * the meaning on PostgreSQL, the translation (which must be given) on
 * MariaDB; every answer must be the same value. */
void ask_both(const Servers& servers, const std::vector<question>& questions, std::size_t per_statement) {
    std::string meaning_script, mysql_script;
    for (std::size_t at = 0; at < questions.size(); at += per_statement) {
        std::string input = "SELECT ", meaning = "SELECT ";
        for (std::size_t i = at; i < std::min(questions.size(), at + per_statement); ++i) {
            input += std::string(i == at ? "" : ", ") + questions[i].input;
            meaning += std::string(i == at ? "" : ", ") + questions[i].meaning;
        }
        int code = 0;
        const std::optional<std::string> text = mysql_text(input, code);
        if (!text) {
            /* the question that is refused on its own */
            for (std::size_t i = at; i < std::min(questions.size(), at + per_statement); ++i)
                ASSERT_TRUE(mysql_text("SELECT " + questions[i].input, code)) << "refused (" << code << "): "
                                                                              << questions[i].input;
            FAIL() << "refused (" << code << "): " << input;
        }
        meaning_script += meaning + ";\n";
        mysql_script += *text + ";\n";
    }
    const std::optional<BothOutcomes> both = run_both(servers, meaning_script, mysql_script);
    ASSERT_TRUE(both.has_value());
    const Outcome& expected = both->postgresql;
    const Outcome& got = both->mariadb;
    std::size_t checked = 0;
    for (std::size_t r = 0; r < expected.rows.size(); ++r) {
        ASSERT_EQ(expected.rows[r].size(), got.rows[r].size());
        for (std::size_t c = 0; c < expected.rows[r].size(); ++c, ++checked)
            EXPECT_TRUE(same_value(expected.rows[r][c], got.rows[r][c]))
                << questions[r * per_statement + c].meaning << ": PostgreSQL "
                << expected.rows[r][c].value_or("NULL") << ", MariaDB " << got.rows[r][c].value_or("NULL");
    }
    EXPECT_EQ(checked, questions.size());
}

/* ---- the LIKE family and the regular expressions ------------------------------------ */

/* Letters in both cases, each pair beside its accented kin, so that a
 * value and a pattern made from each other differ by case, by accent, or
 * both. The regular expressions take the first ones only: the others have
 * more than two case forms (the Kelvin sign and k, ſ and s, ς and σ, ẞ and
 * ß, the dotted and dotless i, the digraphs dž, Dž and DŽ), where MySQL's
 * case folding is Unicode's and PostgreSQL's its own, a limit shown in the
 * server suite. */
struct letter_pair {
    const char* lower;
    const char* upper;
};
constexpr letter_pair kLetters[] = {
    {"a", "A"}, {"á", "Á"}, {"à", "À"}, {"e", "E"}, {"é", "É"}, {"è", "È"}, {"o", "O"}, {"ö", "Ö"},
    {"u", "U"}, {"ü", "Ü"}, {"n", "N"}, {"ñ", "Ñ"}, {"c", "C"}, {"ç", "Ç"}, {"σ", "Σ"}, {"ж", "Ж"},
    {"s", "S"}, {"ß", "ß"}, {"i", "I"}, {"k", "K"},
    /* beyond the regular expressions */
    {"ß", "ẞ"}, {"s", "ſ"}, {"ς", "Σ"}, {"k", "K"}, {"ı", "I"}, {"i", "İ"}, {"ǆ", "ǅ"}, {"ǅ", "Ǆ"}, {"µ", "Μ"},
    {"å", "Å"},
};
constexpr std::size_t kRegexLetters = 20;

std::size_t letter_count(bool exotic) { return exotic ? std::size(kLetters) : kRegexLetters; }

std::string random_letter(std::mt19937& random, bool exotic) {
    const letter_pair& pair = kLetters[random() % letter_count(exotic)];
    return random() % 2 == 0 ? pair.lower : pair.upper;
}

/* A value of up to six characters: letters, digits, blanks, and the
 * characters that LIKE and the escapes make special. */
std::string random_value(std::mt19937& random, bool exotic) {
    static const std::vector<std::string> kOthers = {"1", " ", "%", "_", "\\", "!", "x", "X", "-"};
    std::string value;
    const int length = static_cast<int>(random() % 7);
    for (int i = 0; i < length; ++i)
        value += random() % 4 == 0 ? kOthers[random() % kOthers.size()] : random_letter(random, exotic);
    return value;
}

/* The same letter in the other case or, at times, an accented kin (the
 * pair beside it); any other character as it is. */
std::string kin_of(std::mt19937& random, const std::string& character, bool exotic) {
    const std::size_t count = letter_count(exotic);
    for (std::size_t i = 0; i < count; ++i) {
        if (character != kLetters[i].lower && character != kLetters[i].upper) continue;
        const unsigned roll = random() % 6;
        if (roll < 2) return character;
        const letter_pair& pair = roll == 5 ? kLetters[(i + 1) % count] : kLetters[i];
        return random() % 2 == 0 ? pair.lower : pair.upper;
    }
    return character;
}

/* The characters of a UTF-8 text, one string each. */
std::vector<std::string> characters_of(const std::string& value) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80 && !characters.empty())
            characters.back() += value[i];
        else
            characters.emplace_back(1, value[i]);
    }
    return characters;
}

/* The escape characters a LIKE is given: none (the backslash), a sign, a
 * letter of either case, one beyond ASCII, and none at all (''). */
const std::vector<std::optional<std::string>> kEscapes = {std::nullopt, "!", "x", "X", "é", "", "Ö"};

/* A LIKE pattern for `value`: its characters, in another case or accent
 * at times, some replaced by _ or by %, some escaped, and wildcards and
 * escaped characters of its own. */
std::string like_pattern(std::mt19937& random, const std::string& value, const std::optional<std::string>& escape,
                         bool exotic) {
    const std::string escape_character = escape.value_or("\\");
    auto escaped = [&](const std::string& character) {
        if (escape_character.empty()) return character == "%" || character == "_" ? std::string("_") : character;
        if (character == "%" || character == "_" || character == escape_character) return escape_character + character;
        return character;
    };
    std::string pattern;
    for (const std::string& character : characters_of(random() % 5 == 0 ? random_value(random, exotic) : value)) {
        const unsigned roll = random() % 12;
        if (roll == 0) {
            pattern += "_";
        } else if (roll == 1) {
            pattern += "%";
        } else if (roll == 2 && !escape_character.empty()) {
            /* an escaped character of any kind stands for itself */
            pattern += escape_character + kin_of(random, character, exotic);
        } else {
            pattern += escaped(kin_of(random, character, exotic));
        }
    }
    if (random() % 6 == 0) pattern += "%";
    return pattern;
}

TEST_F(ServerLetterCase, LikeFamilyComparesAsPostgresqlDoes) {
    /* (The input's grammar reads !~~ only with an ESCAPE part.) */
    struct spelling {
        const char* input;
        const char* meaning;
        bool needs_escape;
    };
    const spelling kOperators[] = {
        {"LIKE", "LIKE", false},   {"~~", "LIKE", false},         {"NOT LIKE", "NOT LIKE", false},
        {"!~~", "NOT LIKE", true}, {"ILIKE", "ILIKE", false},     {"~~*", "ILIKE", false},
        {"NOT ILIKE", "NOT ILIKE", false}, {"!~~*", "NOT ILIKE", false},
    };
    std::mt19937 random(20240517);
    std::vector<question> questions;
    for (int pair = 0; pair < 900; ++pair) {
        const bool exotic = pair % 3 == 0;
        const std::string value = random_value(random, exotic);
        const std::optional<std::string>& escape = kEscapes[random() % kEscapes.size()];
        const std::string pattern = like_pattern(random, value, escape, exotic);
        const std::string escape_part = escape ? " ESCAPE " + input_literal(*escape) : "";
        const std::string meaning_escape = escape ? " ESCAPE " + postgresql_literal(*escape) : "";
        for (int o = 0; o < 2; ++o) {
            const spelling& op = kOperators[random() % std::size(kOperators)];
            const char* input_op = op.needs_escape && !escape ? op.meaning : op.input;
            questions.push_back({input_literal(value) + " " + input_op + " " + input_literal(pattern) + escape_part,
                                 postgresql_literal(value) + " " + op.meaning + " " + postgresql_literal(pattern) +
                                     meaning_escape});
        }
    }
    ask_both(servers, questions, 100);
}

/* A regular expression for `value`: its characters, in another case or
 * accent at times, some replaced by classes, wildcards or alternatives,
 * some followed by a quantifier, and anchored at times. */
std::string regex_pattern(std::mt19937& random, const std::string& value, bool ignoring_case) {
    static const std::vector<std::string> kClasses = {".",          "[a-z]", "[A-Z]", "[[:alpha:]]", "[^a]",
                                                      "[àéöü]",     "\\w",   "\\W",   "[[:alnum:]]", "\\s",
                                                      "[^[:alpha:]]", "\\d", "[0-9]", "[a-zé]"};
    /* Under ~* PostgreSQL's upper- and lower-case classes take every cased
     * letter, Unicode's only their own (the limit of the regular
     * expressions' case): they are asked of ~ and !~ only. */
    static const std::vector<std::string> kCaseClasses = {"[[:upper:]]", "[[:lower:]]"};
    std::string pattern = random() % 3 == 0 ? "^" : "";
    for (const std::string& character : characters_of(random() % 5 == 0 ? random_value(random, false) : value)) {
        const unsigned roll = random() % 14;
        std::string atom;
        if (roll < 3) {
            atom = kClasses[random() % kClasses.size()];
        } else if (roll == 3 && !ignoring_case) {
            atom = kCaseClasses[random() % kCaseClasses.size()];
        } else if (roll == 4) {
            atom = "(" + kin_of(random, character, false) + "|" + random_letter(random, false) + ")";
        } else if (std::string("\\%_!-").find(character) != std::string::npos) {
            atom = "\\" + character;
        } else if (character == " " || character == "1" || character == "x" || character == "X") {
            atom = character;
        } else {
            atom = kin_of(random, character, false);
        }
        const unsigned quantifier = random() % 10;
        if (quantifier == 0) atom += "*";
        if (quantifier == 1) atom += "+";
        if (quantifier == 2) atom += "?";
        pattern += atom;
    }
    if (random() % 3 == 0) pattern += "$";
    return pattern;
}

TEST_F(ServerLetterCase, RegularExpressionsMatchAsPostgresqlDoes) {
    const char* kOperators[] = {"~", "!~", "~*", "!~*"};
    std::mt19937 random(20240518);
    std::vector<question> questions;
    for (int pair = 0; pair < 900; ++pair) {
        const std::string value = random_value(random, false);
        for (int o = 0; o < 2; ++o) {
            const std::string op = kOperators[random() % std::size(kOperators)];
            const std::string pattern = regex_pattern(random, value, op.back() == '*');
            questions.push_back({input_literal(value) + " " + op + " " + input_literal(pattern),
                                 postgresql_literal(value) + " " + op + " " + postgresql_literal(pattern)});
        }
    }
    ask_both(servers, questions, 100);
}

/* Columns of the fixture against patterns of every kind: the operands are
 * typed values of a table, not literals. */
TEST_F(ServerLetterCase, PatternsOverTheFixtureTexts) {
    const std::vector<std::string> patterns = {"h%", "H%", "%Ö%", "%ö%", "%o%", "gr_sse%", "GRÜSSE%", "%ß%", "%SS%",
                                               "mixed%", "%CASE", "a!%b%", "A!%B!_C", "%x%", "%X%", "_", ""};
    const std::vector<std::string> regexes = {"^h", "^H", "ö", "Ö", "^g.ü", "SS", "ß", "[[:alpha:]]+ [A-Z]",
                                              "^[a-z]+$", "o$", "E", "^.$", "\\w\\W\\w"};
    std::vector<question> questions;
    for (const char* column : {"s", "t"}) {
        for (const std::string& pattern : patterns)
            for (const char* op : {"LIKE", "NOT LIKE", "ILIKE", "NOT ILIKE"})
                for (const char* escape : {"", " ESCAPE '!'"}) {
                    const std::string asked = std::string(column) + " " + op + " ";
                    questions.push_back({asked + input_literal(pattern) + escape,
                                         asked + postgresql_literal(pattern) + escape});
                }
        for (const std::string& regex : regexes)
            for (const char* op : {"~", "!~", "~*", "!~*"}) {
                const std::string asked = std::string(column) + " " + op + " ";
                questions.push_back({asked + input_literal(regex), asked + postgresql_literal(regex)});
            }
    }
    /* One statement a row of the fixture, every question in it. */
    std::string input = "SELECT ", meaning = "SELECT ";
    for (std::size_t i = 0; i < questions.size(); ++i) {
        input += std::string(i == 0 ? "" : ", ") + questions[i].input;
        meaning += std::string(i == 0 ? "" : ", ") + questions[i].meaning;
    }
    input += " FROM texts ORDER BY id";
    meaning += " FROM texts ORDER BY id";
    int code = 0;
    const std::optional<std::string> text = mysql_text(input, code);
    ASSERT_TRUE(text.has_value()) << "refused (" << code << ")";
    const std::optional<BothOutcomes> both = run_both(servers, meaning + ";\n", *text + ";\n");
    ASSERT_TRUE(both.has_value());
    const Outcome& expected = both->postgresql;
    const Outcome& got = both->mariadb;
    ASSERT_GT(expected.rows.size(), 5u);
    for (std::size_t r = 0; r < expected.rows.size(); ++r)
        for (std::size_t c = 0; c < questions.size(); ++c)
            EXPECT_TRUE(same_value(expected.rows[r][c], got.rows[r][c]))
                << "row " << r + 1 << ", " << questions[c].meaning << ": PostgreSQL "
                << expected.rows[r][c].value_or("NULL") << ", MariaDB " << got.rows[r][c].value_or("NULL");
}

/* ---- to_char formats ----------------------------------------------------------------------- */

/* The pieces of a format. Patterns that MySQL writes exactly, in the cases
 * PostgreSQL reads them; patterns it cannot write, which the translation
 * refuses; and plain text: characters that begin no pattern (nor, after a
 * pattern, a suffix), quoted text with its escapes, a prefix before plain
 * text (which drops it). The patterns that MySQL writes only nearly (Month
 * padded, A.M., IY, FMYY, FMYYYY and FMIYYY before the year 1000, a suffix
 * other than FMDDth's th) are declared limits and left out, and so is I,
 * which before a Y would make IY. */
const std::vector<std::string> kExactPatterns = {
    "YYYY",    "yyyy",    "YY",     "yy",     "MM",     "mm",     "DD",     "dd",     "DDD",    "ddd",
    "HH",      "hh",      "HH12",   "hh12",   "HH24",   "hh24",   "MI",     "mi",     "SS",     "ss",
    "US",      "us",      "FF6",    "ff6",    "AM",     "PM",     "IYYY",   "iyyy",   "IW",     "iw",
    "Mon",     "Dy",      "FMMonth", "fmMonth", "TMMonth", "tmMonth", "FMDay", "TMDay", "tmDay", "FMMon",
    "TMDy",    "FMDD",    "fmdd",   "FMMM",   "fmmm",   "FMHH24", "fmhh24", "FMHH12", "FMHH",   "FMDDth",
    "fmddth",  "FX",      "fx",     "FMUS",   "FMFF6",  "TMDD",   "tmMM",   "DDSP",
    "FMAM",    "HH24SP",
};
const std::vector<std::string> kRefusedPatterns = {
    "MONTH", "month", "MON",  "mon",   "DAY",   "day",  "Day",  "DY",    "dy",    "D",     "d",    "ID",
    "IDDD",  "W",     "WW",   "ww",    "CC",    "cc",   "J",    "Q",     "q",     "RM",    "rm",   "TZ",
    "tz",    "OF",    "TZH",  "tzm",   "MS",    "ms",   "SSSS", "sssss", "FF1",   "ff3",   "FF5",  "Y,YYY",
    "YYY",   "yyy",   "Y",    "IYY",   "am",    "pm",   "a.m.", "AD",    "bc",    "FMMI",  "FMSS", "FMDDD",
    "FMIW",  "fmmi",
};
const std::vector<std::string> kPlainText = {"-", ":", " ", "/", ".", ",", "2", "0", "e", "k", "l", "x",
                                             "G", "V", "é", "%", "\\", "\\\"", "(", "!", "'"};
const std::vector<std::string> kQuotedText = {
    "\"Day \"",      "\"YYYY\"",    "\"at\"",  "\"50%\"",    "\"\"",          "\"a\\\"b\"",
    "\"c:\\\\d\"",   "\"Today's\"", "\"é\"",   "\"\\Month\"", "\"th\"",       "\"%Y\"",
};

std::string random_format(std::mt19937& random) {
    std::string format;
    const int pieces = 1 + static_cast<int>(random() % 6);
    for (int p = 0; p < pieces; ++p) {
        const unsigned roll = random() % 20;
        if (roll < 9)
            format += kExactPatterns[random() % kExactPatterns.size()];
        else if (roll < 10)
            format += kRefusedPatterns[random() % kRefusedPatterns.size()];
        else if (roll < 16)
            format += kPlainText[random() % kPlainText.size()];
        else if (roll < 18)
            format += kQuotedText[random() % kQuotedText.size()];
        else if (roll < 19)
            format += std::string(random() % 2 == 0 ? "FM" : "tm") + kPlainText[random() % 12];
        else
            format += "FX";
    }
    /* At times a double quote that nothing closes: the rest is its text. */
    if (random() % 12 == 0) format += "\"" + kExactPatterns[random() % kExactPatterns.size()];
    return format;
}

/* The values a format is applied to: the fixture's dates, timestamps and
 * times (PostgreSQL formats a time as the interval it is). */
struct formatted_value {
    const char* expression;
};
constexpr formatted_value kFormattedValues[] = {
    {"CAST(d AS date)"}, {"CAST(ts AS timestamp)"}, {"CAST(tm AS time)"}, {"DATE '0999-02-03'"},
};

TEST_F(ServerLetterCase, ToCharFormatsWriteWhatPostgresqlWrites) {
    std::mt19937 random(20240229);
    std::size_t refused = 0;
    for (const formatted_value& value : kFormattedValues) {
        /* Each format alone is translated or refused as unwritable; the
         * translated ones are then asked together, as a row per value. */
        std::vector<std::string> formats;
        for (int f = 0; f < 250; ++f) {
            const std::string format = random_format(random);
            const std::string call = std::string("to_char(") + value.expression + ", " + input_literal(format) + ")";
            int code = 0, detail = 0;
            if (mysql_text("SELECT " + call + " FROM times", code, &detail)) {
                formats.push_back(format);
                continue;
            }
            ++refused;
            EXPECT_EQ(code, -3) << call;
            EXPECT_EQ(detail, -39) << call;
        }
        ASSERT_GT(formats.size(), 60u) << value.expression;
        std::string input = "SELECT id", meaning = "SELECT id";
        for (const std::string& format : formats) {
            input += std::string(", to_char(") + value.expression + ", " + input_literal(format) + ")";
            meaning += std::string(", to_char(") + value.expression + ", " + postgresql_literal(format) + ")";
        }
        input += " FROM times ORDER BY id";
        meaning += " FROM times ORDER BY id";
        int code = 0;
        const std::optional<std::string> text = mysql_text(input, code);
        ASSERT_TRUE(text.has_value()) << "refused (" << code << ")";
        const std::optional<BothOutcomes> both = run_both(servers, meaning + ";\n", *text + ";\n");
        ASSERT_TRUE(both.has_value());
        const Outcome& expected = both->postgresql;
        const Outcome& got = both->mariadb;
        for (std::size_t r = 0; r < expected.rows.size(); ++r)
            for (std::size_t f = 0; f < formats.size(); ++f)
                /* texts compare as they are: 01 is not 1 */
                EXPECT_EQ(expected.rows[r][f + 1], got.rows[r][f + 1])
                    << value.expression << ", row " << r + 1 << ", format " << formats[f] << ": PostgreSQL '"
                    << expected.rows[r][f + 1].value_or("NULL") << "', MariaDB '"
                    << got.rows[r][f + 1].value_or("NULL") << "'";
    }
    EXPECT_GT(refused, 100u) << "the generator should write unwritable patterns too";
}

}  // namespace
}  // namespace kestrane_servers
