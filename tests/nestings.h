// Nestings of the MySQL rewrites in themselves, one per rewrite that
// writes its operand twice or once did: the repeat test checks what each
// gives from 1 to 40 levels, the scaling benchmark what each costs.
#ifndef KESTRANE_TESTS_NESTINGS_H
#define KESTRANE_TESTS_NESTINGS_H

#include <string>

namespace nestings {

// A statement holding a nesting: `before`, `open` as often as the depth,
// `leaf`, `close` as often, `after`.
struct form {
    const char* name;
    const char* before;
    const char* open;
    const char* leaf;
    const char* close;
    const char* after;
    bool once;  // the rewrite names its operand once (or copies it once per statement)

    std::string at(int depth) const {
        std::string query = before;
        for (int i = 0; i < depth; ++i) query += open;
        query += leaf;
        for (int i = 0; i < depth; ++i) query += close;
        return query + after;
    }
};

inline constexpr form kForms[] = {
    // one naming
    {"chr", "SELECT ", "chr(ascii(", "65", "))", "", true},
    {"is_true", "SELECT ", "(", "b", " IS TRUE)", " FROM t", true},
    {"is_not_false", "SELECT ", "(", "b", " IS NOT FALSE)", " FROM t", true},
    {"is_distinct_from", "SELECT ", "(", "a", " IS DISTINCT FROM b)", " FROM t", true},
    {"second", "SELECT ", "EXTRACT(second FROM CAST(", "ts", " AS timestamp))", " FROM t", true},
    {"microseconds", "SELECT ", "date_part('microseconds', ", "ts", ")", " FROM t", true},
    {"milliseconds", "SELECT ", "date_part('milliseconds', ", "ts", ")", " FROM t", true},
    {"epoch_of_time", "SELECT ", "EXTRACT(epoch FROM CAST(", "tm", " AS time))", " FROM t", true},
    {"bool_and", "SELECT ", "bool_and(", "b", ")", " FROM t", true},
    {"bool_or", "SELECT ", "bool_or(", "b", ")", " FROM t", true},
    // an ORDER BY key, and the output column a key names, are written twice,
    // once per statement
    {"order_by_key", "SELECT a FROM t ORDER BY ", "abs(", "a", ")", "", true},
    {"order_by_alias", "SELECT ", "abs(", "a", ")", " AS k FROM t ORDER BY k DESC", true},
    // more than one
    {"cube_root", "SELECT ", "||/ (", "a", ")", " FROM t", false},
    {"cbrt", "SELECT ", "cbrt(", "a", ")", " FROM t", false},
    {"bit_and", "SELECT ", "bit_and(", "a", ")", " FROM t", false},
    {"bit_or", "SELECT ", "bit_or(", "a", ")", " FROM t", false},
    {"substring_start", "SELECT ", "substring(s FROM length(", "s", ") FOR 2)", " FROM t", false},
    {"substr_start", "SELECT ", "substr(s, length(", "s", "), 2)", " FROM t", false},
    {"overlay_source", "SELECT ", "overlay(", "s", " PLACING 'x' FROM 2 FOR 1)", " FROM t", false},
    {"overlay_start", "SELECT ", "overlay(s PLACING 'x' FROM length(", "s", ") FOR 1)", " FROM t", false},
    {"greatest", "SELECT ", "greatest(", "a", ", b)", " FROM t", false},
    {"least", "SELECT ", "least(b, ", "a", ")", " FROM t", false},
    {"format_again", "SELECT ", "format('%1$s-%1$s', ", "s", ")", " FROM t", false},
    {"overlaps", "SELECT (", "CASE WHEN (", "d0", ", d1) OVERLAPS (d2, d3) THEN d4 ELSE d5 END",
     ", d1) OVERLAPS (d2, d3) FROM t", false},
    {"overlaps_interval", "SELECT (", "CASE WHEN (", "d0", ", INTERVAL '1 day') OVERLAPS (d2, d3) THEN d4 ELSE d5 END",
     ", INTERVAL '1 day') OVERLAPS (d2, d3) FROM t", false},
};

}  // namespace nestings

#endif
