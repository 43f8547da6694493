// MySQL format text of parsed to_char formats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "kestrane_mysql_date_format.h"

namespace {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
using Text = std::unique_ptr<char, FreeText>;

std::string shown(const char* text) { return text == nullptr ? "(none)" : '"' + std::string(text) + '"'; }

// Every element code with its text, plain and under FM. nullptr: no MySQL
// form.
const struct {
    int format;
    const char* plain;
    const char* fill_mode;
} kElements[] = {
    {1001, "%I", "%l"},      // HH, HH12
    {1002, "%H", "%k"},      // HH24
    {1003, "%i", nullptr},   // MI
    {1004, "%s", nullptr},   // SS
    {1005, nullptr, nullptr},  // MS
    {1006, "%f", nullptr},   // US
    {1007, nullptr, nullptr},  // SSSS
    {1008, "%p", "%p"},      // AM, PM, A.M., P.M.
    {1010, nullptr, nullptr},  // am ...
    {1012, nullptr, nullptr},  // Y,YYY
    {1013, "%Y", "%Y"},      // YYYY
    {1014, nullptr, nullptr},  // YYY
    {1015, "%y", "%Y"},      // YY
    {1016, nullptr, nullptr},  // Y
    {1017, "%x", "%x"},      // IYYY
    {1018, nullptr, nullptr},  // IYY
    {1019, "%Y", "%Y"},      // IY
    {1020, nullptr, nullptr},  // I
    {1021, nullptr, nullptr},  // AD ...
    {1023, nullptr, nullptr},  // ad ...
    {1025, nullptr, nullptr},  // MONTH
    {1026, "%M", "%M"},      // Month
    {1027, nullptr, nullptr},  // month
    {1028, nullptr, nullptr},  // MON
    {1029, "%b", "%b"},      // Mon
    {1030, nullptr, nullptr},  // mon
    {1031, "%m", "%c"},      // MM
    {1032, nullptr, nullptr},  // DAY
    {1033, nullptr, "%W"},   // Day
    {1034, nullptr, nullptr},  // day
    {1035, nullptr, nullptr},  // DY
    {1036, "%a", "%a"},      // Dy
    {1037, nullptr, nullptr},  // dy
    {1038, "%j", nullptr},   // DDD
    {1039, "%d", "%e"},      // DD
    {1040, nullptr, nullptr},  // D
    {1041, nullptr, nullptr},  // W
    {1042, nullptr, nullptr},  // WW
    {1043, nullptr, nullptr},  // IW
    {1044, nullptr, nullptr},  // CC
    {1045, nullptr, nullptr},  // J
    {1046, nullptr, nullptr},  // Q
    {1047, nullptr, nullptr},  // RM
    {1048, nullptr, nullptr},  // rm
    {1049, nullptr, nullptr},  // TZ
    {1050, nullptr, nullptr},  // tz
    // Characters: '%' is doubled, every other byte is itself.
    {'%', "%%", "%%"},
    {'-', "-", "-"},
    {'a', "a", "a"},
    {'"', "\"", "\""},
    {1, "\x01", "\x01"},
    {0xC3, "\xC3", "\xC3"},
    {0xFF, "\xFF", "\xFF"},
    // A prefix without element writes nothing.
    {0, "", ""},
    // Codes that no tokenizer makes name nothing MySQL could write.
    {1009, nullptr, nullptr},
    {1011, nullptr, nullptr},
    {1022, nullptr, nullptr},
    {1024, nullptr, nullptr},
    {1101, nullptr, nullptr},
    {1201, nullptr, nullptr},
    {256, nullptr, nullptr},
    {-1, nullptr, nullptr},
};

// FM selects the second column; FX and every suffix change nothing, but
// for the th suffix after FMDD (the day with its English ordinal suffix).
TEST(MysqlDateFormat, EveryElementPlainAndWithPrefixesAndSuffixes) {
    const struct {
        int prefix;
        bool fill_mode;
    } prefixes[] = {{0, false}, {1101, true}, {1102, false}};
    const int suffixes[] = {0, 1201, 1202, 1203};
    for (const auto& element : kElements) {
        for (const auto& prefix : prefixes) {
            for (int suffix : suffixes) {
                date_format_node node{prefix.prefix, element.format, suffix, nullptr, nullptr};
                Text text(_kestrane_mysql_date_format(&node));
                const char* expected = prefix.fill_mode ? element.fill_mode : element.plain;
                if (element.format == 1039 && prefix.fill_mode && suffix == 1202) expected = "%D";
                EXPECT_EQ(shown(text.get()), shown(expected))
                    << "format " << element.format << " prefix " << prefix.prefix << " suffix " << suffix;
            }
        }
    }
}

TEST(MysqlDateFormat, QuotedLiteralsDoubleEveryPercent) {
    const struct {
        const char* literal;
        const char* text;
    } cases[] = {
        {"Year ", "Year "}, {"", ""}, {"%", "%%"}, {"50%", "50%%"}, {"%%", "%%%%"},
        {"a%b%", "a%%b%%"}, {"a\nb", "a\nb"}, {"%Y", "%%Y"}, {nullptr, ""},
    };
    for (const auto& c : cases) {
        for (int prefix : {0, 1101, 1102}) {
            date_format_node node{prefix, 1000, 1202, const_cast<char*>(c.literal), nullptr};
            Text text(_kestrane_mysql_date_format(&node));
            EXPECT_EQ(shown(text.get()), shown(c.text)) << "literal " << shown(c.literal) << " prefix " << prefix;
        }
    }
    EXPECT_EQ(_kestrane_mysql_date_format(nullptr), nullptr);
}

// The text a to_char format becomes between the quotes of DATE_FORMAT, and
// whether every element had a MySQL form; after the first element without
// one, the text holds what came before it.
TEST(MysqlDateFormat, ComposedFormats) {
    const struct {
        const char* format;
        const char* text;
        bool complete;
    } cases[] = {
        // Everyday formats.
        {"YYYY-MM-DD", "%Y-%m-%d", true},
        {"HH24:MI:SS", "%H:%i:%s", true},
        {"HH12:MI AM", "%I:%i %p", true},
        {"FMDD FMMonth YYYY", "%e %M %Y", true},
        {"FMDay, DDth", "%W, %d", true},
        {"Dy Mon DD", "%a %b %d", true},
        {"YYYY\"%\"", "%Y%%", true},
        {"", "", true},
        {"\"Year \"YYYY", "Year %Y", true},
        {"HH24:MI:SS.US", "%H:%i:%s.%f", true},
        {"DDD", "%j", true},
        {"IYYY-IY", "%x-%Y", true},
        {"FMIYYY", "%x", true},
        // FM changes the padded forms only.
        {"Day", "", false},
        {"FMDay", "%W", true},
        {"Month", "%M", true},
        {"FMMonth", "%M", true},
        {"MM", "%m", true},
        {"FMMM", "%c", true},
        {"FMHH", "%l", true},
        {"FMHH24", "%k", true},
        {"YY", "%y", true},
        {"FMDDth", "%D", true},
        {"FXDD", "%d", true},
        {"FMMI", "", false},
        {"FMSS", "", false},
        {"FMUS", "", false},
        {"FMDDD", "", false},
        // Words and letter case.
        {"Today", "To", false},
        {"\"Today\"", "Today", true},
        {"hh24", "hh24", true},
        {"HH2", "%I2", true},
        // Patterns without a MySQL form stop the text.
        {"SSSS", "", false},
        {"MS", "", false},
        {"Y,YYY", "", false},
        {"WW", "", false},
        {"Q", "", false},
        {"TZ", "", false},
        {"HH am", "%I ", false},
        {"YYYY-Day-MM", "%Y-", false},
        // Suffixes are dropped wherever they stand.
        {"HHth", "%I", true},
        {"DDSP", "%d", true},
        {"thDD", "%d", true},
        // A prefix without element writes nothing.
        {"FM", "", true},
        {"FM\"x\"", "x", true},
        // Percent signs, escaped and unclosed quotes.
        {"%", "%%", true},
        {"\"50%\"", "50%%", true},
        {"\\\"", "\"", true},
        {"\"ab", "\"ab", true},
        // Line breaks are kept, outside a literal as inside.
        {"YYYY\nMM", "%Y\n%m", true},
        {"\"a\nb\"", "a\nb", true},
    };
    for (const auto& c : cases) {
        const kestrane::MysqlDateFormat result = kestrane::mysql_date_format_text(c.format);
        Text text(result.text);
        EXPECT_EQ(shown(text.get()), shown(c.text)) << "format '" << c.format << "'";
        EXPECT_EQ(result.complete, c.complete) << "format '" << c.format << "'";
    }
}

// A long format is written in full: every element's piece in order.
TEST(MysqlDateFormat, LongFormat) {
    std::string format;
    std::string expected;
    for (int i = 0; i < 50000; ++i) {
        format += "FMDD-\"%\"";
        expected += "%e-%%";
    }
    const kestrane::MysqlDateFormat result = kestrane::mysql_date_format_text(format.c_str());
    Text text(result.text);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(std::string(text.get()), expected);
}

}  // namespace
