/*
 * How the text of an expression binds, and the parentheses a form puts
 * around an operand whose text would bind otherwise inside it (C++ only,
 * not exported).
 *
 * A builder writes an operand's text into a larger form: an operator with
 * its other operands, or a rewrite such as MySQL's "$1 LIKE BINARY ($2)".
 * The target reads the whole text with its own grammar, and an operand
 * whose outermost operator binds looser than the form's operator beside it
 * would be regrouped: written in the form "$1 IS NULL", the text a = b is
 * read by PostgreSQL as (a = b) IS NULL, but NOT b as NOT (b IS NULL).
 *
 * So every rendered text knows how it binds at its two ends (a `binding`:
 * the loosest operator an operator written before it, or after it, would
 * meet), and every place of an operand in a form knows what it needs there
 * (a `place`: how tightly the operand must bind at each end, given the
 * form's operators beside it). An operand that does not bind tightly enough
 * is put in parentheses, and the form's own text then binds as its
 * outermost operators do. The levels are those of the target's grammar
 * (PostgreSQL's for the postgresql and type_view builders, MariaDB's for
 * the mysql builder): a `grammar` names, for each role an operator can
 * play, its level and associativity there.
 *
 * Standard operator forms know their operator's role (standard_place and
 * standard_binding below). A MySQL form written as text ("$1 + INTERVAL $2
 * DAY", see kestrane::mysql::fill) is read here: each "$k" takes its needs
 * from the tokens beside it, and the form binds as its operators outside
 * any parentheses do. A form therefore declares nothing: writing the
 * operator beside the operand's mark is the declaration.
 */
#ifndef KESTRANE_RENDER_BINDING_H
#define KESTRANE_RENDER_BINDING_H

#include <cstdint>
#include <string_view>

#include "kestrane_builder.h"
#include "kestrane_render_text.h"

namespace kestrane {

/* What an operand place needs of the text put in it: its left end must
 * bind at `left` at least, its right end at `right` at least, and neither
 * at `except` (a level the place's grammar leaves out although it admits
 * looser ones: PostgreSQL's lower bound of BETWEEN takes a comparison but
 * no LIKE); 0 for none. */
struct place {
    level left = 0;
    level right = 0;
    level except = 0;
};

/* Whether a text that binds as `written` would be read otherwise in
 * `where`: then it goes in parentheses. */
constexpr bool needs_parentheses(binding written, place where) {
    return written.left < where.left || written.right < where.right ||
           (where.except != 0 && (written.left == where.except || written.right == where.except));
}

/* The roles an operator plays in a form, each with a level per target. */
enum class role : std::uint8_t {
    disjunction,    /* OR */
    exclusive_or,   /* MySQL's XOR */
    conjunction,    /* AND */
    negation,       /* prefix NOT */
    truth_test,     /* IS TRUE, IS FALSE, IS DISTINCT FROM */
    null_test,      /* IS NULL: with IS in PostgreSQL, with the comparisons in MySQL */
    comparison,     /* = <> < > <= >= */
    pattern,        /* LIKE, ILIKE, SIMILAR TO, and MySQL's REGEXP, IN */
    range,          /* BETWEEN */
    other_operator, /* PostgreSQL's other operators: || << >> & | # ~~ ~ ... and @ |/ ||/ ~ before an operand */
    bit_or,         /* MySQL's | */
    bit_and,        /* MySQL's & */
    shift,          /* MySQL's << >> */
    additive,       /* + - */
    multiplicative, /* * / % and MySQL's DIV, MOD */
    power,          /* PostgreSQL's ^, MySQL's ^ (exclusive or of bits) */
    unary,          /* unary minus; in MySQL also ~ and ! */
    binary,         /* MySQL's BINARY and COLLATE */
};

enum class associativity : std::uint8_t { left, right, none };

struct role_level {
    level at;
    associativity side;
};

/* A target's grammar: the level of every role, whether an operand may
 * begin with NOT (MySQL reads NOT only where a whole condition may stand),
 * and whether any operator may follow a postfix one (MySQL's IS NULL and
 * IS TRUE end a test that only a comparison or a looser operator may
 * follow: a IS NULL + 1 and a IS TRUE BETWEEN 0 AND 1 are refused). */
struct grammar {
    role_level roles[18];
    bool negation_starts_operand;
    bool operator_follows_postfix;

