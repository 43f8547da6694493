#include "kestrane_mysql_date_format.h"

#include <cstring>

#include "kestrane_alloc.h"
#include "kestrane_render.h"

namespace {

/*
 * The MySQL specifier of a pattern, plain and under the FM prefix (which
 * asks for the value without padding); nullptr where MySQL has none.
 * Patterns missing from the table have no MySQL form at all. The TM prefix
 * writes a name as FM does, unpadded (`name`), and changes nothing else. A
 * time of day has only the patterns of its hours, minutes and seconds
 * (`time_of_day`): PostgreSQL reads it as an interval, whose other fields
 * are zeros or no date at all.
 *
 * A few specifiers print close to, but not exactly, what PostgreSQL
 * prints, for want of an exact one: IY writes the four digits of the
 * calendar year (PostgreSQL: the last two of the ISO year), FMYY the four
 * digits of the year (PostgreSQL: the last two without a leading zero),
 * FMYYYY and FMIYYY a year before 1000 with its leading zeros, Month the
 * name unpadded (PostgreSQL pads it to nine letters), A.M. and P.M. come
 * out as AM and PM, and the suffixes are dropped.
 */
struct PatternForm {
    int format;
    const char* text;
    const char* fill_mode_text;
    bool name;
    bool time_of_day;
};

constexpr PatternForm kPatternForms[] = {
    {KESTRANE_DATE_FORMAT_HH, "%I", "%l", false, true},
    {KESTRANE_DATE_FORMAT_HH24, "%H", "%k", false, true},
    {KESTRANE_DATE_FORMAT_MI, "%i", nullptr, false, true},
    {KESTRANE_DATE_FORMAT_SS, "%s", nullptr, false, true},
    /* The microseconds keep their six digits under FM. */
    {KESTRANE_DATE_FORMAT_US, "%f", "%f", false, true},
    {KESTRANE_DATE_FORMAT_FF6, "%f", "%f", false, true},
    {KESTRANE_DATE_FORMAT_AM_UPPER, "%p", "%p", false, true},
    {KESTRANE_DATE_FORMAT_FX, "", "", false, true},
    {KESTRANE_DATE_FORMAT_YYYY, "%Y", "%Y", false, false},
    {KESTRANE_DATE_FORMAT_YY, "%y", "%Y", false, false},
    /* The ISO year and week: weeks from Monday, week 1 the first with four
     * days of the year, which %x and %v write. */
    {KESTRANE_DATE_FORMAT_IYYY, "%x", "%x", false, false},
    {KESTRANE_DATE_FORMAT_IW, "%v", nullptr, false, false},
    {KESTRANE_DATE_FORMAT_IY, "%Y", "%Y", false, false},
    {KESTRANE_DATE_FORMAT_MONTH_CAPITAL, "%M", "%M", true, false},
    {KESTRANE_DATE_FORMAT_MON_CAPITAL, "%b", "%b", true, false},
    {KESTRANE_DATE_FORMAT_MM, "%m", "%c", false, false},
    /* Day pads the name to the longest one; MySQL's day name is never
     * padded, so only the unpadded form has a specifier. */
    {KESTRANE_DATE_FORMAT_DAY_CAPITAL, nullptr, "%W", true, false},
    {KESTRANE_DATE_FORMAT_DY_CAPITAL, "%a", "%a", true, false},
    {KESTRANE_DATE_FORMAT_DDD, "%j", nullptr, false, false},
    {KESTRANE_DATE_FORMAT_DD, "%d", "%e", false, false},
};

char* copy_of(const char* text) {
    const std::size_t length = std::strlen(text);
    char* copy = static_cast<char*>(kestrane::checked_malloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

/* A literal's text with every '%' doubled, so that DATE_FORMAT writes it
 * as it stands; counted first, then copied into one block. */
char* escaped_literal(const char* literal) {
    if (literal == nullptr) literal = "";
    std::size_t length = 0;
    for (const char* c = literal; *c != '\0'; ++c) length += *c == '%' ? 2 : 1;
    char* escaped = static_cast<char*>(kestrane::checked_malloc(length + 1));
    char* out = escaped;
    for (const char* c = literal; *c != '\0'; ++c) {
        *out++ = *c;
        if (*c == '%') *out++ = '%';
    }
    *out = '\0';
    return escaped;
}

/* The MySQL format of one node, for a value that is a time of day when
 * `time_of_day` holds. */
char* written_element(const date_format_node* node, bool time_of_day) {
    if (node == nullptr) return nullptr;
    const int format = node->format;
    if (format == 0) return copy_of("");
    if (format == KESTRANE_DATE_FORMAT_LITERAL) return escaped_literal(node->string);
    if (format == '%') return copy_of("%%");
    if (format > 0 && format <= 255) {
        const char character[2] = {static_cast<char>(format), '\0'};
        return copy_of(character);
    }
    /* FMDDth is the day of the month with its English ordinal suffix (1st,
     * 2nd, 23rd), which %D writes; other suffixes have no specifier. */
    if (format == KESTRANE_DATE_FORMAT_DD && node->prefix == KESTRANE_DATE_FORMAT_FM &&
        node->suffix == KESTRANE_DATE_FORMAT_TH_LOWER && !time_of_day)
        return copy_of("%D");
    for (const PatternForm& form : kPatternForms) {
        if (form.format != format) continue;
        if (time_of_day && !form.time_of_day) return nullptr;
        const bool unpadded = node->prefix == KESTRANE_DATE_FORMAT_FM ||
                              (node->prefix == KESTRANE_DATE_FORMAT_TM && form.name);
        const char* text = unpadded ? form.fill_mode_text : form.text;
        return text == nullptr ? nullptr : copy_of(text);
    }
    /* Every other pattern, and any code that names neither a pattern nor a
     * byte (no tokenizer makes one), has nothing MySQL could write. */
    return nullptr;
}

}  // namespace

extern "C" char* _kestrane_mysql_date_format(const date_format_node* node) { return written_element(node, false); }

namespace kestrane {

MysqlDateFormat mysql_date_format_text(const char* format, bool time_of_day) {
    /* The pieces are appended to one growing text: a format of many
     * elements costs its length, not its length times its element count. */
    text written = text::copy("");
    const parsed_date_format parsed = parse_date_format(format);
    bool complete = parsed.read;
    date_format_node* nodes = parsed.nodes;
    for (const date_format_node* node = nodes; node != nullptr; node = node->next) {
        text piece = text::adopt(written_element(node, time_of_day));
        if (!piece.present()) {
            complete = false;
            break;
        }
        written.append(piece.view());
    }
    kestrane_date_format_node_free(nodes);
    return {written.release(), complete};
}

}  // namespace kestrane
