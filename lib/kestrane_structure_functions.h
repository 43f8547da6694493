/*
 * The SQL functions that builders may take over, in the order of the
 * builder's function slots, which is also the order in which the
 * function-call slot compares a call's name against them (without regard to
 * letter case).
 *
 *   KESTRANE_FUNCTION(name, rule)
 *
 *   name  the function's name in lower case
 *   rule  its result-type rule, kestrane_get_result_type_function_<rule>
 *
 * Included several times with different definitions of KESTRANE_FUNCTION;
 * no include guard, and the macro is undefined at the end.
 */

#ifndef KESTRANE_FUNCTION
#define KESTRANE_FUNCTION(name, rule)
#endif

/* mathematical */
KESTRANE_FUNCTION(abs,                numeric_argument)
KESTRANE_FUNCTION(cbrt,               float)
KESTRANE_FUNCTION(ceil,               int)
KESTRANE_FUNCTION(ceiling,            int)
KESTRANE_FUNCTION(count,              int)
KESTRANE_FUNCTION(degrees,            float)
KESTRANE_FUNCTION(exp,                float)
KESTRANE_FUNCTION(floor,              int)
KESTRANE_FUNCTION(ln,                 float)
KESTRANE_FUNCTION(log,                float)
KESTRANE_FUNCTION(mod,                modulo)
KESTRANE_FUNCTION(pi,                 float)
KESTRANE_FUNCTION(power,              float)
KESTRANE_FUNCTION(radians,            float)
KESTRANE_FUNCTION(random,             float)
KESTRANE_FUNCTION(round,              int)
KESTRANE_FUNCTION(setseed,            unknow)
KESTRANE_FUNCTION(sign,               int)
KESTRANE_FUNCTION(sqrt,               float)
KESTRANE_FUNCTION(trunc,              int)
KESTRANE_FUNCTION(width_bucket,       int)
/* trigonometric */
KESTRANE_FUNCTION(acos,               float)
KESTRANE_FUNCTION(asin,               float)
KESTRANE_FUNCTION(atan,               float)
KESTRANE_FUNCTION(atan2,              float)
KESTRANE_FUNCTION(cos,                float)
KESTRANE_FUNCTION(cot,                float)
KESTRANE_FUNCTION(sin,                float)
KESTRANE_FUNCTION(tan,                float)
/* string */
KESTRANE_FUNCTION(bit_length,         int)
KESTRANE_FUNCTION(char_length,        int)
KESTRANE_FUNCTION(character_length,   int)
KESTRANE_FUNCTION(convert,            string)
KESTRANE_FUNCTION(lower,              string)
KESTRANE_FUNCTION(octet_length,       int)
KESTRANE_FUNCTION(overlay,            bool)
KESTRANE_FUNCTION(position,           int)
KESTRANE_FUNCTION(substring,          string)
KESTRANE_FUNCTION(trim,               string)
KESTRANE_FUNCTION(upper,              string)
KESTRANE_FUNCTION(ascii,              int)
KESTRANE_FUNCTION(btrim,              string)
KESTRANE_FUNCTION(chr,                string)
KESTRANE_FUNCTION(decode,             string)
KESTRANE_FUNCTION(encode,             string)
KESTRANE_FUNCTION(initcap,            string)
KESTRANE_FUNCTION(length,             int)
KESTRANE_FUNCTION(lpad,               string)
KESTRANE_FUNCTION(ltrim,              string)
KESTRANE_FUNCTION(md5,                string)
KESTRANE_FUNCTION(pg_client_encoding, string)
KESTRANE_FUNCTION(quote_ident,        string)
KESTRANE_FUNCTION(quote_literal,      string)
KESTRANE_FUNCTION(repeat,             string)
KESTRANE_FUNCTION(replace,            string)
KESTRANE_FUNCTION(rpad,               string)
KESTRANE_FUNCTION(rtrim,              string)
KESTRANE_FUNCTION(split_part,         string)
KESTRANE_FUNCTION(strpos,             int)
KESTRANE_FUNCTION(substr,             string)
KESTRANE_FUNCTION(to_ascii,           string)
KESTRANE_FUNCTION(to_hex,             string)
KESTRANE_FUNCTION(translate,          string)
/* date and time */
KESTRANE_FUNCTION(age,                string)
KESTRANE_FUNCTION(current_date,       date)
KESTRANE_FUNCTION(current_time,       time)
KESTRANE_FUNCTION(current_timestamp,  timestamp)
KESTRANE_FUNCTION(date_part,          date_part)
KESTRANE_FUNCTION(date_trunc,         timestamp)
KESTRANE_FUNCTION(extract,            extract)
KESTRANE_FUNCTION(isfinite,           bool)
KESTRANE_FUNCTION(localtime,          time)
KESTRANE_FUNCTION(localtimestamp,     timestamp)
KESTRANE_FUNCTION(now,                timestamp)
KESTRANE_FUNCTION(timeofday,          string)
KESTRANE_FUNCTION(timezone,           timestampz)
/* conditional */
KESTRANE_FUNCTION(coalesce,           common)
KESTRANE_FUNCTION(nullif,             nullif)
/* aggregate */
KESTRANE_FUNCTION(avg,                float)
KESTRANE_FUNCTION(bit_and,            int)
KESTRANE_FUNCTION(bit_or,             int)
KESTRANE_FUNCTION(bool_and,           bool)
KESTRANE_FUNCTION(bool_or,            bool)
KESTRANE_FUNCTION(every,              bool)
KESTRANE_FUNCTION(max,                same_as_argument)
KESTRANE_FUNCTION(min,                same_as_argument)
KESTRANE_FUNCTION(stddev,             float)
KESTRANE_FUNCTION(sum,                sum)
KESTRANE_FUNCTION(variance,           float)
/* formatting */
KESTRANE_FUNCTION(to_char,            varchar)
KESTRANE_FUNCTION(to_date,            date)
KESTRANE_FUNCTION(to_timestamp,       timestamp)
KESTRANE_FUNCTION(to_number,          float)

#undef KESTRANE_FUNCTION
