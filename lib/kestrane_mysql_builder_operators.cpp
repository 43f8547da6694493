/*
 * The MySQL output of the 31 operators that MySQL writes differently from
 * PostgreSQL, or cannot write at all.
 *
 * Most are fixed rewrites: a form in which $1, $2, ... stand for the
 * operands' MySQL texts, and a rule for the result's type. Date arithmetic
 * chooses its form by the operands' types; what needs no rewriting keeps
 * the standard operator's form.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrane_mysql_internal.h"
#include "kestrane_render_binding.h"
#include "kestrane_render_spine.h"
#include "kestrane_text.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;
namespace mysql = kestrane::mysql;
namespace detailed = kestrane::mysql::detailed;

namespace kestrane::mysql {

namespace {

/* Whether the operand written at the mark that begins at `at` of the form
 * needs parentheses there; an operand is written as it is where the reading
 * did not reach the mark, which no form of the library's is long enough to
 * make happen, only in parentheses. */
bool wrapped_at(const form_reading& reading, std::size_t at, const text& operand) {
    if (!operand.present()) return false;
    for (int i = 0; i < reading.count; ++i)
        if (reading.marks[i].at == at) return needs_parentheses(operand.bound(), reading.marks[i].needs);
    return needs_parentheses(operand.bound(), place{atomic, atomic});
}

/* Hands `piece` the pieces of `form` from `at` on, in order: the form's
 * own text between its marks, and for each mark "$k" the text of operand k,
 * in parentheses where it needs them. */
template <typename Piece>
void each_filled_piece(std::string_view form, const form_reading& reading, std::size_t at,
                       std::span<const text> operands, Piece piece) {
    while (at < form.size()) {
        const std::size_t mark = form.find('$', at);
        piece(form.substr(at, mark == std::string_view::npos ? mark : mark - at));
        if (mark == std::string_view::npos) break;
        const text& operand = operands[static_cast<std::size_t>(form[mark + 1] - '1')];
        if (wrapped_at(reading, mark, operand)) {
            piece("(");
            piece(operand.view());
            piece(")");
        } else {
            piece(operand.view());
        }
        at = mark + 2;
    }
}

/* Appends `form` from `at` on to `filled`, the operands' texts put in. */
void append_filled(text& filled, std::string_view form, const form_reading& reading, std::size_t at,
                   std::span<const text> operands) {
    each_filled_piece(form, reading, at, operands, [&](std::string_view piece) { filled.append(piece); });
}

/* The bytes that append_filled appends. */
std::size_t filled_size(std::string_view form, const form_reading& reading, std::size_t at,
                        std::span<const text> operands) {
    std::size_t size = 0;
    each_filled_piece(form, reading, at, operands, [&](std::string_view piece) { size += piece.size(); });
    return size;
}

/* The bytes of operand text that filling `form` writes more than once:
 * each operand's text for every time the form names it after the first. */
std::size_t repeated_size(std::string_view form, std::span<const text> operands) {
    std::array<int, 9> named{};
    std::size_t size = 0;
    for (std::size_t mark = form.find('$'); mark != std::string_view::npos; mark = form.find('$', mark + 2)) {
        const auto operand = static_cast<std::size_t>(form[mark + 1] - '1');
        if (named[operand]++ != 0) size += operands[operand].view().size();
    }
    return size;
}

/* How the filled form binds: as its operators do, and at an end where an
 * operand stands, as that operand does (`ends`: the bindings, as written,
 * of the operands at its start and its end). */
binding filled_binding(const form_reading& reading, binding start, binding end) {
    binding bound = reading.own;
    for (int i = 0; i < reading.count; ++i) {
        if (reading.marks[i].at_start) bound.left = std::min(bound.left, start.left);
        if (reading.marks[i].at_end) bound.right = std::min(bound.right, end.right);
    }
    return bound;
}

/* How the operand of the mark at the form's start, and at its end, binds
 * as it is written there. */
std::pair<binding, binding> end_operands(const form_reading& reading, std::span<const text> operands) {
    std::pair<binding, binding> ends;
    for (int i = 0; i < reading.count; ++i) {
        const form_reading::mark& mark = reading.marks[i];
        if (!mark.at_start && !mark.at_end) continue;
        const text& operand = operands[static_cast<std::size_t>(mark.operand)];
        const binding written = needs_parentheses(operand.bound(), mark.needs) ? binding{} : operand.bound();
        (mark.at_start ? ends.first : ends.second) = written;
    }
    return ends;
}

}  // namespace

/*
 * A form with its operands' texts put in: "$k" stands for operand k, in
 * parentheses where MySQL would read it otherwise beside the form's
 * operators (see kestrane_render_binding.h); the text binds as the form
 * does. A form that begins with its first operand and names it only there
 * grows that operand's text in place, so a chain of such operators costs
 * the length of its text, not the square of it. The room for the whole is
 * made first: the text is copied once, and a form that repeats an operand
 * (and so doubles its text, level after level) is counted against the
 * repeat budget, and stops the rendering past it, before anything of it is
 * copied.
 */
text fill(std::string_view form, std::span<text> operands) {
    if (!may_repeat(repeated_size(form, operands))) return text();
    const form_reading& reading = read_form_once(mysql_grammar, form);
    const auto [start, end] = end_operands(reading, operands);
    text filled;
    std::size_t at = 0;
    if (form.starts_with("$1") && form.find("$1", 2) == std::string_view::npos) {
        const bool wrapped = wrapped_at(reading, 0, operands[0]);
        filled = std::move(operands[0]);
        if (wrapped) filled.parenthesize();
        at = 2;
    }
    filled.reserve(filled_size(form, reading, at, operands));
    append_filled(filled, form, reading, at, operands);
    filled.bind(filled_binding(reading, start, end));
    return filled;
}

