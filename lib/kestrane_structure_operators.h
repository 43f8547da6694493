/*
 * The operators of an expression, in the order of the builder's operator
 * slots, which is also the order in which the expression slot compares a
 * node's operator name ("operator_" + name) against them.
 *
 * Each entry carries how the standard output writes the operator:
 *
 *   KESTRANE_OPERATOR(name, form, piece, rule, role)
 *
 *   form   infix, prefix, postfix, call, range, truth, pattern or overlaps
 *   piece  the exact text written between (or before, or after) the
 *          operands, blanks included; for overlaps the middle piece; for
 *          call the name of the function the operand is handed to
 *   rule   the result-type rule kestrane_get_result_type_<rule>, taking two
 *          types for infix and pattern and one for prefix, postfix and call;
 *          `none` for the forms that always give BOOL (range, truth,
 *          overlaps)
 *   role   how the written operator binds its operands in the target's
 *          grammar, a kestrane::role (kestrane_render_binding.h): its
 *          level there; the call and overlaps forms enclose their operands
 *          and take other_operator, which nothing reads
 *
 * Included several times with different definitions of KESTRANE_OPERATOR;
 * no include guard, and the macro is undefined at the end.
 */

#ifndef KESTRANE_OPERATOR
#define KESTRANE_OPERATOR(name, form, piece, rule, role)
#endif

KESTRANE_OPERATOR(multiplicity,   infix,    " * ",               add,      multiplicative)
KESTRANE_OPERATOR(divide,         infix,    " / ",               divide,   multiplicative)
KESTRANE_OPERATOR(modulo,         infix,    " % ",               modulo,   multiplicative)
KESTRANE_OPERATOR(addition,       infix,    " + ",               add,      additive)
KESTRANE_OPERATOR(substraction,   infix,    " - ",               sub,      additive)
KESTRANE_OPERATOR(uminus,         prefix,   "- ",                same,     unary)
KESTRANE_OPERATOR(and,            infix,    " AND ",             bool,     conjunction)
KESTRANE_OPERATOR(or,             infix,    " OR ",              bool,     disjunction)
KESTRANE_OPERATOR(not,            prefix,   "NOT ",              bool_one, negation)
KESTRANE_OPERATOR(between,        range,    " BETWEEN ",         none,     range)
KESTRANE_OPERATOR(not_between,    range,    " NOT BETWEEN ",     none,     range)
KESTRANE_OPERATOR(is_null,        postfix,  " IS NULL",          bool_one, null_test)
KESTRANE_OPERATOR(is_not_null,    postfix,  " IS NOT NULL",      bool_one, null_test)
KESTRANE_OPERATOR(distinct_from,  infix,    " IS DISTINCT FROM ", bool,     truth_test)
KESTRANE_OPERATOR(is,             truth,    " IS ",              none,     truth_test)
KESTRANE_OPERATOR(is_not,         truth,    " IS NOT ",          none,     truth_test)
KESTRANE_OPERATOR(like,           pattern,  " LIKE ",            bool,     pattern)
KESTRANE_OPERATOR(not_like,       pattern,  " NOT LIKE ",        bool,     pattern)
KESTRANE_OPERATOR(ilike,          pattern,  " ILIKE ",           bool,     pattern)
KESTRANE_OPERATOR(not_ilike,      pattern,  " NOT ILIKE ",       bool,     pattern)
KESTRANE_OPERATOR(similar_to,     pattern,  " SIMILAR TO ",      bool,     pattern)
KESTRANE_OPERATOR(not_similar_to, pattern,  " NOT SIMILAR TO ",  bool,     pattern)
KESTRANE_OPERATOR(equal,          infix,    " = ",               bool,     comparison)
KESTRANE_OPERATOR(not_equal,      infix,    " != ",              bool,     comparison)
KESTRANE_OPERATOR(greater,        infix,    " > ",               bool,     comparison)
KESTRANE_OPERATOR(not_greater,    infix,    " <= ",              bool,     comparison)
KESTRANE_OPERATOR(lesser,         infix,    " < ",               bool,     comparison)
KESTRANE_OPERATOR(not_lesser,     infix,    " >= ",              bool,     comparison)
KESTRANE_OPERATOR(square_root,    prefix,   "|/",                float,    other_operator)
KESTRANE_OPERATOR(cubic_root,     prefix,   "||/",               float,    other_operator)
/* PostgreSQL dropped its factorial operators (version 14): the function
 * computes the same and every version reads it. */
KESTRANE_OPERATOR(factorial,      call,     "factorial",         int,      other_operator)
KESTRANE_OPERATOR(shift_left,     infix,    " << ",              modulo,   other_operator)
KESTRANE_OPERATOR(shift_right,    infix,    " >> ",              modulo,   other_operator)
KESTRANE_OPERATOR(concatenate,    infix,    " || ",              string,   other_operator)
KESTRANE_OPERATOR(abs,            prefix,   "@",                 same,     other_operator)
KESTRANE_OPERATOR(power,          infix,    " ^ ",               add,      power)
KESTRANE_OPERATOR(bitwise_and,    infix,    " & ",               int2,     other_operator)
KESTRANE_OPERATOR(bitwise_or,     infix,    " | ",               int2,     other_operator)
KESTRANE_OPERATOR(bitwise_xor,    infix,    " # ",               int2,     other_operator)
KESTRANE_OPERATOR(bitwise_not,    prefix,   "~",                 int,      other_operator)
KESTRANE_OPERATOR(regex,          infix,    " ~ ",               bool,     other_operator)
KESTRANE_OPERATOR(iregex,         infix,    " ~* ",              bool,     other_operator)
KESTRANE_OPERATOR(not_regex,      infix,    " !~ ",              bool,     other_operator)
KESTRANE_OPERATOR(not_iregex,     infix,    " !~* ",             bool,     other_operator)
KESTRANE_OPERATOR(overlaps,       overlaps, ") OVERLAPS (",      none,     other_operator)

#undef KESTRANE_OPERATOR
