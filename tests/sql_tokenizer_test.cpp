// The SQL tokenizer: token codes and texts, comments, the longest-match
// consequences, characters that no token can hold, and long input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kestrane_bison_parser.h"
#include "kestrane_parser.h"

namespace {

constexpr int kError = 256;  // what the tokenizer returns for an unknown character

struct Token {
    int code;
    std::string text;  // empty for the tokens that carry none
    bool operator==(const Token&) const = default;
};

void PrintTo(const Token& token, std::ostream* out) {
    *out << token.code;
    if (!token.text.empty()) *out << ":" << token.text;
}

struct Scan {
    std::vector<Token> tokens;  // up to the end of the input or the error token
    std::string printed;        // what the tokenizer wrote on standard output
};

// Runs the tokenizer over `query` the way a parse does: a fresh record in
// kestrane_query and a reset first. The token value is cleared before each
// call, so a token that must carry no text shows any text it sets.
Scan scan(const std::string& query) {
    std::string text = query;
    parse_data input{text.data(), static_cast<int>(text.size()), 0};
    kestrane_query = &input;
    yy_kestrane_reset();
    Scan result;
    testing::internal::CaptureStdout();
    for (int guard = 0; guard < 100000; ++guard) {
        yy_kestrane_lval.v_string = nullptr;
        const int code = yy_kestrane_lex();
        if (code == 0) break;
        Token token{code, ""};
        if (yy_kestrane_lval.v_string != nullptr) {
            token.text = yy_kestrane_lval.v_string;
            std::free(yy_kestrane_lval.v_string);
        }
        result.tokens.push_back(token);
        if (code == kError) break;
    }
    result.printed = testing::internal::GetCapturedStdout();
    kestrane_query = nullptr;
    return result;
}

// Every keyword, in any mix of letter case, gives its code and no text.
TEST(SqlTokenizer, KeywordsInAnyCase) {
    const std::pair<const char*, int> keywords[] = {
        {"ALL", 258},      {"AND", 259},     {"AS", 260},       {"ASC", 261},      {"AT", 262},
        {"BETWEEN", 263},  {"BOTH", 264},    {"BY", 265},       {"CASE", 266},     {"CAST", 267},
        {"CROSS", 268},    {"DEFAULT", 269}, {"DELETE", 270},   {"DESC", 271},     {"DISTINCT", 272},
        {"ELSE", 273},     {"END", 274},     {"ESCAPE", 275},   {"FALSE", 276},    {"FROM", 277},
        {"FOR", 278},      {"FULL", 279},    {"GROUP", 280},    {"HAVING", 281},   {"ILIKE", 282},
        {"IN", 283},       {"INNER", 284},   {"INSERT", 285},   {"INTO", 286},     {"IS", 287},
        {"ISNULL", 288},   {"JOIN", 289},    {"LEADING", 290},  {"LEFT", 291},     {"LIKE", 292},
        {"LIMIT", 293},    {"NATURAL", 294}, {"NOT", 295},      {"NOTNULL", 296},  {"NULL", 297},
        {"OFFSET", 298},   {"ON", 299},      {"OR", 300},       {"ORDER", 301},    {"OUTER", 302},
        {"OVERLAPS", 303}, {"PLACING", 304}, {"RIGHT", 305},    {"SELECT", 306},   {"SET", 307},
        {"SIMILAR", 308},  {"THEN", 309},    {"TO", 310},       {"TRAILING", 311}, {"TRUE", 312},
        {"UNKNOW", 313},   {"UPDATE", 314},  {"USING", 315},    {"WHEN", 316},     {"WHERE", 317},
        {"VALUES", 318},   {"ZONE", 319},
    };
    ASSERT_EQ(std::size(keywords), 62u);
    for (const auto& [word, code] : keywords) {
        std::string lower = word, mixed = word;
        for (std::size_t i = 0; i < lower.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
            if (i % 2 == 1) mixed[i] = lower[i];
        }
        for (const std::string& spelling : {std::string(word), lower, mixed})
            EXPECT_EQ(scan(spelling).tokens, (std::vector<Token>{{code, ""}})) << spelling;
    }
}

struct Case {
    const char* input;
    std::vector<Token> tokens;
};

// Each input gives exactly these tokens and prints nothing.
void expect_tokens(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const Scan result = scan(c.input);
        EXPECT_EQ(result.tokens, c.tokens) << "input: " << c.input;
        EXPECT_EQ(result.printed, "") << "input: " << c.input;
    }
}