/*
 * The form filled in around `inner`, the text of operand `hole` (from 0),
 * the other operands' texts given. A form that names that operand once is
 * written around it in place, so a spine of such forms costs the length of
 * its text; any other form is filled anew.
 */
void fill_around(std::string_view form, std::span<text> operands, std::size_t hole, text& inner) {
    const char mark[] = {'$', static_cast<char>('1' + hole), '\0'};
    const std::size_t at = form.find(mark);
    if (at != std::string_view::npos && form.find(mark, at + 2) == std::string_view::npos) {
        if (!may_repeat(repeated_size(form, operands))) {
            inner = text();
            return;
        }
        const form_reading& reading = read_form_once(mysql_grammar, form);
        std::swap(operands[hole], inner);
        const auto [start, end] = end_operands(reading, operands);
        std::swap(operands[hole], inner);
        if (wrapped_at(reading, at, inner)) inner.parenthesize();
        text head;
        append_filled(head, form.substr(0, at), reading, 0, operands);
        inner.prepend(head.view());
        append_filled(inner, form, reading, at + 2, operands);
        inner.bind(filled_binding(reading, start, end));
        return;
    }
    operands[hole] = std::move(inner);
    inner = fill(form, operands);
}

}  // namespace kestrane::mysql

namespace {

using kestrane::spine::level;
using mysql::fill;
using mysql::fill_around;

/* Which operand of a two-operand rewrite a spine follows (see
 * open_operator in the standard operators): the first, unless only the
 * second nests further. The other is rendered before it when it comes
 * first. */
void choose_deep_operand(builder* self, level& at, slot_result& result) {
    node_expression* node = at.node;
    at.deep_second =
        !kestrane::spine::might_nest(self, node->expression_1) && kestrane::spine::might_nest(self, node->expression_2);
    if (at.deep_second) {
        at.before = result.render(self, node->expression_1, at.before_type);
        at.deep = node->expression_2;
    } else {
        at.deep = node->expression_1;
    }
}

/* The operands' texts and types once the deep one is rendered, and which
 * of them is the deep one; the other is rendered now when it follows. */
struct operand_pair {
    std::array<text, 2> texts;
    std::array<int, 2> types{};
    std::size_t hole = 0;
};
operand_pair pair_up(builder* self, level& at, slot_result& result, int inner_type, bool second_wanted = true) {
    operand_pair pair;
    if (at.deep_second) {
        pair.texts[0] = std::move(at.before);
        pair.types = {at.before_type, inner_type};
        pair.hole = 1;
    } else {
        pair.types[0] = inner_type;
        if (second_wanted) pair.texts[1] = result.render(self, at.node->expression_2, pair.types[1]);
    }
    return pair;
}

/* A level that renders nothing more and gives no text, with code -3. */
void refuse(slot_result& result, text& inner) {
    result.fail(mysql::untranslatable);
    inner = text();
}

/* Result-type rules of the rewrites, from the types of the first and the
 * second operand. */
using type_rule = int (*)(int, int);
template <int Type>
int always(int, int) {
    return Type;
}
int first_operand(int type, int) { return type; }

/* ---- fixed rewrites ---------------------------------------------------------- */

struct fixed_rewrite {
    int operands; /* 1: x alone, 2: a and b, both required */
    std::string_view form;
    bool escape; /* the LIKE family: the ESCAPE part follows after a blank */
    bool words;  /* a boolean operand stands for its text, PostgreSQL's words */
    type_rule type;
};

/*
 * Operator, operands, MySQL form, ESCAPE, words, result type. || takes a
 * boolean as its text, true or false, where MySQL's CONCAT would write
 * the number it is. MySQL's LIKE
 * ignores case, so ILIKE becomes the plain LIKE, and the case-sensitive
 * LIKE compares in a binary collation of the characters: the pattern
 * converted to utf8mb4 (a text of any character set, a number) and
 * collated utf8mb4_bin, which the other operand then takes too. A BINARY
 * pattern would compare bytes instead, and its _ would match one byte of
 * a letter that takes two. REGEXP ignores case as LIKE does. A binary
 * operand (a value cast to a text, which is written BINARY) would make the
 * plain LIKE and REGEXP compare bytes, so the case-insensitive ones take
 * both operands as characters first. IS DISTINCT FROM treats two NULLs as
 * equal and one NULL as different, as MySQL's <=> does, which it negates.
 */
#define KESTRANE_MYSQL_FIXED_OPERATORS(X)                                                                         \
    X(square_root, 1, "SQRT($1)", false, false, always<KESTRANE_TYPE_FLOAT8>)                                     \
    X(cubic_root, 1, mysql::cube_root_form, false, false, always<KESTRANE_TYPE_FLOAT8>)                           \
    X(power, 2, "POWER($1, $2)", false, false, kestrane_get_result_type_add)                                      \
    X(abs, 1, "ABS($1)", false, false, first_operand)                                                             \
    X(concatenate, 2, "CONCAT($1, $2)", false, true, always<KESTRANE_TYPE_VARCHAR>)                               \
    X(distinct_from, 2, "NOT ($1 <=> $2)", false, false, always<KESTRANE_TYPE_BOOL>)                              \
    X(like, 2, "$1 LIKE CONVERT($2 USING utf8mb4) COLLATE utf8mb4_bin", true, false, always<KESTRANE_TYPE_BOOL>)  \
    X(not_like, 2, "$1 NOT LIKE CONVERT($2 USING utf8mb4) COLLATE utf8mb4_bin", true, false,                      \
      always<KESTRANE_TYPE_BOOL>)                                                                                 \
    X(ilike, 2, "CONVERT($1 USING utf8mb4) LIKE CONVERT($2 USING utf8mb4)", true, false,                          \
      always<KESTRANE_TYPE_BOOL>)                                                                                 \
    X(not_ilike, 2, "CONVERT($1 USING utf8mb4) NOT LIKE CONVERT($2 USING utf8mb4)", true, false,                  \
      always<KESTRANE_TYPE_BOOL>)                                                                                 \
    X(regex, 2, "BINARY ($1) REGEXP $2", false, false, always<KESTRANE_TYPE_BOOL>)                                \
    X(iregex, 2, "CONVERT($1 USING utf8mb4) REGEXP CONVERT($2 USING utf8mb4)", false, false,                      \
      always<KESTRANE_TYPE_BOOL>)                                                                                 \
    X(not_regex, 2, "NOT (BINARY ($1) REGEXP $2)", false, false, always<KESTRANE_TYPE_BOOL>)                      \
    X(not_iregex, 2, "NOT (CONVERT($1 USING utf8mb4) REGEXP CONVERT($2 USING utf8mb4))", false, false,           \
      always<KESTRANE_TYPE_BOOL>)

#define KESTRANE_MYSQL_FIXED_ROW(op, operands, form, escape, words, type) \
    constexpr fixed_rewrite kFixed_##op{operands, form, escape, words, type};
KESTRANE_MYSQL_FIXED_OPERATORS(KESTRANE_MYSQL_FIXED_ROW)
#undef KESTRANE_MYSQL_FIXED_ROW

/* Operators MySQL has no form for, with their detailed codes; their
 * operands are not looked at. */
#define KESTRANE_MYSQL_FAILING_OPERATORS(X) \
    X(factorial, detailed::factorial)       \
    X(similar_to, detailed::similar_to)     \
    X(not_similar_to, detailed::not_similar_to)

/* Opens a rewrite of one operand (x) or two (a and b, both required). */
bool open_operands(builder* self, level& at, slot_result& result, int operands) {
    node_expression* node = at.node;
    if (!(operands == 1 ? result.ready(node->expression_1) : result.ready(node->expression_1, node->expression_2)))
        return false;
    if (operands == 2) {
        choose_deep_operand(self, at, result);
    } else {
        at.deep = node->expression_1;
    }
    return true;
}

bool open_fixed(builder* self, level& at, slot_result& result) {
    return open_operands(self, at, result, static_cast<const fixed_rewrite*>(at.row)->operands);
}

void close_fixed(builder* self, level& at, slot_result& result, text& inner, int inner_type) {
    const auto& rewrite = *static_cast<const fixed_rewrite*>(at.row);
    operand_pair operands = pair_up(self, at, result, inner_type, rewrite.operands == 2);
    text escape = rewrite.escape ? result.render(self, at.node->escape) : text();
    at.node->sql_type = rewrite.type(operands.types[0], operands.types[1]);
    for (std::size_t at_operand = 0; rewrite.words && at_operand < 2; ++at_operand) {
        if (operands.types[at_operand] != KESTRANE_TYPE_BOOL) continue;
        text& operand = at_operand == operands.hole ? inner : operands.texts[at_operand];
        operand = *mysql::cast(std::move(operand), KESTRANE_TYPE_BOOL, KESTRANE_TYPE_TEXT);
    }
    fill_around(rewrite.form, operands.texts, operands.hole, inner);
    /* The ESCAPE part ends the LIKE: the text binds as the form does. */
    const kestrane::binding bound = inner.bound();
    inner = blank_join(std::move(inner), std::move(escape));
    inner.bind(bound);
}

constexpr kestrane::spine::form kFixedLevel{open_fixed, close_fixed};

/* ---- bitwise operators ----------------------------------------------------------- */

/*
 * MySQL computes the bitwise operators on unsigned 64-bit integers, so a
 * negative operand gives a huge positive result (~0 is 18446744073709551615):
 * the bits are those of PostgreSQL's signed result, which a cast to SIGNED
 * reads back.
 *
 * A shift depends on the width of the shifted value as PostgreSQL types it:
 * the count is taken modulo 32 for a 32-bit (int4) or 16-bit (int2) value
 * and modulo 64 for a 64-bit one, and the bits shifted past the width are
 * lost. MySQL's << shifts 64 bits and gives 0 for any count past 63, so
 * the count is masked as PostgreSQL's is, and a narrower value is shifted
 * to the top of the 64 bits and divided back down, which keeps the sign of
 * its top bit (the division is exact, the low bits being zero). MySQL's >>
 * shifts in zeros, where PostgreSQL copies the sign bit in: the right shift
 * is a division by the power of two, rounded down, in decimals fine enough
 * (twenty places and more) that no fraction of a 64-bit division rounds
 * away.
 */
struct bitwise_rewrite {
    int operands; /* 1: x alone, 2: a and b, both required */
    /* By the first operand's width: 64 bits (or not known), 32, 16; an
     * empty form is the one of the next wider width. */
    std::array<std::string_view, 3> forms;
    type_rule type;