    constexpr role_level of(role r) const { return roles[static_cast<int>(r)]; }
};

extern const grammar postgresql_grammar;
extern const grammar mysql_grammar;

/* The grammar of the target a builder writes for: MySQL's for the mysql
 * builder, PostgreSQL's for the others. */
const grammar& target_grammar(const builder* self);

/* ---- operators in forms -------------------------------------------------- */

/* How an operator stands between the places of its form. */
enum class operator_shape : std::uint8_t { infix, prefix, postfix };

/* What the operand before an infix or postfix operator needs at its right
 * end; what the operand after an infix or prefix operator needs at its
 * left end. */
constexpr level need_before(const grammar& target, role r) {
    const role_level at = target.of(r);
    return at.side == associativity::left ? at.at : static_cast<level>(at.at + 1);
}
constexpr level need_after(const grammar& target, role r) {
    const role_level at = target.of(r);
    return at.side == associativity::right ? at.at : static_cast<level>(at.at + 1);
}

/* How the text of an operator applied to its operands binds, the operands
 * binding as given (atomic where they are in parentheses or absent). */
constexpr binding applied(const grammar& target, role r, operator_shape shape, binding first, binding last) {
    const level at = target.of(r).at;
    binding result;
    switch (shape) {
        case operator_shape::infix:
            result.left = first.left < at ? first.left : at;
            result.right = last.right < at ? last.right : at;
            break;
        case operator_shape::prefix:
            result.left = r == role::negation && !target.negation_starts_operand ? at : atomic;
            result.right = last.right < at ? last.right : at;
            break;
        case operator_shape::postfix:
            result.left = first.left < at ? first.left : at;
            result.right = target.operator_follows_postfix ? atomic : at;
            break;
    }
    return result;
}

/* The places of the operands of a BETWEEN: what each bound needs. The
 * lower bound stands between BETWEEN and AND; the upper bound after AND
 * carries the operator's own level. */
struct range_places {
    place value;
    place low;
    place high;
};
range_places between_places(const grammar& target);

/* Puts an operand in parentheses where the target would read it otherwise
 * in its place; how it then binds. */
inline binding placed(text& operand, place where) {
    if (operand.present() && needs_parentheses(operand.bound(), where)) operand.parenthesize();
    return operand.bound();
}

/* The place before an infix or postfix operator, and after an infix or
 * prefix one. */
constexpr place place_before(const grammar& target, role r) { return {0, need_before(target, r), 0}; }
constexpr place place_after(const grammar& target, role r) { return {need_after(target, r), 0, 0}; }

/* ---- forms written as text ----------------------------------------------- */

/*
 * A form's text read as the target reads it: for the mark "$k" at each of
 * its occurrences, what the place needs; and how the form's text binds
 * given how the operands at its ends bind.
 */
struct form_reading {
    static constexpr int kMaxMarks = 12;
    struct mark {
        std::size_t at;  /* offset of the '$' in the form */
        int operand;     /* k - 1 */
        place needs;
        bool at_start;   /* the form begins with it (outside parentheses) */
        bool at_end;     /* the form ends with it */
    };
    mark marks[kMaxMarks];
    int count = 0;
    binding own; /* how the operators outside parentheses bind at the ends */
};

form_reading read_form(const grammar& target, std::string_view form);

/* The same, read once for every form filled over and over. */
const form_reading& read_form_once(const grammar& target, std::string_view form);


}  // namespace kestrane

#endif