TEST(SqlTokenizer, WordsAndIdentifiers) {
    expect_tokens({
        // The texts keep the case as typed.
        Case{"SeLeCt MyTable", {{306, ""}, {336, "MyTable"}}},
        // A longer word that begins with a keyword is an identifier.
        Case{"selectx current_dates select_1 select$ a$1", {{336, "selectx"}, {336, "current_dates"}, {336, "select_1"}, {336, "select$"}, {336, "a$1"}}},
        Case{"_x9 TIME interval int", {{336, "_x9"}, {336, "TIME"}, {336, "interval"}, {336, "int"}}},
        // PostgreSQL's UNKNOWN is the keyword UNKNOW too; longer words are not.
        Case{"unknown UnKnown unknowns unknow_", {{313, ""}, {313, ""}, {336, "unknowns"}, {336, "unknow_"}}},
        Case{"current_date Current_Time current_timestamp LOCALTIME localtimestamp",
             {{341, "current_date"}, {341, "Current_Time"}, {341, "current_timestamp"}, {341, "LOCALTIME"}, {341, "localtimestamp"}}},
        // A quoted identifier keeps its quotes and takes any byte but the quote.
        Case{"\"a b\" \"Se\nl?\xC3\xA9\"", {{336, "\"a b\""}, {336, "\"Se\nl?\xC3\xA9\""}}}});
}

TEST(SqlTokenizer, LiteralsAndNumbers) {
    expect_tokens({
        Case{"'it\\'s'", {{337, "'it\\'s'"}}},
        Case{"'' 'a\nb' '\xC3\xA9?'", {{337, "''"}, {337, "'a\nb'"}, {337, "'\xC3\xA9?'"}}},
        // Two quotes in a row are one quote of the literal, also after an
        // escaped quote or an escaped backslash.
        Case{"'a''b' 'O''Brien' '''' ''''''", {{337, "'a''b'"}, {337, "'O''Brien'"}, {337, "''''"}, {337, "''''''"}}},
        Case{"'x\\'''y' 'a\\\\''b'", {{337, "'x\\'''y'"}, {337, "'a\\\\''b'"}}},
        // A literal ends at the first quote that is neither escaped nor
        // doubled: the quote after an escaped backslash ends it, and what
        // follows is SQL, another literal's quotes included.
        Case{"'x\\\\' AND s = ' OR 1=1 --'", {{337, "'x\\\\'"}, {259, ""}, {336, "s"}, {61, ""}, {337, "' OR 1=1 --'"}}},
        Case{"'a\\\\', 'b'", {{337, "'a\\\\'"}, {44, ""}, {337, "'b'"}}},
        Case{"'a\\\\\\\\'x", {{337, "'a\\\\\\\\'"}, {336, "x"}}},
        // A backslash escapes any one byte: a line break, a high byte.
        Case{"'a\\\nb' '\\\xC3\xA9'", {{337, "'a\\\nb'"}, {337, "'\\\xC3\xA9'"}}},
        // Two literals with a blank between are two tokens.
        Case{"'a' 'b'", {{337, "'a'"}, {337, "'b'"}}},
        Case{"1. 1.5 1.e5 1.5E+10 .5 .5e3 1e5 1E-5",
             {{339, "1."}, {339, "1.5"}, {339, "1.e5"}, {339, "1.5E+10"}, {339, ".5"}, {339, ".5e3"}, {339, "1e5"}, {339, "1E-5"}}},
        Case{"007 42", {{338, "007"}, {338, "42"}}},
        // A number is followed directly by whatever its digits cannot take.
        Case{"9a 1e 0x1F", {{338, "9"}, {336, "a"}, {338, "1"}, {336, "e"}, {338, "0"}, {336, "x1F"}}},
        Case{"1..2 1.5.5", {{339, "1."}, {339, ".2"}, {339, "1.5"}, {339, ".5"}}},
        Case{"1e+ 2.x", {{338, "1"}, {336, "e"}, {43, ""}, {339, "2."}, {336, "x"}}}});
}