    std::string_view form(std::size_t width) const {
        while (forms[width].empty()) --width;
        return forms[width];
    }
};

/* Operator, operands, forms for a 64-, 32- and 16-bit first operand, result type. */
#define KESTRANE_MYSQL_BITWISE_OPERATORS(X)                                                          \
    X(shift_left, 2, "CAST($1 << ($2 & 63) AS SIGNED)",                                              \
      "CAST($1 << (($2 & 31) + 32) AS SIGNED) DIV 4294967296",                                       \
      "CAST($1 << (($2 & 31) + 48) AS SIGNED) DIV 281474976710656", kestrane_get_result_type_modulo) \
    X(shift_right, 2, "FLOOR(CAST($1 AS DECIMAL(65, 20)) / (1 << ($2 & 63)))",                       \
      "FLOOR(CAST($1 AS DECIMAL(65, 20)) / (1 << ($2 & 31)))", "", kestrane_get_result_type_modulo)  \
    X(bitwise_and, 2, "CAST($1 & $2 AS SIGNED)", "", "", kestrane_get_result_type_int2)              \
    X(bitwise_or, 2, "CAST($1 | $2 AS SIGNED)", "", "", kestrane_get_result_type_int2)               \
    X(bitwise_xor, 2, "CAST($1 ^ $2 AS SIGNED)", "", "", kestrane_get_result_type_int2)              \
    X(bitwise_not, 1, "CAST(~$1 AS SIGNED)", "", "", always<KESTRANE_TYPE_INT8>)

#define KESTRANE_MYSQL_BITWISE_ROW(op, operands, form_64, form_32, form_16, type) \
    constexpr bitwise_rewrite kBitwise_##op{operands, {form_64, form_32, form_16}, type};
KESTRANE_MYSQL_BITWISE_OPERATORS(KESTRANE_MYSQL_BITWISE_ROW)
#undef KESTRANE_MYSQL_BITWISE_ROW

/* Whether `node` is an integer literal that PostgreSQL types as a 32-bit
 * integer: a value from -2147483648 to 2147483647 written in digits, with
 * any number of minus signs and parentheses around it. */
bool is_int4_literal(const node_expression* node) {
    bool negative = false;
    for (;;) {
        if (kestrane::spine::is_parentheses(node)) {
            node = node->expression_1;
        } else if (kestrane::spine::is_operation(node) && std::string_view(node->operator_) == "operator_uminus") {
            negative = !negative;
            node = node->expression_1;
        } else {
            break;
        }
    }
    if (node == nullptr || node->const_generic == nullptr) return false;
    const node_const_generic* constant = node->const_generic;
    if (constant->type != KESTRANE_TYPE_UNKNOWN || constant->const_integer == nullptr ||
        constant->const_integer->integer == nullptr)
        return false;
    std::string_view digits = constant->const_integer->integer;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10) return false;
    std::uint64_t value = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return value <= (negative ? 2147483648u : 2147483647u);
}

