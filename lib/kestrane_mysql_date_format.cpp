#include "kestrane_mysql_date_format.h"

#include <cstring>

#include "kestrane_alloc.h"
#include "kestrane_render.h"

namespace {

/*
 * The MySQL specifier of a pattern, plain and under the FM prefix (which
 * asks for the value without padding); nullptr where MySQL has none.
 * Patterns missing from the table have no MySQL form at all.
 *
 * A few specifiers print close to, but not exactly, what PostgreSQL
 * prints, for want of an exact one: IY writes the four digits of the
 * calendar year (PostgreSQL: the last two of the ISO year), FMYY the four
 * digits of the year (PostgreSQL: the last two without a leading zero),
 * Month the name unpadded (PostgreSQL pads it to nine letters), A.M. and
 * P.M. come out as AM and PM, and the suffixes are dropped.
 */
struct PatternForm {
    int format;
    const char* text;
    const char* fill_mode_text;
};

constexpr PatternForm kPatternForms[] = {
    {KESTRANE_DATE_FORMAT_HH, "%I", "%l"},
    {KESTRANE_DATE_FORMAT_HH24, "%H", "%k"},
    {KESTRANE_DATE_FORMAT_MI, "%i", nullptr},
    {KESTRANE_DATE_FORMAT_SS, "%s", nullptr},
    {KESTRANE_DATE_FORMAT_US, "%f", nullptr},
    {KESTRANE_DATE_FORMAT_AM_UPPER, "%p", "%p"},
    {KESTRANE_DATE_FORMAT_YYYY, "%Y", "%Y"},
    {KESTRANE_DATE_FORMAT_YY, "%y", "%Y"},
    /* The ISO year: the year of the ISO week (weeks from Monday, week 1
     * the first with four days of the year), which %x writes. */
    {KESTRANE_DATE_FORMAT_IYYY, "%x", "%x"},
    {KESTRANE_DATE_FORMAT_IY, "%Y", "%Y"},
    {KESTRANE_DATE_FORMAT_MONTH_CAPITAL, "%M", "%M"},
    {KESTRANE_DATE_FORMAT_MON_CAPITAL, "%b", "%b"},
    {KESTRANE_DATE_FORMAT_MM, "%m", "%c"},
    /* Day pads the name to the longest one; MySQL's day name is never
     * padded, so only the FM form (no padding) has a specifier. */
    {KESTRANE_DATE_FORMAT_DAY_CAPITAL, nullptr, "%W"},
    {KESTRANE_DATE_FORMAT_DY_CAPITAL, "%a", "%a"},
    {KESTRANE_DATE_FORMAT_DDD, "%j", nullptr},
    {KESTRANE_DATE_FORMAT_DD, "%d", "%e"},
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

}  // namespace

extern "C" char* _kestrane_mysql_date_format(const date_format_node* node) {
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
        node->suffix == KESTRANE_DATE_FORMAT_TH_LOWER)
        return copy_of("%D");
    for (const PatternForm& form : kPatternForms) {
        if (form.format != format) continue;
        const char* text = node->prefix == KESTRANE_DATE_FORMAT_FM ? form.fill_mode_text : form.text;
        return text == nullptr ? nullptr : copy_of(text);
    }
    /* Every other pattern, and any code that names neither a pattern nor a
     * byte (no tokenizer makes one), has nothing MySQL could write. */
    return nullptr;
}

namespace kestrane {

MysqlDateFormat mysql_date_format_text(const char* format) {
    /* The pieces are appended to one growing text: a format of many
     * elements costs its length, not its length times its element count. */
    text written = text::copy("");
    const parsed_date_format parsed = parse_date_format(format);
    bool complete = parsed.read;
    date_format_node* nodes = parsed.nodes;
    for (const date_format_node* node = nodes; node != nullptr; node = node->next) {
        text piece = text::adopt(_kestrane_mysql_date_format(node));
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