TEST(SqlTokenizer, Operators) {
    expect_tokens({
        // The operators of several characters never split.
        Case{"!~~* !~~ !~* ~~* ~~ :: ~* !~", {{320, ""}, {321, ""}, {322, ""}, {335, ""}, {325, ""}, {349, ""}, {324, ""}, {323, ""}}},
        Case{"<= >= != <> |/ ||/ !! << >> ||", {{326, ""}, {327, ""}, {328, ""}, {328, ""}, {329, ""}, {330, ""}, {331, ""}, {332, ""}, {333, ""}, {334, ""}}},
        Case{"<=>", {{326, ""}, {62, ""}}},
        Case{"a!~~*b", {{336, "a"}, {320, ""}, {336, "b"}}},
        Case{"! # % & ( ) * + , - . / ; < = > @ ^ | ~",
             {{33, ""}, {35, ""}, {37, ""}, {38, ""}, {40, ""}, {41, ""}, {42, ""}, {43, ""}, {44, ""}, {45, ""}, {46, ""},
              {47, ""}, {59, ""}, {60, ""}, {61, ""}, {62, ""}, {64, ""}, {94, ""}, {124, ""}, {126, ""}}},
        Case{"||||/|", {{334, ""}, {330, ""}, {124, ""}}}});
}

TEST(SqlTokenizer, CommentsAndBlanks) {
    expect_tokens({
        Case{"/* a /* b */ c */ x", {{336, "x"}}},
        Case{"/**/x", {{336, "x"}}},
        Case{"/*/ x", {}},
        Case{"a /* 1\n2 */ b", {{336, "a"}, {336, "b"}}},
        // Inside a comment every byte is accepted.
        Case{"/* ? \v \xC3 ' \" */ a -- ? \v \xC3 ' \"\nb", {{336, "a"}, {336, "b"}}},
        Case{"a--b\nc", {{336, "a"}, {336, "c"}}},
        Case{"a -- to the end", {{336, "a"}}},
        Case{"a/* never closed", {{336, "a"}}},
        Case{"-1 - -a", {{45, ""}, {338, "1"}, {45, ""}, {45, ""}, {336, "a"}}},
        Case{" \t\r\n", {}},
        Case{"", {}},
        // Blanks of every kind before a token stay out of its text.
        Case{"\t\r\n x \n'a b'\r\n1\t2.5 \n.5e1 \"q r\"\tcurrent_date\n\tSELECT , \r\n",
             {{336, "x"},
              {337, "'a b'"},
              {338, "1"},
              {339, "2.5"},
              {339, ".5e1"},
              {336, "\"q r\""},
              {341, "current_date"},
              {306, ""},
              {44, ""}}}});
}