/* Which form of a bitwise rewrite the first operand's width chooses. The
 * width is known for a value of an int2 or int4 type and for an integer
 * literal; anything else (a column, most expressions) is taken for 64
 * bits, which gives PostgreSQL's result for every 32-bit value as well
 * unless a left shift carries it past 32 bits or a count is past 31. */
std::size_t width_form(const node_expression* operand, int type) {
    if (type == KESTRANE_TYPE_INT2) return 2;
    if (type == KESTRANE_TYPE_INT4 || type == KESTRANE_TYPE_SERIAL4 || is_int4_literal(operand)) return 1;
    return 0;
}

bool open_bitwise(builder* self, level& at, slot_result& result) {
    return open_operands(self, at, result, static_cast<const bitwise_rewrite*>(at.row)->operands);
}

void close_bitwise(builder* self, level& at, slot_result& result, text& inner, int inner_type) {
    const auto& rewrite = *static_cast<const bitwise_rewrite*>(at.row);
    operand_pair operands = pair_up(self, at, result, inner_type, rewrite.operands == 2);
    at.node->sql_type = rewrite.type(operands.types[0], operands.types[1]);
    fill_around(rewrite.form(width_form(at.node->expression_1, operands.types[0])), operands.texts, operands.hole,
                inner);
}

constexpr kestrane::spine::form kBitwiseLevel{open_bitwise, close_bitwise};

/* ---- IS and IS NOT --------------------------------------------------------------- */

/* MySQL's IS TRUE and IS FALSE test as PostgreSQL's do, NULL being
 * neither (NULL IS NOT FALSE is true), and a number is true when it is not
 * 0; UNKNOW is NULL. The forms are chosen by the boolean's value (1 TRUE,
 * 2 FALSE, 3 UNKNOW). MySQL reads IS TRUE at the level of the comparisons,
 * which the form's parentheses follow. */
using truth_forms = std::array<std::string_view, 3>;
constexpr truth_forms kIs{"$1 IS TRUE", "$1 IS FALSE", "$1 IS NULL"};
constexpr truth_forms kIsNot{"$1 IS NOT TRUE", "$1 IS NOT FALSE", "$1 IS NOT NULL"};

bool open_truth(builder*, level& at, slot_result& result) {
    if (!result.ready(at.node->expression_1, at.node->const_boolean)) return false;
    at.deep = at.node->expression_1;
    return true;
}

/* A boolean outside the three values gives no text. */
void close_truth(builder*, level& at, slot_result&, text& inner, int) {
    const auto& forms = *static_cast<const truth_forms*>(at.row);
    at.node->sql_type = KESTRANE_TYPE_BOOL;
    const int value = at.node->const_boolean->value;
    if (value < 1 || value > static_cast<int>(forms.size())) {
        inner = text();
        return;
    }
    std::array<text, 1> operand;
    fill_around(forms[static_cast<std::size_t>(value - 1)], operand, 0, inner);
}

constexpr kestrane::spine::form kTruthLevel{open_truth, close_truth};

/* ---- arithmetic ------------------------------------------------------------------ */

/* The standard form of an operator, from the operator list: what MySQL
 * writes as PostgreSQL does. */
struct standard_infix {
    const char* piece;
    int (*rule)(int, int);
    kestrane::role as; /* how the piece binds */
};
struct standard_prefix {
    const char* piece;
    int (*rule)(int);
    kestrane::role as;
};
#define KESTRANE_MYSQL_STANDARD_infix(op, piece, rule, as) \
    constexpr standard_infix kStandard_##op{piece, kestrane_get_result_type_##rule, kestrane::role::as};
#define KESTRANE_MYSQL_STANDARD_prefix(op, piece, rule, as) \
    constexpr standard_prefix kStandard_##op{piece, kestrane_get_result_type_##rule, kestrane::role::as};
