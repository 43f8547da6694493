/*
 * The date-format parser of the to_char translation: a format text written
 * in template patterns (YYYY-MM-DD, FMDay, HH24:MI ...) becomes a list of
 * date_format_node records, one per element, in the order of the format.
 *
 * The parser pulls its tokens from the date-format tokenizer, which reads
 * the text through kestrane_date_format. Both are process globals: one
 * format is parsed at a time.
 */
#ifndef KESTRANE_DATE_FORMAT_PARSER_H
#define KESTRANE_DATE_FORMAT_PARSER_H

#include "kestrane_parser_tools.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Token codes of the date-format tokenizer. Every other code it returns is
 * the byte value (1 to 255) of one plain character. The codes 1009, 1011,
 * 1022, 1024 and 1102 are never produced. A pattern written in upper and
 * in lower case alike (HH24 and hh24) has one code; the comments name the
 * upper-case forms.
 */
typedef int date_format_token;

enum {
    KESTRANE_DATE_FORMAT_FAILED = -1, /* the tokenizer could not go on (no
                                         memory for its buffer): the format
                                         cannot be read */
    KESTRANE_DATE_FORMAT_END = 0,
    KESTRANE_DATE_FORMAT_LITERAL = 1000, /* "text" between double quotes */
    KESTRANE_DATE_FORMAT_HH = 1001,      /* HH, HH12 */
    KESTRANE_DATE_FORMAT_HH24 = 1002,
    KESTRANE_DATE_FORMAT_MI = 1003,
    KESTRANE_DATE_FORMAT_SS = 1004,
    KESTRANE_DATE_FORMAT_MS = 1005,
    KESTRANE_DATE_FORMAT_US = 1006,
    KESTRANE_DATE_FORMAT_SSSS = 1007, /* SSSS, SSSSS */
    KESTRANE_DATE_FORMAT_AM_UPPER = 1008, /* AM, PM, A.M., P.M. */
    KESTRANE_DATE_FORMAT_AM_LOWER = 1010, /* am, pm, a.m., p.m. */
    KESTRANE_DATE_FORMAT_Y_YYY = 1012,    /* Y,YYY */
    KESTRANE_DATE_FORMAT_YYYY = 1013,
    KESTRANE_DATE_FORMAT_YYY = 1014,
    KESTRANE_DATE_FORMAT_YY = 1015,
    KESTRANE_DATE_FORMAT_Y = 1016,
    KESTRANE_DATE_FORMAT_IYYY = 1017,
    KESTRANE_DATE_FORMAT_IYY = 1018,
    KESTRANE_DATE_FORMAT_IY = 1019,
    KESTRANE_DATE_FORMAT_I = 1020,
    KESTRANE_DATE_FORMAT_AD_UPPER = 1021, /* AD, BC, A.D., B.C. */
    KESTRANE_DATE_FORMAT_AD_LOWER = 1023, /* ad, bc, a.d., b.c. */
    KESTRANE_DATE_FORMAT_MONTH_UPPER = 1025,
    KESTRANE_DATE_FORMAT_MONTH_CAPITAL = 1026,
    KESTRANE_DATE_FORMAT_MONTH_LOWER = 1027,
    KESTRANE_DATE_FORMAT_MON_UPPER = 1028,
    KESTRANE_DATE_FORMAT_MON_CAPITAL = 1029,
    KESTRANE_DATE_FORMAT_MON_LOWER = 1030,
    KESTRANE_DATE_FORMAT_MM = 1031,
    KESTRANE_DATE_FORMAT_DAY_UPPER = 1032,
    KESTRANE_DATE_FORMAT_DAY_CAPITAL = 1033,
    KESTRANE_DATE_FORMAT_DAY_LOWER = 1034,
    KESTRANE_DATE_FORMAT_DY_UPPER = 1035,
    KESTRANE_DATE_FORMAT_DY_CAPITAL = 1036,
    KESTRANE_DATE_FORMAT_DY_LOWER = 1037,
    KESTRANE_DATE_FORMAT_DDD = 1038,
    KESTRANE_DATE_FORMAT_DD = 1039,
    KESTRANE_DATE_FORMAT_D = 1040,
    KESTRANE_DATE_FORMAT_W = 1041,
    KESTRANE_DATE_FORMAT_WW = 1042,
    KESTRANE_DATE_FORMAT_IW = 1043,
    KESTRANE_DATE_FORMAT_CC = 1044,
    KESTRANE_DATE_FORMAT_J = 1045,
    KESTRANE_DATE_FORMAT_Q = 1046,
    KESTRANE_DATE_FORMAT_RM_UPPER = 1047,
    KESTRANE_DATE_FORMAT_RM_LOWER = 1048,
    KESTRANE_DATE_FORMAT_TZ_UPPER = 1049,
    KESTRANE_DATE_FORMAT_TZ_LOWER = 1050,
    KESTRANE_DATE_FORMAT_FX = 1051, /* fixed format: writes nothing */
    KESTRANE_DATE_FORMAT_FF1 = 1052, /* FF1 to FF6: tenths of a second to
                                        microseconds */
    KESTRANE_DATE_FORMAT_FF2 = 1053,
    KESTRANE_DATE_FORMAT_FF3 = 1054,
    KESTRANE_DATE_FORMAT_FF4 = 1055,
    KESTRANE_DATE_FORMAT_FF5 = 1056,
    KESTRANE_DATE_FORMAT_FF6 = 1057,
    KESTRANE_DATE_FORMAT_ID = 1058,
    KESTRANE_DATE_FORMAT_IDDD = 1059,
    KESTRANE_DATE_FORMAT_OF = 1060,
    KESTRANE_DATE_FORMAT_TZH = 1061,
    KESTRANE_DATE_FORMAT_TZM = 1062,
    KESTRANE_DATE_FORMAT_FM = 1101, /* prefixes: fill mode, */
    KESTRANE_DATE_FORMAT_TM = 1103, /* translation mode */
    KESTRANE_DATE_FORMAT_TH_UPPER = 1201, /* suffixes */
    KESTRANE_DATE_FORMAT_TH_LOWER = 1202,
    KESTRANE_DATE_FORMAT_SP = 1203
};