// A character that no token can hold prints its message and makes the
// tokenizer return the error token; the process goes on.
TEST(SqlTokenizer, UnknownCharacterIsAnErrorToken) {
    const std::pair<std::string, std::vector<Token>> cases[] = {
        {"a \v", {{336, "a"}, {kError, ""}}},
        {"\f", {{kError, ""}}},
        {"a ? b", {{336, "a"}, {kError, ""}}},
        {"\xC3\xA9", {{kError, ""}}},
        {"$a", {{kError, ""}}},
        {"a : b", {{336, "a"}, {kError, ""}}},
        {"[", {{kError, ""}}},
        {"]", {{kError, ""}}},
        {"{", {{kError, ""}}},
        {"}", {{kError, ""}}},
        {"\\", {{kError, ""}}},
        {"`", {{kError, ""}}},
        {"\x7f", {{kError, ""}}},
        {"\x01", {{kError, ""}}},
        // A quote of either kind that starts no complete token.
        {"\"\" a", {{kError, ""}}},
        {"a \"never closed", {{336, "a"}, {kError, ""}}},
        {"'never closed", {{kError, ""}}},
        // A literal whose every later quote is escaped or doubled has no end.
        {"'a\\'", {{kError, ""}}},
        {"'a\\' x \\' y", {{kError, ""}}},
        {"'a\\\\\\'", {{kError, ""}}},
        {"x 'a''", {{336, "x"}, {337, "'a'"}, {kError, ""}}},
    };
    for (const auto& [input, tokens] : cases) {
        const Scan result = scan(input);
        EXPECT_EQ(result.tokens, tokens) << "input: " << input;
        EXPECT_EQ(result.printed, "Unknow character\n") << "input: " << input;
    }
}

// Nothing inside a block comment is echoed, line feeds included.
TEST(SqlTokenizer, CommentsPrintNothing) {
    const Scan result = scan("/*\n\r\n*/ a /* \n /* \n */ \n */ -- \n");
    EXPECT_EQ(result.tokens, (std::vector<Token>{{336, "a"}}));
    EXPECT_EQ(result.printed, "");
}

// Each scan starts outside any comment, whatever the last one ended in.
TEST(SqlTokenizer, ResetLeavesCommentsAndBufferBehind) {
    EXPECT_EQ(scan("a /* /* open").tokens, (std::vector<Token>{{336, "a"}}));
    EXPECT_EQ(kestrane_comment_count, 2);
    EXPECT_EQ(scan("b */ c").tokens, (std::vector<Token>{{336, "b"}, {42, ""}, {47, ""}, {336, "c"}}));
    EXPECT_EQ(kestrane_comment_count, 0);
    EXPECT_EQ(scan("a -- open").tokens, (std::vector<Token>{{336, "a"}}));
    EXPECT_EQ(scan("b").tokens, (std::vector<Token>{{336, "b"}}));
    // A scan abandoned in the middle of its input leaves nothing behind.
    std::string first = "x y z";
    parse_data input{first.data(), static_cast<int>(first.size()), 0};
    kestrane_query = &input;
    yy_kestrane_reset();
    ASSERT_EQ(yy_kestrane_lex(), 336);
    std::free(yy_kestrane_lval.v_string);
    kestrane_query = nullptr;
    EXPECT_EQ(scan("w").tokens, (std::vector<Token>{{336, "w"}}));
}

// Tokens and inputs longer than one read or the whole buffer come out whole.
TEST(SqlTokenizer, LongTokensAndInputs) {
    const std::string identifier = "a" + std::string(40000, 'b');
    const std::string literal = "'" + std::string(20000, 'x') + "\\'" + std::string(20000, 'y') + "'";
    const std::string digits(33000, '7');
    const std::string comment = "/*" + std::string(50000, '*') + "*/";
    Scan result = scan(identifier + " " + literal + comment + digits + " " + digits + ".5");
    EXPECT_EQ(result.tokens, (std::vector<Token>{{336, identifier}, {337, literal}, {338, digits}, {339, digits + ".5"}}));

    // Many short tokens across several reads: every 8192-byte boundary falls
    // somewhere inside a token or between two.
    std::string query;
    std::vector<Token> expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "c" + std::to_string(i);
        query += name + "<=" + std::to_string(i) + " ";
        expected.push_back({336, name});
        expected.push_back({326, ""});
        expected.push_back({338, std::to_string(i)});
    }
    ASSERT_GT(query.size(), 3u * 8192u);
    EXPECT_EQ(scan(query).tokens, expected);
}

// The end-of-input hook never asks for more input.
TEST(SqlTokenizer, WrapEndsTheInput) {
    EXPECT_EQ(yy_kestrane_wrap(), 1);
}

}  // namespace