#define KESTRANE_MYSQL_STANDARD_postfix(op, piece, rule, as)
#define KESTRANE_MYSQL_STANDARD_call(op, piece, rule, as)
#define KESTRANE_MYSQL_STANDARD_range(op, piece, rule, as)
#define KESTRANE_MYSQL_STANDARD_truth(op, piece, rule, as)
#define KESTRANE_MYSQL_STANDARD_pattern(op, piece, rule, as)
#define KESTRANE_MYSQL_STANDARD_overlaps(op, piece, rule, as)
#define KESTRANE_OPERATOR(op, form, piece, rule, as) KESTRANE_MYSQL_STANDARD_##form(op, piece, rule, as)
#include "kestrane_structure_operators.h"

bool date_and_integer(int first, int second) {
    return first == KESTRANE_TYPE_DATE && kestrane_is_integer(second);
}
bool integer_and_date(int first, int second) { return date_and_integer(second, first); }
bool datetime_and_time(int first, int second) {
    return kestrane_is_datetime_not_interval(first) && second == KESTRANE_TYPE_TIME;
}
bool time_and_datetime(int first, int second) { return datetime_and_time(second, first); }
bool both_dates(int first, int second) { return first == KESTRANE_TYPE_DATE && second == KESTRANE_TYPE_DATE; }
bool both_times(int first, int second) { return first == KESTRANE_TYPE_TIME && second == KESTRANE_TYPE_TIME; }
bool interval_with_interval_or_time(int first, int second) {
    return (first == KESTRANE_TYPE_INTERVAL && (second == KESTRANE_TYPE_INTERVAL || second == KESTRANE_TYPE_TIME)) ||
           (first == KESTRANE_TYPE_TIME && second == KESTRANE_TYPE_INTERVAL);
}
bool intervals_times_or_timestamps(int first, int second) {
    return interval_with_interval_or_time(first, second) ||
           (first == KESTRANE_TYPE_TIMESTAMP && second == KESTRANE_TYPE_TIMESTAMP);
}
bool either_interval(int first, int second) {
    return first == KESTRANE_TYPE_INTERVAL || second == KESTRANE_TYPE_INTERVAL;
}
bool both_integers(int first, int second) { return kestrane_is_integer(first) && kestrane_is_integer(second); }

/* Whether `digits` (a literal's digits) is a value PostgreSQL types as an
 * integer: one up to the largest 64-bit integer; a longer one is numeric. */
