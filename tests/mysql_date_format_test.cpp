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

// Every element code with its text, plain, under FM and under TM. nullptr:
// no MySQL form.
const struct {
    int format;
    const char* plain;
    const char* fill_mode;
    const char* translation_mode;
} kElements[] = {
    {1001, "%I", "%l", "%I"},             // HH, HH12
    {1002, "%H", "%k", "%H"},             // HH24
    {1003, "%i", nullptr, "%i"},          // MI
    {1004, "%s", nullptr, "%s"},          // SS
    {1005, nullptr, nullptr, nullptr},   // MS
    {1006, "%f", "%f", "%f"},             // US
    {1007, nullptr, nullptr, nullptr},   // SSSS
    {1008, "%p", "%p", "%p"},             // AM, PM, A.M., P.M.
    {1010, nullptr, nullptr, nullptr},   // am ...
    {1012, nullptr, nullptr, nullptr},   // Y,YYY
    {1013, "%Y", "%Y", "%Y"},            // YYYY
    {1014, nullptr, nullptr, nullptr},   // YYY
    {1015, "%y", "%Y", "%y"},            // YY
    {1016, nullptr, nullptr, nullptr},   // Y
    {1017, "%x", "%x", "%x"},            // IYYY
    {1018, nullptr, nullptr, nullptr},   // IYY
    {1019, "%Y", "%Y", "%Y"},            // IY
    {1020, nullptr, nullptr, nullptr},   // I
    {1021, nullptr, nullptr, nullptr},   // AD ...
    {1023, nullptr, nullptr, nullptr},   // ad ...
    {1025, nullptr, nullptr, nullptr},   // MONTH
    {1026, "%M", "%M", "%M"},            // Month
    {1027, nullptr, nullptr, nullptr},   // month
    {1028, nullptr, nullptr, nullptr},   // MON
    {1029, "%b", "%b", "%b"},            // Mon
    {1030, nullptr, nullptr, nullptr},   // mon
    {1031, "%m", "%c", "%m"},            // MM
    {1032, nullptr, nullptr, nullptr},   // DAY
    {1033, nullptr, "%W", "%W"},         // Day
    {1034, nullptr, nullptr, nullptr},   // day
    {1035, nullptr, nullptr, nullptr},   // DY
    {1036, "%a", "%a", "%a"},            // Dy
    {1037, nullptr, nullptr, nullptr},   // dy
    {1038, "%j", nullptr, "%j"},         // DDD
    {1039, "%d", "%e", "%d"},            // DD
    {1040, nullptr, nullptr, nullptr},   // D
    {1041, nullptr, nullptr, nullptr},   // W
    {1042, nullptr, nullptr, nullptr},   // WW
    {1043, "%v", nullptr, "%v"},         // IW
    {1044, nullptr, nullptr, nullptr},   // CC
    {1045, nullptr, nullptr, nullptr},   // J
    {1046, nullptr, nullptr, nullptr},   // Q
    {1047, nullptr, nullptr, nullptr},   // RM
    {1048, nullptr, nullptr, nullptr},   // rm
    {1049, nullptr, nullptr, nullptr},   // TZ
    {1050, nullptr, nullptr, nullptr},   // tz
    {1051, "", "", ""},                   // FX
    {1052, nullptr, nullptr, nullptr},   // FF1
    {1053, nullptr, nullptr, nullptr},   // FF2
    {1054, nullptr, nullptr, nullptr},   // FF3
    {1055, nullptr, nullptr, nullptr},   // FF4
    {1056, nullptr, nullptr, nullptr},   // FF5
    {1057, "%f", "%f", "%f"},             // FF6
    {1058, nullptr, nullptr, nullptr},   // ID
    {1059, nullptr, nullptr, nullptr},   // IDDD
    {1060, nullptr, nullptr, nullptr},   // OF
    {1061, nullptr, nullptr, nullptr},   // TZH
    {1062, nullptr, nullptr, nullptr},   // TZM
    // Characters: '%' is doubled, every other byte is itself.
    {'%', "%%", "%%", "%%"},
    {'-', "-", "-", "-"},
    {'a', "a", "a", "a"},
    {'"', "\"", "\"", "\""},
    {1, "\x01", "\x01", "\x01"},
    {0xC3, "\xC3", "\xC3", "\xC3"},
    {0xFF, "\xFF", "\xFF", "\xFF"},
    // A prefix without element writes nothing.
    {0, "", "", ""},
    // Codes that no tokenizer makes name nothing MySQL could write.
    {1009, nullptr, nullptr, nullptr},
    {1011, nullptr, nullptr, nullptr},
    {1022, nullptr, nullptr, nullptr},
    {1024, nullptr, nullptr, nullptr},
    {1063, nullptr, nullptr, nullptr},
    {1101, nullptr, nullptr, nullptr},
    {1102, nullptr, nullptr, nullptr},
    {1103, nullptr, nullptr, nullptr},
    {1201, nullptr, nullptr, nullptr},
    {256, nullptr, nullptr, nullptr},
    {-1, nullptr, nullptr, nullptr},
};

