#include "kestrane_mysql_builder.h"

extern "C" {

int mysql_error_code = 0;

char* mysql_error_descriptions[KESTRANE_MYSQL_ERROR_COUNT] = {
    const_cast<char*>(""),
    const_cast<char*>("AT TIME ZONE struct not implemented in MySQL backend"),
    const_cast<char*>("FACTORIAL operator not implemented in MySQL backend"),
    const_cast<char*>("SIMILAR TO operator not implemented in MySQL backend"),
    const_cast<char*>("NOT SIMILAR TO operator not implemented in MySQL backend"),
    const_cast<char*>("SETSEED function not implemented in MySQL backend"),
    const_cast<char*>("WIDTH_BUCKET function not implemented in MySQL backend"),
    const_cast<char*>("CONVERT function not implemented in MySQL backend"),
    const_cast<char*>("BTRIM function not implemented in MySQL backend"),
    const_cast<char*>("DECODE function not implemented in MySQL backend"),
    const_cast<char*>("ENCODE function not implemented in MySQL backend"),
    const_cast<char*>("INITCAP function not implemented in MySQL backend"),
    const_cast<char*>("PG_CLIENT_ENCODING function not implemented in MySQL backend"),
    const_cast<char*>("QUOTE_IDENT function not implemented in MySQL backend"),
    const_cast<char*>("QUOTE_LITERAL function not implemented in MySQL backend"),
    const_cast<char*>("SPLIT_PART function not implemented in MySQL backend"),
    const_cast<char*>("TO_ASCII function not implemented in MySQL backend"),
    const_cast<char*>("TO_HEX function not implemented in MySQL backend"),
    const_cast<char*>("TRANSLATE function not implemented in MySQL backend"),
    const_cast<char*>("AGE function not implemented in MySQL backend"),
    const_cast<char*>("ISFINITE function not implemented in MySQL backend"),
    const_cast<char*>("TIMEOFDAY function not implemented in MySQL backend"),
    const_cast<char*>("TIMEZONE function not implemented in MySQL backend"),
    const_cast<char*>("TO_CHAR function not yet implemented in MySQL backend"),
    const_cast<char*>("TO_DATE function not yet implemented in MySQL backend"),
    const_cast<char*>("TO_TIMESTAMP function not yet implemented in MySQL backend"),
    const_cast<char*>("TO_NUMBER function not yet implemented in MySQL backend"),
    const_cast<char*>("LIMIT structure with only OFFSET is not supported in MySQL 4.1.13"),
    const_cast<char*>("MySQL backend does not support adding interval to interval or time"),
    const_cast<char*>("MySQL backend does not support substracting these arguments (interval, time, timestamp)"),
    const_cast<char*>("MySQL backend does not support multipling intervals"),
    const_cast<char*>("MySQL backend does not support dividing intervals"),
    const_cast<char*>("OVERLAY function without all arguments not implemented in MySQL backend"),
    const_cast<char*>("SUBSTRING function with regexps not implemented in MySQL backend"),
    const_cast<char*>("TRIM function with string argument not implemented in MySQL backend"),
    const_cast<char*>("EXTRACT/DATE_PART functions with this field and intervals not implemented in MySQL backend"),
    const_cast<char*>("DATE_TRUNC functions with this field not implemented in MySQL backend"),
    const_cast<char*>("DATE_TRUNC with intervals not implemented in MySQL backend"),
    const_cast<char*>("MYSQL backend does not support inserting default values without identifier list"),
    const_cast<char*>("TO_CHAR: format not supported in MYSQL backend"),
};

kestrane_builder_info kestrane_mysql_builder_info = {
    const_cast<char*>("mysql"),
    const_cast<char*>("outputs mysql statement"),
    0,
    kestrane_mysql_builder_create,
    kestrane_mysql_get_error_code,
    kestrane_mysql_get_error_description,
};

kestrane_builder_info* kestrane_mysql_builder_get_info(void) { return &kestrane_mysql_builder_info; }

builder* kestrane_mysql_builder_create(void) {
    builder* made = kestrane_default_builder_create();
    made->parent = kestrane_default_builder_create();
#define KESTRANE_MYSQL_INSTALL_SLOT(slot, node_type) made->build_##slot = kestrane_##slot##_mysql_builder;
    KESTRANE_MYSQL_SLOTS(KESTRANE_MYSQL_INSTALL_SLOT)
#undef KESTRANE_MYSQL_INSTALL_SLOT
    mysql_error_code = 0;
    return made;
}

int kestrane_mysql_get_error_code(void) { return mysql_error_code; }

char* kestrane_mysql_get_error_description(void) {
    if (mysql_error_code > 0 || mysql_error_code <= -KESTRANE_MYSQL_ERROR_COUNT) return mysql_error_descriptions[0];
    return mysql_error_descriptions[-mysql_error_code];
}

}  // extern "C"