bool fits_int8(std::string_view digits) {
    constexpr std::string_view largest = "9223372036854775807";
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

/* The operators that PostgreSQL computes as an integer when both their
 * operands are integers, and those whose first operand alone decides (the
 * signs, the bitwise not, and the shifts, whose count is any integer). */
constexpr std::array<std::string_view, 7> kIntegerOfBoth{
    "operator_addition", "operator_substraction", "operator_multiplicity", "operator_modulo",
    "operator_bitwise_and", "operator_bitwise_or", "operator_bitwise_xor"};
constexpr std::array<std::string_view, 5> kIntegerOfFirst{"operator_uminus", "operator_abs", "operator_bitwise_not",
                                                          "operator_shift_left", "operator_shift_right"};

/* The functions whose value PostgreSQL types as an integer whatever their
 * arguments: counts, lengths and positions. */
constexpr std::array<std::string_view, 9> kIntegerFunctions{
    "count", "length", "char_length", "character_length", "octet_length", "bit_length", "position", "strpos",
    "ascii"};

bool is_integer_function(const node_function_call* call) {
    if (call->function_name == nullptr || call->function_name->name == nullptr) return false;
    const std::string_view name = call->function_name->name;
    return std::ranges::any_of(kIntegerFunctions,
                               [&](std::string_view function) { return kestrane::equals_ignore_case(name, function); });
}

/*
 * Whether PostgreSQL computes `top` as an integer: an integer literal, a
 * typed literal or a cast of an integer type, a count, length or position,
 * or an integer operator of such values, in any parentheses. The types the
 * rendering writes say less: they call a power, the fields of a date and
 * many functions integers, which PostgreSQL computes in floating point or
 * as numeric. A
 * division is an integer when its own rendering found both its operands
 * integers, which it says by the integer type it wrote; so no operand is
 * looked at by more than one division, and the walk (a loop, as a chain of
 * operators may be long) costs the size of the expression.
 */
bool known_integer(const node_expression* top) {
    kestrane::checked_vector<const node_expression*> pending{top};
    while (!pending.empty()) {
        const node_expression* node = pending.back();
        pending.pop_back();
        while (kestrane::spine::is_parentheses(node)) node = node->expression_1;
        if (node == nullptr) return false;
        if (kestrane::spine::is_operation(node)) {
            const std::string_view name = node->operator_;
            if (name == "operator_divide") {
                if (!kestrane_is_integer(node->sql_type)) return false;
            } else if (std::ranges::find(kIntegerOfBoth, name) != kIntegerOfBoth.end()) {
                pending.push_back(node->expression_1);
                pending.push_back(node->expression_2);
            } else if (std::ranges::find(kIntegerOfFirst, name) != kIntegerOfFirst.end()) {
                pending.push_back(node->expression_1);
            } else {
                return false;
            }
            continue;
        }
        if (node->function_call != nullptr) {
            if (!is_integer_function(node->function_call)) return false;
            continue;
        }
        if (node->column_reference != nullptr || node->case_expression != nullptr) return false;
        if (node->cast_expression != nullptr) {
            if (!kestrane_is_integer(node->cast_expression->type)) return false;
            continue;
        }
        const node_const_generic* constant = node->const_generic;
        if (constant == nullptr) return false;
        if (constant->type != KESTRANE_TYPE_UNKNOWN) {
            if (!kestrane_is_integer(constant->type)) return false;
            continue;
        }
        if (constant->const_integer == nullptr || constant->const_integer->integer == nullptr ||
            !fits_int8(constant->const_integer->integer))
            return false;
    }
    return true;
}

/* One case of date arithmetic: when it applies to the operands' types,
 * either the form with its type (the operand `to_timestamp` names, 1 or 2,
 * converted to a TIMESTAMP first) or, without form, a failure. */
struct arithmetic_case {
    bool (*applies)(int first, int second);
    std::string_view form;
    int type;
    int to_timestamp;
    int detail;
    bool known_integers = false; /* applies only where both operands are known integers */
};
constexpr arithmetic_case fails(bool (*applies)(int, int), int detail) { return {applies, {}, 0, 0, detail}; }

/* The first case that applies decides. Days are added to a date as an
 * interval, the date first; a time is added to a date and time with
 * ADDTIME; two dates subtract to the days between them. */
constexpr std::array kAdditionCases{
    arithmetic_case{date_and_integer, "$1 + INTERVAL $2 DAY", KESTRANE_TYPE_DATE, 0, 0},
    arithmetic_case{integer_and_date, "$2 + INTERVAL $1 DAY", KESTRANE_TYPE_DATE, 0, 0},
    arithmetic_case{datetime_and_time, "ADDTIME($1, $2)", KESTRANE_TYPE_TIMESTAMP, 1, 0},
    arithmetic_case{time_and_datetime, "ADDTIME($2, $1)", KESTRANE_TYPE_TIMESTAMP, 2, 0},
    fails(interval_with_interval_or_time, detailed::interval_addition),
};
constexpr std::array kSubtractionCases{
    arithmetic_case{both_dates, "TO_DAYS($1) - TO_DAYS($2)", KESTRANE_TYPE_INT8, 0, 0},
    fails(both_times, detailed::interval_subtraction),
    arithmetic_case{date_and_integer, "$1 - INTERVAL $2 DAY", KESTRANE_TYPE_DATE, 0, 0},
    arithmetic_case{integer_and_date, "$2 - INTERVAL $1 DAY", KESTRANE_TYPE_DATE, 0, 0},
    fails(intervals_times_or_timestamps, detailed::interval_subtraction),
};
constexpr std::array kMultiplicationCases{fails(either_interval, detailed::interval_multiplication)};
/* Two integers divide as integers, the quotient truncated toward zero,
 * which MySQL's DIV does (its / keeps the fraction). */
constexpr std::array kDivisionCases{
    fails(either_interval, detailed::interval_division),
    arithmetic_case{both_integers, "$1 DIV $2", KESTRANE_TYPE_INT8, 0, 0, true},
};

/* An arithmetic operator: the cases that apply to it, its standard form
 * for when none does, and how it adds an interval to a date (nothing:
 * every interval operand fails a case). */
struct arithmetic_row {
    std::span<const arithmetic_case> cases;
    const standard_infix* standard;
    std::string_view interval_joint = {}; /* between the terms of an interval after it */
};

/* Whether an operand is an interval literal: MySQL has no interval
 * values, so such an operand is read from its literal, never rendered. */
bool is_interval(const node_expression* operand) {
    return mysql::read_interval(operand).kind != mysql::interval_reading::none;
}

/* An interval operand is not rendered: the other operand is the deep one
 * (none when both are intervals). */
bool open_arithmetic(builder* self, level& at, slot_result& result) {
    node_expression* node = at.node;
    if (!result.ready(node->expression_1, node->expression_2)) return false;
    const bool first = is_interval(node->expression_1);
    const bool second = is_interval(node->expression_2);
    if (first || second) {
        at.deep_second = first;
        at.deep = first ? (second ? nullptr : node->expression_2) : node->expression_1;
        return true;
    }
    choose_deep_operand(self, at, result);
    return true;
}

/*
 * A date plus or minus an interval literal: the date, then the interval's
 * terms, which MySQL adds one after the other as PostgreSQL adds the
 * interval's months, days and time (a single term, or one without months,
 * may come first in a sum, as typed). Whatever MySQL cannot add an interval
 * to fails as the cases say; an interval minus anything has no MySQL form.
 */
void close_interval_arithmetic(level& at, slot_result& result, text& inner, int inner_type, const arithmetic_row& row,
                               const mysql::interval_reading& first, const mysql::interval_reading& second) {
    const bool first_is = first.kind != mysql::interval_reading::none;
    const bool second_is = second.kind != mysql::interval_reading::none;
    const std::array<int, 2> types{first_is ? KESTRANE_TYPE_INTERVAL : inner_type,
                                   second_is ? KESTRANE_TYPE_INTERVAL : inner_type};
    for (const arithmetic_case& rewrite : row.cases) {
        if (!rewrite.form.empty() || !rewrite.applies(types[0], types[1])) continue;
        mysql::mark_failed(result, rewrite.detail);
        inner = text();
        return;
    }
    const mysql::interval_reading& interval = second_is ? second : first;
    if (interval.kind != mysql::interval_reading::readable) {
        mysql::refuse_interval(result, interval);
        inner = text();
        return;
    }
    const bool interval_first = !second_is;
    if (row.interval_joint.empty() || (interval_first && row.standard != &kStandard_addition)) {
        mysql::mark_failed(result, detailed::interval_outside_arithmetic);
        inner = text();
        return;
    }
    at.node->sql_type = row.standard->rule(types[0], types[1]);
    text form = mysql::interval_terms(interval.value, row.interval_joint);
    if (interval_first && mysql::interval_leads(interval.value))
        form.append(row.standard->piece).append("$2");
    else
        form.prepend(row.standard->piece).prepend(interval_first ? "$2" : "$1");
    std::array<text, 2> operands;
    fill_around(form.view(), operands, interval_first ? 1 : 0, inner);
}

/*
 * Where no case applies, the operator keeps its standard form, written
 * here from the operands already rendered, with the standard piece and
 * type rule: handing the node to the standard slot would render both
 * operands a second time, and in a chain such as a + b + c + ... each
 * level would double the work of the levels below it.
 */
void close_arithmetic(builder* self, level& at, slot_result& result, text& inner, int inner_type) {
    const auto& row = *static_cast<const arithmetic_row*>(at.row);
    const mysql::interval_reading first = mysql::read_interval(at.node->expression_1);
    const mysql::interval_reading second = mysql::read_interval(at.node->expression_2);
    if (first.kind != mysql::interval_reading::none || second.kind != mysql::interval_reading::none)
        return close_interval_arithmetic(at, result, inner, inner_type, row, first, second);
    operand_pair operands = pair_up(self, at, result, inner_type);
    const auto& types = operands.types;
    for (const arithmetic_case& rewrite : row.cases) {
        if (!rewrite.applies(types[0], types[1])) continue;
        if (rewrite.known_integers && !(known_integer(at.node->expression_1) && known_integer(at.node->expression_2)))
            continue;
        if (rewrite.form.empty()) {
            mysql::mark_failed(result, rewrite.detail);
            inner = text();
            return;
        }
        if (rewrite.to_timestamp != 0) {
            const std::size_t index = static_cast<std::size_t>(rewrite.to_timestamp - 1);
            text& converted_text = index == operands.hole ? inner : operands.texts[index];
            std::optional<text> converted =
                mysql::cast(std::move(converted_text), types[index], KESTRANE_TYPE_TIMESTAMP);
            if (!converted) return refuse(result, inner);
            converted_text = std::move(*converted);
        }
        at.node->sql_type = rewrite.type;
        fill_around(rewrite.form, operands.texts, operands.hole, inner);
        return;
    }
    at.node->sql_type = row.standard->rule(types[0], types[1]);
    /* Each operand in parentheses where MySQL would read it otherwise. */
    const kestrane::grammar& target = kestrane::mysql_grammar;
    const kestrane::role as = row.standard->as;
    text& first_text = operands.hole == 0 ? inner : operands.texts[0];
    text& second_text = operands.hole == 1 ? inner : operands.texts[1];
    const kestrane::binding first_bound = kestrane::placed(first_text, kestrane::place_before(target, as));
    const kestrane::binding second_bound = kestrane::placed(second_text, kestrane::place_after(target, as));
    if (operands.hole == 0)
        inner.append(row.standard->piece).append(operands.texts[1].view());
    else
        inner.prepend(row.standard->piece).prepend(operands.texts[0].view());
    inner.bind(kestrane::applied(target, as, kestrane::operator_shape::infix, first_bound, second_bound));
}

constexpr kestrane::spine::form kArithmeticLevel{open_arithmetic, close_arithmetic};

constexpr arithmetic_row kAddition{kAdditionCases, &kStandard_addition, " + INTERVAL "};
constexpr arithmetic_row kSubtraction{kSubtractionCases, &kStandard_substraction, " - INTERVAL "};
constexpr arithmetic_row kMultiplication{kMultiplicationCases, &kStandard_multiplicity};
constexpr arithmetic_row kDivision{kDivisionCases, &kStandard_divide};

/*
 * The unary minus keeps the standard form, written from the operand
 * already rendered (see close_arithmetic). An interval has no MySQL value
 * to negate: a negated interval literal is read where date arithmetic
 * takes it, and anywhere else it is refused with its operand.
 */
bool open_uminus(builder*, level& at, slot_result& result) {
    if (!result.ready(at.node->expression_1)) return false;
    at.deep = at.node->expression_1;
    return true;
}

void close_uminus(builder*, level& at, slot_result& result, text& inner, int inner_type) {
    if (inner_type == KESTRANE_TYPE_INTERVAL) return refuse(result, inner);
    /* An operand that failed without text leaves nothing to negate. */
    if (!inner.present() && result.codes() != at.codes_at_open) return;
    const kestrane::grammar& target = kestrane::mysql_grammar;
    at.node->sql_type = kStandard_uminus.rule(inner_type);
    const kestrane::binding operand = kestrane::placed(inner, kestrane::place_after(target, kStandard_uminus.as));
    inner.prepend(kStandard_uminus.piece);
    inner.bind(kestrane::applied(target, kStandard_uminus.as, kestrane::operator_shape::prefix, {}, operand));
}

constexpr kestrane::spine::form kUminusLevel{open_uminus, close_uminus};

build_result* render_level(builder* self, node_expression* node, const kestrane::spine::form& shape, const void* row) {
    level top;
    top.node = node;
    top.shape = &shape;
    top.row = row;
    return kestrane::spine::render(self, std::move(top));
}

/* ---- OVERLAPS --------------------------------------------------------------------- */

/*
 * MySQL has no OVERLAPS; $1 and $2 are the ends of the first period, $3 and
 * $4 those of the second. PostgreSQL takes the earlier end of each pair for
 * its start, and the period from its start up to (not including) its end,
 * or the one instant when both are equal; so periods that only touch do
 * not overlap, and two that start together do. When all four ends are
 * known, the periods overlap when each starts before the other ends, or
 * both start together. When an end is NULL, the pair's other end is its
 * start, its end is unknown, and the result is true only when a known start
 * lies inside the other, known, period (a pair of two NULLs has no start:
 * NULL); otherwise it is NULL, never false.
 */
constexpr std::string_view kOverlapsForm =
    "(CASE WHEN GREATEST($1, $2, $3, $4) IS NOT NULL"
    " THEN (LEAST($1, $2) < GREATEST($3, $4) AND LEAST($3, $4) < GREATEST($1, $2)) OR LEAST($1, $2) = LEAST($3, $4)"
    " WHEN (COALESCE($1, $2) > LEAST($3, $4) AND COALESCE($1, $2) < GREATEST($3, $4))"
    " OR (COALESCE($3, $4) > LEAST($1, $2) AND COALESCE($3, $4) < GREATEST($1, $2)) THEN 1 END)";

build_result* render_overlaps(builder* self, node_expression* node) {
    slot_result result;
    node_overlaps_expression* first = node->overlaps_expression_1;
    node_overlaps_expression* second = node->overlaps_expression_2;
    if (!result.ready(first, second) ||
        !result.ready(first->expression_1, first->expression_2, second->expression_1, second->expression_2))
        return result.release();
    std::array<text, 4> ends;
    std::array<mysql::interval_reading, 2> lengths;
    const std::array<node_expression*, 4> nodes{first->expression_1, first->expression_2, second->expression_1,
                                                second->expression_2};
    for (std::size_t at = 0; at < nodes.size(); ++at) {
        if (at % 2 == 1) {
            lengths[at / 2] = mysql::read_interval(nodes[at]);
            if (lengths[at / 2].kind != mysql::interval_reading::none) continue;
        }
        ends[at] = result.render(self, nodes[at]);
    }
    for (const mysql::interval_reading& length : lengths)
        if (length.kind == mysql::interval_reading::unreadable) {
            mysql::refuse_interval(result, length);
            return result.release();
        }
    for (std::size_t start : {0u, 2u}) {
        const mysql::interval_reading& length = lengths[start / 2];
        if (length.kind == mysql::interval_reading::none) continue;
        /* The end of a period given by its start and an interval: the
         * start plus the interval (which may end before the start). */
        text form = mysql::interval_terms(length.value, " + INTERVAL ");
        form.prepend("($1 + ").append(")");
        if (!mysql::may_repeat(ends[start].view().size())) return result.release();
        std::array<text, 1> start_text;
        start_text[0].append(ends[start].view());
        ends[start + 1] = fill(form.view(), start_text);
    }
    node->sql_type = KESTRANE_TYPE_BOOL;
    return result.finish(fill(kOverlapsForm, ends));
}

}  // namespace

