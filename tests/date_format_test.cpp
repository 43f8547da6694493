// The date-format tokenizer and parser of the to_char translation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kestrane_date_format_parser.h"

namespace {

// Every text that the tokenizer knows as a pattern, prefix or suffix, with
// its code: the patterns in every letter case that PostgreSQL reads. The
// codes are written out as numbers on purpose: they are the tokenizer's
// published interface.
const struct {
    const char* text;
    int code;
} kPatterns[] = {
    {"HH", 1001},    {"HH12", 1001},  {"hh", 1001},    {"hh12", 1001},  {"HH24", 1002},  {"hh24", 1002},
    {"MI", 1003},    {"mi", 1003},    {"SS", 1004},    {"ss", 1004},    {"MS", 1005},    {"ms", 1005},
    {"US", 1006},    {"us", 1006},    {"SSSS", 1007},  {"ssss", 1007},  {"SSSSS", 1007}, {"sssss", 1007},
    {"AM", 1008},    {"PM", 1008},    {"A.M.", 1008},  {"P.M.", 1008},  {"am", 1010},    {"pm", 1010},
    {"a.m.", 1010},  {"p.m.", 1010},  {"Y,YYY", 1012}, {"y,yyy", 1012}, {"YYYY", 1013},  {"yyyy", 1013},
    {"YYY", 1014},   {"yyy", 1014},   {"YY", 1015},    {"yy", 1015},    {"Y", 1016},     {"y", 1016},
    {"IYYY", 1017},  {"iyyy", 1017},  {"IYY", 1018},   {"iyy", 1018},   {"IY", 1019},    {"iy", 1019},
    {"I", 1020},     {"i", 1020},     {"AD", 1021},    {"BC", 1021},    {"A.D.", 1021},  {"B.C.", 1021},
    {"ad", 1023},    {"bc", 1023},    {"a.d.", 1023},  {"b.c.", 1023},  {"MONTH", 1025}, {"Month", 1026},
    {"month", 1027}, {"MON", 1028},   {"Mon", 1029},   {"mon", 1030},   {"MM", 1031},    {"mm", 1031},
    {"DAY", 1032},   {"Day", 1033},   {"day", 1034},   {"DY", 1035},    {"Dy", 1036},    {"dy", 1037},
    {"DDD", 1038},   {"ddd", 1038},   {"DD", 1039},    {"dd", 1039},    {"D", 1040},     {"d", 1040},
    {"W", 1041},     {"w", 1041},     {"WW", 1042},    {"ww", 1042},    {"IW", 1043},    {"iw", 1043},
    {"CC", 1044},    {"cc", 1044},    {"J", 1045},     {"j", 1045},     {"Q", 1046},     {"q", 1046},
    {"RM", 1047},    {"rm", 1048},    {"TZ", 1049},    {"tz", 1050},    {"FX", 1051},    {"fx", 1051},
    {"FF1", 1052},   {"ff1", 1052},   {"FF2", 1053},   {"FF3", 1054},   {"FF4", 1055},   {"FF5", 1056},
    {"FF6", 1057},   {"ff6", 1057},   {"ID", 1058},    {"id", 1058},    {"IDDD", 1059},  {"iddd", 1059},
    {"OF", 1060},    {"of", 1060},    {"TZH", 1061},   {"tzh", 1061},   {"TZM", 1062},   {"tzm", 1062},
    {"FM", 1101},    {"fm", 1101},    {"TM", 1103},    {"tm", 1103},    {"TH", 1201},    {"th", 1202},
    {"SP", 1203},
};

bool is_prefix(int code) { return code == 1101 || code == 1103; }
bool is_suffix(int code) { return code >= 1201 && code <= 1203; }

struct Scan {
    std::vector<int> codes;
    std::vector<std::string> literals;  // kestrane_format_string at each 1000
};

// Runs the tokenizer directly over `format` up to its end.
Scan scan(const std::string& format) {
    std::string copy = format;
    parse_data input{copy.data(), static_cast<int>(copy.size()), 0};
    kestrane_date_format = &input;
    Scan result;
    for (int code; (code = yy_kestrane_date_format_lex()) != 0;) {
        result.codes.push_back(code);
        if (code == 1000) {
            result.literals.emplace_back(kestrane_format_string != nullptr ? kestrane_format_string : "(none)");
            std::free(kestrane_format_string);
            kestrane_format_string = nullptr;
        }
        if (result.codes.size() > copy.size() + 1) {  // a tokenizer that never ends
            ADD_FAILURE() << "no end of input for '" << format << "'";
            yy_kestrane_date_format_reset();
            break;
        }
    }
    kestrane_date_format = nullptr;
    return result;
}

// Owns a parsed list.
struct Nodes {
    date_format_node* first;
    explicit Nodes(const std::string& format) : first(kestrane_date_format_parse(format.c_str())) {}
    ~Nodes() { kestrane_date_format_node_free(first); }
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;
};

// A list written as [prefix,format,suffix] or [prefix,format,suffix,"text"]
// per node, separated by blanks.
std::string describe(const date_format_node* node) {
    std::string text;
    for (; node != nullptr; node = node->next) {
        if (!text.empty()) text += ' ';
        text += '[' + std::to_string(node->prefix) + ',' + std::to_string(node->format) + ',' +
                std::to_string(node->suffix);
        if (node->string != nullptr) text += ",\"" + std::string(node->string) + '"';
        text += ']';
    }
    return text;
}

std::size_t length_of(const date_format_node* node) {
    std::size_t length = 0;
    for (; node != nullptr; node = node->next) ++length;
    return length;
}

// ---- tokenizer -----------------------------------------------------------

// A suffix is one only right after a pattern; alone, its letters are plain
// characters.
TEST(DateFormatTokenizer, EveryPatternIsOneToken) {
    for (const auto& pattern : kPatterns) {
        if (is_suffix(pattern.code)) {
            EXPECT_EQ(scan(std::string("DD") + pattern.text).codes, (std::vector<int>{1039, pattern.code}))
                << pattern.text;
            EXPECT_EQ(scan(pattern.text).codes, (std::vector<int>{pattern.text[0], pattern.text[1]})) << pattern.text;
            continue;
        }
        EXPECT_EQ(scan(pattern.text).codes, std::vector<int>{pattern.code}) << pattern.text;
    }
}

// No pattern is written in mixed case but the ones listed (Month, Mon, Day,
// Dy): each other pattern with one letter's case changed is read as
// something else.
TEST(DateFormatTokenizer, MixedCaseIsNoPattern) {
    const struct {
        const char* format;
        std::vector<int> codes;
    } cases[] = {
        {"Hh24", {'H', 'h', '2', '4'}}, {"hH24", {'h', 'H', '2', '4'}}, {"Mi", {'M', 1020}},
        {"mI", {'m', 1020}},            {"Yyyy", {1016, 1014}},         {"Mm", {'M', 'm'}},
        {"Dd", {1040, 1040}},           {"MOnth", {'M', 'O', 'n', 't', 'h'}}, {"DaY", {1040, 'a', 1016}},
        {"Am", {'A', 'm'}},             {"Ss", {'S', 's'}},             {"Us", {'U', 's'}},
        {"Tz", {'T', 'z'}},             {"Fm", {'F', 'm'}},             {"Th", {'T', 'h'}},
    };
    for (const auto& c : cases) EXPECT_EQ(scan(c.format).codes, c.codes) << "format '" << c.format << "'";
}

// A format of one byte: the one-letter patterns (in either case) beat the
// plain-character rule, and every other byte is its own code, the line break and bytes
// from 0x80 up included (as unsigned values).
TEST(DateFormatTokenizer, EveryByteAloneIsAPatternOrItself) {
    for (int byte = 1; byte <= 255; ++byte) {
        std::vector<int> expected{byte};
        switch (byte) {
            case 'I': case 'i': expected = {1020}; break;
            case 'Y': case 'y': expected = {1016}; break;
            case 'D': case 'd': expected = {1040}; break;
            case 'W': case 'w': expected = {1041}; break;
            case 'J': case 'j': expected = {1045}; break;
            case 'Q': case 'q': expected = {1046}; break;
            case '"': expected = {1000}; break;  // a literal never closed
        }
        EXPECT_EQ(scan(std::string(1, static_cast<char>(byte))).codes, expected) << "byte " << byte;
    }
}

TEST(DateFormatTokenizer, LongestMatchAndQuoting) {
    const struct {
        const char* format;
        std::vector<int> codes;
        std::vector<std::string> literals;
    } cases[] = {
        // The longest pattern wins, the rest starts the next token.
        {"SSSS", {1007}, {}},
        {"SSSSS", {1007}, {}},
        {"SSSSSS", {1007, 'S'}, {}},
        {"HH24", {1002}, {}},
        {"HH12", {1001}, {}},
        {"HH2", {1001, '2'}, {}},
        {"HH1", {1001, '1'}, {}},
        {"MONTH", {1025}, {}},
        {"MONTHTH", {1025, 1201}, {}},
        {"DDDD", {1038, 1040}, {}},
        {"YYYYY", {1013, 1016}, {}},
        {"IYYYY", {1017, 1016}, {}},
        {"IWW", {1043, 1041}, {}},
        {"IDDD", {1059}, {}},
        {"IDD", {1058, 1040}, {}},
        {"Y,YY", {1016, ',', 1015}, {}},
        {"Y,YYYY", {1012, 1016}, {}},
        {"Monday", {1029, 1034}, {}},
        {"TZH", {1061}, {}},
        {"FF67", {1057, '7'}, {}},
        {"FF7", {'F', 'F', '7'}, {}},
        {"FMDDth", {1101, 1039, 1202}, {}},
        {"SSP", {1004, 'P'}, {}},
        // A pattern with points needs its last point.
        {"A.M", {'A', '.', 'M'}, {}},
        {"A.M.X", {1008, 'X'}, {}},
        {"p.m", {'p', '.', 'm'}, {}},
        // Upper and lower case alike, and the lower-case patterns count
        // inside words too.
        {"hh24:mi:ss", {1002, ':', 1003, ':', 1004}, {}},
        {"yyyy-mm-dd", {1013, '-', 1031, '-', 1039}, {}},
        {"Today", {'T', 'o', 1034}, {}},
        {"amber", {1010, 'b', 'e', 'r'}, {}},
        {"bcd", {1023, 1040}, {}},
        {"Mon", {1029}, {}},
        {"mOn", {'m', 'O', 'n'}, {}},
        // A suffix right after a pattern, one only; elsewhere its letters
        // are plain characters, and may begin a pattern.
        {"DDTHTH", {1039, 1201, 'T', 'H'}, {}},
        {"DDthSP", {1039, 1202, 'S', 'P'}, {}},
        {"DDsp", {1039, 's', 'p'}, {}},
        {"the", {'t', 'h', 'e'}, {}},
        {"THH24", {'T', 1002}, {}},
        {"-thh", {'-', 't', 1001}, {}},
        {"\"x\"TH", {1000, 'T', 'H'}, {"\"x\""}},
        // A prefix right before a pattern or a plain character; after it no
        // second prefix, but a plain character and what follows.
        {"FMDD", {1101, 1039}, {}},
        {"fmdd", {1101, 1039}, {}},
        {"tmMonth", {1103, 1026}, {}},
        {"FMx", {1101, 'x'}, {}},
        {"FMFMI", {1101, 'F', 1003}, {}},
        {"FMtmDD", {1101, 't', 'm', 1039}, {}},
        {"FM\"x\"", {1101, 1000}, {"\"x\""}},
        {"DDFMDD", {1039, 1101, 1039}, {}},
        {"FXDD", {1051, 1039}, {}},
        // Quoted literals: anything up to the next double quote that no
        // backslash escapes, patterns and line breaks included, or to the
        // end of the format; the matched text is handed over as it stands.
        {"\"YYYY\"", {1000}, {"\"YYYY\""}},
        {"\"\"", {1000}, {"\"\""}},
        {"\"a\nb\"", {1000}, {"\"a\nb\""}},
        {"\"a\"\"b\"", {1000, 1000}, {"\"a\"", "\"b\""}},
        {"\"50%\"DD", {1000, 1039}, {"\"50%\""}},
        {"\"a\\\"b\"", {1000}, {"\"a\\\"b\""}},
        {"\"a\\\\\"DD", {1000, 1039}, {"\"a\\\\\""}},
        {"\"ab", {1000}, {"\"ab"}},
        {"\"YYYY", {1000}, {"\"YYYY"}},
        {"\"ab\\", {1000}, {"\"ab\\"}},
        {"\"ab\\\"", {1000}, {"\"ab\\\""}},
        // Outside a literal a backslash escapes only a double quote.
        {"\\\"", {'"'}, {}},
        {"\\x", {'\\', 'x'}, {}},
        {"\\\\\"", {'\\', '"'}, {}},
        {"\\\"a\"", {'"', 'a', 1000}, {"\""}},
        // Line breaks and carriage returns are plain characters.
        {"YYYY\nMM", {1013, '\n', 1031}, {}},
        {"\n\n", {'\n', '\n'}, {}},
        {"a\r\n", {'a', '\r', '\n'}, {}},
        // Bytes from 0x80 up are plain characters, one each.
        {"\xC3\xA9", {0xC3, 0xA9}, {}},
        {"%", {'%'}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        const Scan result = scan(c.format);
        EXPECT_EQ(result.codes, c.codes) << "format '" << c.format << "'";
        EXPECT_EQ(result.literals, c.literals) << "format '" << c.format << "'";
    }
}

// After the end of one record, the next call reads the record then in
// place from its start: nothing of the earlier format is left over.
TEST(DateFormatTokenizer, EachRecordIsReadFromItsStart) {
    EXPECT_EQ(scan("HH24:MI").codes, (std::vector<int>{1002, ':', 1003}));
    EXPECT_EQ(scan("DD").codes, std::vector<int>{1039});

    // Once a record is used up, further calls keep answering the end.
    char text[] = "Q";
    parse_data input{text, 1, 0};
    kestrane_date_format = &input;
    EXPECT_EQ(yy_kestrane_date_format_lex(), 1046);
    EXPECT_EQ(yy_kestrane_date_format_lex(), 0);
    EXPECT_EQ(yy_kestrane_date_format_lex(), 0);
    kestrane_date_format = nullptr;

    // Without a record there is no input at all.
    EXPECT_EQ(yy_kestrane_date_format_lex(), 0);
}

// A scan abandoned halfway leaves input in the buffer; the reset drops it,
// and with it a literal that nobody took.
TEST(DateFormatTokenizer, ResetDropsWhatAnAbandonedScanHeld) {
    char text[] = "\"lit\"YYYY-MM";
    parse_data input{text, static_cast<int>(sizeof text - 1), 0};
    kestrane_date_format = &input;
    EXPECT_EQ(yy_kestrane_date_format_lex(), 1000);
    ASSERT_NE(kestrane_format_string, nullptr);
    yy_kestrane_date_format_reset();
    EXPECT_EQ(kestrane_format_string, nullptr);
    kestrane_date_format = nullptr;
    EXPECT_EQ(scan("DD").codes, std::vector<int>{1039});
}

TEST(DateFormatTokenizer, WrapEndsTheInput) { EXPECT_EQ(yy_kestrane_date_format_wrap(), 1); }

// Formats longer than one read and tokens longer than the buffer: each
// token comes out whole, however the reads cut the text.
TEST(DateFormatTokenizer, LongFormatsAndTokensLongerThanTheBuffer) {
    std::string repeated;
    for (int i = 0; i < 10000; ++i) repeated += "YYYY-";
    const Scan many = scan(repeated);
    ASSERT_EQ(many.codes.size(), 20000u);
    for (std::size_t i = 0; i < many.codes.size(); ++i)
        ASSERT_EQ(many.codes[i], i % 2 == 0 ? 1013 : '-') << "token " << i;

    const std::string body(100000, 'x');
    const Scan literal = scan("DD\"" + body + "\"MM");
    EXPECT_EQ(literal.codes, (std::vector<int>{1039, 1000, 1031}));
    ASSERT_EQ(literal.literals.size(), 1u);
    EXPECT_EQ(literal.literals[0], '"' + body + '"');
}

// ---- parser --------------------------------------------------------------

// A pattern alone is one node; a prefix alone is a node that writes
// nothing; a suffix qualifies the pattern before it, and alone is two plain
// characters.
TEST(DateFormatParser, EveryPatternAlone) {
    for (const auto& pattern : kPatterns) {
        Nodes alone(pattern.text);
        std::string expected;
        if (is_prefix(pattern.code))
            expected = "[" + std::to_string(pattern.code) + ",0,0]";
        else if (is_suffix(pattern.code))
            expected = "[0," + std::to_string(pattern.text[0]) + ",0] [0," + std::to_string(pattern.text[1]) + ",0]";
        else
            expected = "[0," + std::to_string(pattern.code) + ",0]";
        EXPECT_EQ(describe(alone.first), expected) << pattern.text;
        if (is_suffix(pattern.code)) {
            Nodes after(std::string("MI") + pattern.text);
            EXPECT_EQ(describe(after.first), "[0,1003," + std::to_string(pattern.code) + "]") << pattern.text;
        }
    }
}

TEST(DateFormatParser, NodeLists) {
    const struct {
        const char* format;
        const char* nodes;
    } cases[] = {
        // Nothing to make a node of.
        {"", ""},
        // A line break is a plain character like any other.
        {"\n\n", "[0,10,0] [0,10,0]"},
        // Elements and plain characters in order, in either letter case.
        {"YYYY-MM-DD", "[0,1013,0] [0,45,0] [0,1031,0] [0,45,0] [0,1039,0]"},
        {"yyyy-mm-dd", "[0,1013,0] [0,45,0] [0,1031,0] [0,45,0] [0,1039,0]"},
        {"HH24:MI", "[0,1002,0] [0,58,0] [0,1003,0]"},
        {"Today", "[0,84,0] [0,111,0] [0,1034,0]"},
        {"hh", "[0,1001,0]"},
        // A prefix qualifies the pattern right after it; before anything
        // else it stays a node of its own, which writes nothing.
        {"FMDD", "[1101,1039,0]"},
        {"tmMonth", "[1103,1026,0]"},
        {"FMDD FMMonth YYYY", "[1101,1039,0] [0,32,0] [1101,1026,0] [0,32,0] [0,1013,0]"},
        {"FM-", "[1101,0,0] [0,45,0]"},
        {"FM DD", "[1101,0,0] [0,32,0] [0,1039,0]"},
        {"FM\nDD", "[1101,0,0] [0,10,0] [0,1039,0]"},
        {"FM", "[1101,0,0]"},
        {"FMFMDD", "[1101,0,0] [0,70,0] [0,77,0] [0,1039,0]"},
        {"FM\"x\"", "[1101,0,0] [0,1000,0,\"x\"]"},
        {"FM\"x\"DD", "[1101,0,0] [0,1000,0,\"x\"] [0,1039,0]"},
        // FX is a pattern of its own.
        {"FXDD", "[0,1051,0] [0,1039,0]"},
        {"FXFM", "[0,1051,0] [1101,0,0]"},
        {"FMFX", "[1101,1051,0]"},
        // A suffix qualifies the pattern right before it, one suffix a
        // pattern; anywhere else its letters are plain characters.
        {"DDth", "[0,1039,1202]"},
        {"DDTH", "[0,1039,1201]"},
        {"DDthSP", "[0,1039,1202] [0,83,0] [0,80,0]"},
        {"FMDDth", "[1101,1039,1202]"},
        {"FMDay, DDth", "[1101,1033,0] [0,44,0] [0,32,0] [0,1039,1202]"},
        {"DD\nth", "[0,1039,0] [0,10,0] [0,116,0] [0,104,0]"},
        {"thDD", "[0,116,0] [0,104,0] [0,1039,0]"},
        {"\"a\"th", "[0,1000,0,\"a\"] [0,116,0] [0,104,0]"},
        {"FMthDD", "[1101,0,0] [0,116,0] [0,104,0] [0,1039,0]"},
        // Quoted literals stand for their text: without the quotes, each
        // backslash escaping the character after it, to the end of the
        // format when no quote closes them; '%' and line breaks are part of
        // the text, patterns are not read there.
        {"\"Year \"YYYY", "[0,1000,0,\"Year \"] [0,1013,0]"},
        {"\"\"", "[0,1000,0,\"\"]"},
        {"\"50%\"", "[0,1000,0,\"50%\"]"},
        {"\"a\nb\"", "[0,1000,0,\"a\nb\"]"},
        {"\"Today\"", "[0,1000,0,\"Today\"]"},
        {"YYYY\"%\"", "[0,1013,0] [0,1000,0,\"%\"]"},
        {"\"a\\\"b\"", "[0,1000,0,\"a\"b\"]"},
        {"\"a\\\\b\"", "[0,1000,0,\"a\\b\"]"},
        {"\"a\\b\"", "[0,1000,0,\"ab\"]"},
        {"\"ab", "[0,1000,0,\"ab\"]"},
        {"\"ab\\", "[0,1000,0,\"ab\\\"]"},
        {"FM\"DD", "[1101,0,0] [0,1000,0,\"DD\"]"},
        // Backslash-quote is a plain quote.
        {"\\\"", "[0,34,0]"},
        {"a\\b", "[0,97,0] [0,92,0] [0,98,0]"},
        {"%", "[0,37,0]"},
    };
    for (const auto& c : cases) {
        Nodes parsed(c.format);
        EXPECT_EQ(describe(parsed.first), c.nodes) << "format '" << c.format << "'";
    }
}

// The parse leaves no input record and no literal in transit behind, and
// works on its own copy of the format.
TEST(DateFormatParser, LeavesNoGlobalsBehind) {
    std::string format = "\"a\"DD\"b";
    Nodes parsed(format);
    EXPECT_EQ(kestrane_date_format, nullptr);
    EXPECT_EQ(kestrane_format_string, nullptr);
    format.assign(format.size(), 'x');
    EXPECT_EQ(describe(parsed.first), "[0,1000,0,\"a\"] [0,1039,0] [0,1000,0,\"b\"]");

    EXPECT_EQ(kestrane_date_format_parse(nullptr), nullptr);
}

// A scan that someone abandoned halfway does not leak into a parse.
TEST(DateFormatParser, StartsFreshAfterAnAbandonedScan) {
    char text[] = "YYYY-MM-DD";
    parse_data input{text, static_cast<int>(sizeof text - 1), 0};
    kestrane_date_format = &input;
    ASSERT_EQ(yy_kestrane_date_format_lex(), 1013);
    Nodes parsed("HH");
    EXPECT_EQ(describe(parsed.first), "[0,1001,0]");
}

TEST(DateFormatParser, NodeCreateIsZeroed) {
    date_format_node* node = kestrane_date_format_node_create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->prefix, 0);
    EXPECT_EQ(node->format, 0);
    EXPECT_EQ(node->suffix, 0);
    EXPECT_EQ(node->string, nullptr);
    EXPECT_EQ(node->next, nullptr);
    node->string = static_cast<char*>(std::malloc(4));  // freed with the node
    node->next = kestrane_date_format_node_create();
    kestrane_date_format_node_free(node);
}

// ---- hostile formats -----------------------------------------------------

std::size_t hostile_size() { return std::getenv("KESTRANE_SANITIZED") != nullptr ? 256 * 1024 : 1024 * 1024; }

// Nothing a format holds makes the tokenizer end the process, and a format
// of any length gives a list of the same length that frees without
// exhausting the stack.
TEST(DateFormatParser, HostileFormats) {
    const std::size_t size = hostile_size();

    {  // an unclosed double quote before a long text: a literal to the end
        Nodes parsed('"' + std::string(size, 'x'));
        ASSERT_EQ(length_of(parsed.first), 1u);
        EXPECT_EQ(std::string(parsed.first->string), std::string(size, 'x'));
    }
    {  // a literal of escaped double quotes
        std::string format = "\"";
        for (std::size_t i = 0; i < size / 2; ++i) format += "\\\"";
        Nodes parsed(format + '"');
        ASSERT_EQ(length_of(parsed.first), 1u);
        EXPECT_EQ(std::string(parsed.first->string), std::string(size / 2, '"'));
    }
    {  // one literal of the whole length
        Nodes parsed('"' + std::string(size, '%') + '"');
        ASSERT_EQ(length_of(parsed.first), 1u);
        EXPECT_EQ(std::string(parsed.first->string), std::string(size, '%'));
    }
    {  // backslash-quotes only
        std::string format;
        for (std::size_t i = 0; i < size / 2; ++i) format += "\\\"";
        Nodes parsed(format);
        ASSERT_EQ(length_of(parsed.first), size / 2);
        for (const date_format_node* node = parsed.first; node != nullptr; node = node->next)
            ASSERT_EQ(node->format, '"');
    }
    {  // prefixes only: every other one is read as its letters
        std::string format;
        for (std::size_t i = 0; i < size / 2; ++i) format += "FM";
        Nodes parsed(format);
        EXPECT_EQ(length_of(parsed.first), size / 4 * 3);
    }
}

// Pseudo-random bytes (no NUL): the parse ends, parsing the same text again
// gives the same list (no state survives between parses), and the next
// format is read on its own.
TEST(DateFormatParser, BinaryGarbage) {
    std::string garbage(hostile_size(), ' ');
    unsigned state = 12345;
    for (char& byte : garbage) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(1 + (state >> 16) % 255);
    }
    Nodes first(garbage);
    Nodes second(garbage);
    EXPECT_NE(first.first, nullptr);
    EXPECT_EQ(describe(first.first), describe(second.first));
    Nodes next("YYYY");
    EXPECT_EQ(describe(next.first), "[0,1013,0]");
}

// Nothing the tokenizer reads is written anywhere: not line breaks, not
// characters without a rule of their own, not garbage.
TEST(DateFormatParser, WritesNothingToStandardOutputOrError) {
    const char* formats[] = {
        "YYYY\nMM\n", "\n", "FM\n\nDD", "\"a\nb\"\n", "\"unclosed\n", "\\\"\n", "\x01\x7f\xff\r\t\v\f", "{}[]?$`~",
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::size_t nodes = 0;
    for (const char* format : formats) {
        Nodes parsed(format);
        nodes += length_of(parsed.first);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(nodes, 4u + 1 + 4 + 2 + 1 + 2 + 7 + 8);
}

}  // namespace
