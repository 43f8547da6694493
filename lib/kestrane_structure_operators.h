/*
 * The operators of an expression, in the order of the builder's operator
 * slots, which is also the order in which the expression slot compares a
 * node's operator name ("operator_" + name) against them.
 *
 * Each entry carries how the standard output writes the operator:
 *
 *   KESTRANE_OPERATOR(name, form, piece, rule)
 *
 *   form   infix, prefix, postfix, call, range, truth, pattern or overlaps
 *   piece  the exact text written between (or before, or after) the
 *          operands, blanks included; for overlaps the middle piece; for
 *          call the name of the function the operand is handed to
 *   rule   the result-type rule kestrane_get_result_type_<rule>, taking two
 *          types for infix and pattern and one for prefix, postfix and call;
 *          `none` for the forms that always give BOOL (range, truth,
 *          overlaps)
 *
 * Included several times with different definitions of KESTRANE_OPERATOR;
 * no include guard, and the macro is undefined at the end.
 */

#ifndef KESTRANE_OPERATOR
#define KESTRANE_OPERATOR(name, form, piece, rule)
#endif

KESTRANE_OPERATOR(multiplicity,   infix,    " * ",               add)
KESTRANE_OPERATOR(divide,         infix,    " / ",               divide)
KESTRANE_OPERATOR(modulo,         infix,    " % ",               modulo)
KESTRANE_OPERATOR(addition,       infix,    " + ",               add)
KESTRANE_OPERATOR(substraction,   infix,    " - ",               sub)
KESTRANE_OPERATOR(uminus,         prefix,   "- ",                same)
KESTRANE_OPERATOR(and,            infix,    " AND ",             bool)
KESTRANE_OPERATOR(or,             infix,    " OR ",              bool)
KESTRANE_OPERATOR(not,            prefix,   "NOT ",              bool_one)
KESTRANE_OPERATOR(between,        range,    " BETWEEN ",         none)
KESTRANE_OPERATOR(not_between,    range,    " NOT BETWEEN ",     none)
KESTRANE_OPERATOR(is_null,        postfix,  " IS NULL",          bool_one)
KESTRANE_OPERATOR(is_not_null,    postfix,  " IS NOT NULL",      bool_one)
KESTRANE_OPERATOR(distinct_from,  infix,    " IS DISTINCT FROM ", bool)
KESTRANE_OPERATOR(is,             truth,    " IS ",              none)
KESTRANE_OPERATOR(is_not,         truth,    " IS NOT ",          none)
KESTRANE_OPERATOR(like,           pattern,  " LIKE ",            bool)
KESTRANE_OPERATOR(not_like,       pattern,  " NOT LIKE ",        bool)
KESTRANE_OPERATOR(ilike,          pattern,  " ILIKE ",           bool)
KESTRANE_OPERATOR(not_ilike,      pattern,  " NOT ILIKE ",       bool)
KESTRANE_OPERATOR(similar_to,     pattern,  " SIMILAR TO ",      bool)
KESTRANE_OPERATOR(not_similar_to, pattern,  " NOT SIMILAR TO ",  bool)
KESTRANE_OPERATOR(equal,          infix,    " = ",               bool)
KESTRANE_OPERATOR(not_equal,      infix,    " != ",              bool)
KESTRANE_OPERATOR(greater,        infix,    " > ",               bool)
KESTRANE_OPERATOR(not_greater,    infix,    " <= ",              bool)
KESTRANE_OPERATOR(lesser,         infix,    " < ",               bool)
KESTRANE_OPERATOR(not_lesser,     infix,    " >= ",              bool)
KESTRANE_OPERATOR(square_root,    prefix,   "|/",                float)
KESTRANE_OPERATOR(cubic_root,     prefix,   "||/",               float)
/* PostgreSQL dropped its factorial operators (version 14): the function
 * computes the same and every version reads it. */
KESTRANE_OPERATOR(factorial,      call,     "factorial",         int)
KESTRANE_OPERATOR(shift_left,     infix,    " << ",              modulo)
KESTRANE_OPERATOR(shift_right,    infix,    " >> ",              modulo)
KESTRANE_OPERATOR(concatenate,    infix,    " || ",              string)
KESTRANE_OPERATOR(abs,            prefix,   "@",                 same)
KESTRANE_OPERATOR(power,          infix,    " ^ ",               add)
KESTRANE_OPERATOR(bitwise_and,    infix,    " & ",               int2)
KESTRANE_OPERATOR(bitwise_or,     infix,    " | ",               int2)
KESTRANE_OPERATOR(bitwise_xor,    infix,    " # ",               int2)
KESTRANE_OPERATOR(bitwise_not,    prefix,   "~",                 int)
KESTRANE_OPERATOR(regex,          infix,    " ~ ",               bool)
KESTRANE_OPERATOR(iregex,         infix,    " ~* ",              bool)
KESTRANE_OPERATOR(not_regex,      infix,    " !~ ",              bool)
KESTRANE_OPERATOR(not_iregex,     infix,    " !~* ",             bool)
KESTRANE_OPERATOR(overlaps,       overlaps, ") OVERLAPS (",      none)

#undef KESTRANE_OPERATOR