extern "C" {

#define KESTRANE_MYSQL_FIXED_SLOT(op, operands, form, escape, words, type)                               \
    build_result* kestrane_operator_##op##_mysql_builder(builder* self, node_expression* node, void*) { \
        return render_level(self, node, kFixedLevel, &kFixed_##op);                                    \
    }
KESTRANE_MYSQL_FIXED_OPERATORS(KESTRANE_MYSQL_FIXED_SLOT)
#undef KESTRANE_MYSQL_FIXED_SLOT

#define KESTRANE_MYSQL_BITWISE_SLOT(op, operands, form_64, form_32, form_16, type)                    \
    build_result* kestrane_operator_##op##_mysql_builder(builder* self, node_expression* node, void*) { \
        return render_level(self, node, kBitwiseLevel, &kBitwise_##op);                                \
    }
KESTRANE_MYSQL_BITWISE_OPERATORS(KESTRANE_MYSQL_BITWISE_SLOT)
#undef KESTRANE_MYSQL_BITWISE_SLOT

#define KESTRANE_MYSQL_FAILING_SLOT(op, detail)                                                     \
    build_result* kestrane_operator_##op##_mysql_builder(builder*, node_expression*, void*) {      \
        slot_result result;                                                                        \
        return mysql::fail(result, detail);                                                        \
    }