/* One element of a parsed format. */
typedef struct date_format_node {
    int prefix; /* 0, FM (1101) or TM (1103) */
    int format; /* 0 for a prefix that no pattern followed (it writes
                   nothing); 1000 for a quoted literal; a pattern code
                   (1001 to 1062); or the byte of a plain character */
    int suffix; /* 0, or the suffix right after the pattern: TH (1201),
                   th (1202) or SP (1203) */
    char* string; /* for a quoted literal the text it stands for (without
                     its double quotes and escapes), owned by the node;
                     NULL otherwise */
    struct date_format_node* next;
} date_format_node;

/* The tokenizer's input while a format is being parsed; NULL otherwise. */
extern parse_data* kestrane_date_format;

/* The quoted literal that the tokenizer matched last as it stands in the
 * format (its double quotes and backslashes included), a heap text. The parser takes it over as soon as the tokenizer
 * returns 1000; NULL at any other time. */
extern char* kestrane_format_string;

/* The next token of the format in kestrane_date_format; 0 at its end, -1
 * when the tokenizer failed, which it tells on standard error. After
 * returning 0 or -1 the tokenizer holds no buffered input, so its next call
 * reads the record then in kestrane_date_format from its start. */
int yy_kestrane_date_format_lex(void);

/* The tokenizer's end-of-input hook: always 1, a record has nothing after
 * its end. */
int yy_kestrane_date_format_wrap(void);

/* Discards whatever the tokenizer has buffered (and a literal it matched but
 * nobody took), so that its next call starts afresh, with room for the
 * whole of the record then in kestrane_date_format. */
void yy_kestrane_date_format_reset(void);
/* Gives back whatever buffer the tokenizer still holds. */
void yy_kestrane_date_format_release(void);

/* A new node with every field zero or NULL. */
date_format_node* kestrane_date_format_node_create(void);

/* Frees the list that starts at `node`, every node with its text. NULL frees
 * nothing. */
void kestrane_date_format_node_free(date_format_node* node);

/* Parses `string`, a format without its SQL quotes (the caller keeps it),
 * into a new list that the caller frees with kestrane_date_format_node_free.
 * NULL when the format yields no node (an empty format), and when it cannot
 * be read: longer than
 * KESTRANE_MAX_QUERY_LENGTH, or the tokenizer failed. */
date_format_node* kestrane_date_format_parse(const char* string);

#ifdef __cplusplus
}

namespace kestrane {

/* A parsed format, telling a format that could not be read (`read` false,
 * no nodes) from one that yields no node. */
struct parsed_date_format {
    date_format_node* nodes;
    bool read;
};
parsed_date_format parse_date_format(const char* string);

}  // namespace kestrane
#endif

#endif