// FM selects the second column, TM the third; every suffix changes
// nothing, but for the th suffix after FMDD (the day with its English
// ordinal suffix).
TEST(MysqlDateFormat, EveryElementPlainAndWithPrefixesAndSuffixes) {
    const int suffixes[] = {0, 1201, 1202, 1203};
    for (const auto& element : kElements) {
        for (int prefix : {0, 1101, 1103}) {
            for (int suffix : suffixes) {
                date_format_node node{prefix, element.format, suffix, nullptr, nullptr};
                Text text(_kestrane_mysql_date_format(&node));
                const char* expected = prefix == 1101   ? element.fill_mode
                                       : prefix == 1103 ? element.translation_mode
                                                        : element.plain;
                if (element.format == 1039 && prefix == 1101 && suffix == 1202) expected = "%D";
                EXPECT_EQ(shown(text.get()), shown(expected))
                    << "format " << element.format << " prefix " << prefix << " suffix " << suffix;
            }
        }
    }
}

// A time of day has only the elements of its hours, minutes and seconds:
// every other one fails the format.
TEST(MysqlDateFormat, ElementsOfATimeOfDay) {
    const struct {
        const char* format;
        const char* text;
        bool complete;
    } cases[] = {
        {"HH24:MI:SS.US", "%H:%i:%s.%f", true},
        {"hh12:mi am", "%I:%i ", false},
        {"HH:MI AM FX FF6", "%I:%i %p  %f", true},
        {"FMHH24 \"h\"", "%k h", true},
        {"YYYY", "", false},
        {"HH24 DD", "%H ", false},
        {"FMDDth", "", false},
        {"MM", "", false},
    };
    for (const auto& c : cases) {
        const kestrane::MysqlDateFormat result = kestrane::mysql_date_format_text(c.format, true);
        Text text(result.text);
        EXPECT_EQ(shown(text.get()), shown(c.text)) << "format '" << c.format << "'";
        EXPECT_EQ(result.complete, c.complete) << "format '" << c.format << "'";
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
        for (int prefix : {0, 1101, 1103}) {
            date_format_node node{prefix, 1000, 0, const_cast<char*>(c.literal), nullptr};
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
        // Everyday formats, in either letter case.
        {"YYYY-MM-DD", "%Y-%m-%d", true},
        {"yyyy-mm-dd", "%Y-%m-%d", true},
        {"dd.mm.yyyy hh24:mi", "%d.%m.%Y %H:%i", true},
        {"HH24:MI:SS", "%H:%i:%s", true},
        {"HH12:MI AM", "%I:%i %p", true},
        {"FMDD FMMonth YYYY", "%e %M %Y", true},
        {"fmdd fmMonth yyyy", "%e %M %Y", true},
        {"FMDay, DDth", "%W, %d", true},
        {"Dy Mon DD", "%a %b %d", true},
        {"YYYY\"%\"", "%Y%%", true},
        {"", "", true},
        {"\"Year \"YYYY", "Year %Y", true},
        {"HH24:MI:SS.US", "%H:%i:%s.%f", true},
        {"DDD", "%j", true},
        {"IYYY-IW", "%x-%v", true},
        {"IYYY-IY", "%x-%Y", true},
        {"FMIYYY", "%x", true},
        // FM changes the padded forms only; TM the names only.
        {"Day", "", false},
        {"FMDay", "%W", true},
        {"TMDay tmDay", "%W %W", true},
        {"Month", "%M", true},
        {"FMMonth", "%M", true},
        {"TMMonth", "%M", true},
        {"MM", "%m", true},
        {"FMMM", "%c", true},
        {"TMMM", "%m", true},
        {"FMHH", "%l", true},
        {"FMHH24", "%k", true},
        {"YY", "%y", true},
        {"FMDDth", "%D", true},
        {"TMDDth", "%d", true},
        {"FMUS FMFF6", "%f %f", true},
        {"FXDD", "%d", true},
        {"FMMI", "", false},
        {"FMSS", "", false},
        {"FMDDD", "", false},
        {"FMIW", "", false},
        // Letter case: mixed case is no pattern.
        {"Today", "To", false},
        {"\"Today\"", "Today", true},
        {"hh24", "%H", true},
        {"Hh24", "Hh24", true},
        {"Mi", "M", false},
        {"HH2", "%I2", true},
        // Patterns without a MySQL form stop the text.
        {"SSSS", "", false},
        {"SSSSS", "", false},
        {"MS", "", false},
        {"FF3", "", false},
        {"Y,YYY", "", false},
        {"WW", "", false},
        {"Q", "", false},
        {"TZ", "", false},
        {"OF", "", false},
        {"HH am", "%I ", false},
        {"YYYY-Day-MM", "%Y-", false},
        {"MONTH", "", false},
        {"mon", "", false},
        // Suffixes are dropped after a pattern, and plain letters elsewhere.
        {"HHth", "%I", true},
        {"DDSP", "%d", true},
        {"thDD", "th%d", true},
        {"THH24", "T%H", true},
        // A prefix without a pattern writes nothing, and no second prefix
        // follows it.
        {"FM", "", true},
        {"FM\"x\"", "x", true},
        {"FMFMI", "F%i", true},
        // Percent signs, escaped and unclosed quotes.
        {"%", "%%", true},
        {"\"50%\"", "50%%", true},
        {"\\\"", "\"", true},
        {"\"ab", "ab", true},
        {"\"a\\\"b\\\\c\"", "a\"b\\c", true},
        {"a\\b", "a\\b", true},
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