KESTRANE_MYSQL_FAILING_OPERATORS(KESTRANE_MYSQL_FAILING_SLOT)
#undef KESTRANE_MYSQL_FAILING_SLOT

build_result* kestrane_operator_is_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kTruthLevel, &kIs);
}

build_result* kestrane_operator_is_not_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kTruthLevel, &kIsNot);
}

build_result* kestrane_operator_addition_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kArithmeticLevel, &kAddition);
}

build_result* kestrane_operator_substraction_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kArithmeticLevel, &kSubtraction);
}

build_result* kestrane_operator_multiplicity_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kArithmeticLevel, &kMultiplication);
}

build_result* kestrane_operator_divide_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kArithmeticLevel, &kDivision);
}

build_result* kestrane_operator_uminus_mysql_builder(builder* self, node_expression* node, void*) {
    return render_level(self, node, kUminusLevel, nullptr);
}

build_result* kestrane_operator_overlaps_mysql_builder(builder* self, node_expression* node, void*) {
    return render_overlaps(self, node);
}

}  // extern "C"

namespace kestrane::spine {

const form* mysql_operator(kestrane_build_operator_multiplicity_function slot, const void** row) {
    struct entry {
        kestrane_build_operator_multiplicity_function slot;
        const form* shape;
        const void* row;
    };
    static constexpr entry kLevels[] = {
#define KESTRANE_MYSQL_FIXED_ENTRY(op, operands, form, escape, words, type) \
    {kestrane_operator_##op##_mysql_builder, &kFixedLevel, &kFixed_##op},
        KESTRANE_MYSQL_FIXED_OPERATORS(KESTRANE_MYSQL_FIXED_ENTRY)
#undef KESTRANE_MYSQL_FIXED_ENTRY
#define KESTRANE_MYSQL_BITWISE_ENTRY(op, operands, form_64, form_32, form_16, type) \
    {kestrane_operator_##op##_mysql_builder, &kBitwiseLevel, &kBitwise_##op},
        KESTRANE_MYSQL_BITWISE_OPERATORS(KESTRANE_MYSQL_BITWISE_ENTRY)
#undef KESTRANE_MYSQL_BITWISE_ENTRY
        {kestrane_operator_is_mysql_builder, &kTruthLevel, &kIs},
        {kestrane_operator_is_not_mysql_builder, &kTruthLevel, &kIsNot},
        {kestrane_operator_addition_mysql_builder, &kArithmeticLevel, &kAddition},
        {kestrane_operator_substraction_mysql_builder, &kArithmeticLevel, &kSubtraction},
        {kestrane_operator_multiplicity_mysql_builder, &kArithmeticLevel, &kMultiplication},
        {kestrane_operator_divide_mysql_builder, &kArithmeticLevel, &kDivision},
        {kestrane_operator_uminus_mysql_builder, &kUminusLevel, nullptr},
    };
    for (const entry& candidate : kLevels)
        if (candidate.slot == slot) {
            *row = candidate.row;
            return candidate.shape;
        }
    return nullptr;
}

}  // namespace kestrane::spine
