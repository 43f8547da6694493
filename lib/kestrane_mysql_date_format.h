/*
 * MySQL format text for parsed to_char formats: each template pattern
 * becomes the DATE_FORMAT specifier that writes the same thing, where MySQL
 * has one.
 */
#ifndef KESTRANE_MYSQL_DATE_FORMAT_H
#define KESTRANE_MYSQL_DATE_FORMAT_H

#include "kestrane_date_format_parser.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new heap text with the MySQL format of one node, or NULL when its
 * element has no MySQL form. The FM prefix selects the unpadded specifiers,
 * and so does TM for the names of months and days; the suffixes change
 * nothing, but for FMDDth (the day with its ordinal suffix, %D). FX and a
 * prefix without element write the empty text, and a '%' (plain or inside
 * a literal) is written "%%". */
char* _kestrane_mysql_date_format(const date_format_node* node);

#ifdef __cplusplus
}

namespace kestrane {

struct MysqlDateFormat {
    char* text;    /* heap text, never NULL; the caller frees it */
    bool complete; /* false when an element had no MySQL form */
};

/*
 * The MySQL format, to be written as the text of a MySQL literal, for a
 * to_char format: the string that the format's SQL literal stands for, up
 * to its first NUL. The elements are written in order; at the first one
 * without a MySQL form the walk stops, `complete` is false and `text`
 * holds what the elements before it wrote. For a value that is a time of
 * day (`time_of_day`), only the elements of a time of day have a form.
 */
MysqlDateFormat mysql_date_format_text(const char* format, bool time_of_day = false);

}  // namespace kestrane
#endif

#endif
