/*
 * The MySQL output of the 37 operators that MySQL writes differently from
 * PostgreSQL, or cannot write at all, or whose operands it would read
 * otherwise (the comparisons, which read a string literal beside a
 * boolean as a number).
 *
 * Most are fixed rewrites: a form in which $1, $2, ... stand for the
 * operands' MySQL texts, and a rule for the result's type. Date arithmetic
 * chooses its form by the operands' types; what needs no rewriting keeps
 * the standard operator's form.
 */
#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrane_mysql_internal.h"
#include "kestrane_render_binding.h"
#include "kestrane_render_spine.h"
#include "kestrane_string_literals.h"
#include "kestrane_text.h"
#include "kestrane_tree_shape.h"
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
 * does. The longest operand that the form names once is grown in place
 * (fill_around), so a nesting of such forms, function in function, costs
 * the length of its text, not the square of it. Otherwise the room for the
 * whole is made first, and the text copied once; a form that repeats an
 * operand (and so doubles its text, level after level) is counted against
 * the repeat budget, and stops the rendering past it, before anything of
 * it is copied.
 */
text fill(std::string_view form, std::span<text> operands) {
    std::size_t longest = operands.size();
    for (std::size_t k = 0; k < operands.size() && k < 9; ++k) {
        const char mark[] = {'$', static_cast<char>('1' + k), '\0'};
        const std::size_t at = form.find(mark);
        if (at == std::string_view::npos || form.find(mark, at + 2) != std::string_view::npos) continue;
        if (longest == operands.size() || operands[k].view().size() > operands[longest].view().size()) longest = k;
    }
    if (longest != operands.size() && operands[longest].present()) {
        text inner = std::move(operands[longest]);
        fill_around(form, operands, longest, inner);
        return inner;
    }
    if (!may_repeat(repeated_size(form, operands))) return text();
    const form_reading& reading = read_form_once(mysql_grammar, form);
    const auto [start, end] = end_operands(reading, operands);
    text filled;
    filled.reserve(filled_size(form, reading, 0, operands));
    append_filled(filled, form, reading, 0, operands);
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

/*
 * PostgreSQL reads a string literal compared with a boolean as a boolean,
 * by its words ('t', 'yes', 'off' ...), and rejects any other text there.
 * MySQL would read a number from it, which makes 'true' and 'yes' 0: the
 * literal is written as the 1 or 0 it spells. A literal that spells no
 * boolean makes the operator untranslatable, without text (false).
 */
bool read_boolean_literals(const level& at, slot_result& result, operand_pair& operands, text& inner) {
    const std::array<const node_expression*, 2> nodes{at.node->expression_1, at.node->expression_2};
    for (std::size_t side = 0; side < nodes.size(); ++side) {
        if (operands.types[1 - side] != KESTRANE_TYPE_BOOL) continue;
        const node_const_string* literal = mysql::string_literal(nodes[side]);
        if (literal == nullptr || literal->string == nullptr) continue;
        std::optional<text> value = mysql::boolean_value(result, literal->string);
        if (!value) {
            inner = text();
            return false;
        }
        (side == operands.hole ? inner : operands.texts[side]) = std::move(*value);
        operands.types[side] = KESTRANE_TYPE_BOOL;
    }
    return true;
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

/* What a rewrite does with the ESCAPE part of the LIKE family. */
enum class like_escape : std::uint8_t {
    none,     /* the operator has none */
    as_typed, /* it follows the form after a blank (see like_escape_part) */
    lowered,  /* likewise, for a form that lowers the pattern's letters */
};

/* What a rewrite makes of a boolean among its operands. */
enum class booleans : std::uint8_t {
    as_is,
    as_words,      /* a boolean operand stands for its text, PostgreSQL's words */
    literals_read, /* a string literal beside a boolean operand is the boolean it spells */
};

struct fixed_rewrite {
    int operands; /* 1: x alone, 2: a and b, both required */
    std::string_view form;
    like_escape escape;
    booleans reading;
    type_rule type;
};

/*
 * Operator, operands, MySQL form, ESCAPE, booleans, result type. || takes
 * a boolean as its text, true or false, where MySQL's CONCAT would write
 * the number it is; IS DISTINCT FROM compares a boolean with the boolean
 * a string literal spells, as the comparisons do. The operators of the
 * LIKE family and the regular expressions compare characters, never bytes
 * (a BINARY operand would let _ or . match half a letter), so their
 * operands are taken as characters, utf8mb4, and compared in a binary
 * collation, where no two letters are equal: MySQL's own collation would
 * ignore letter case and accents alike. The case-sensitive LIKE collates
 * its pattern as every text of this builder (KESTRANE_MYSQL_TEXT_COLLATION),
 * which the other operand then takes too, or already has. PostgreSQL's
 * ILIKE compares the lower-case forms of both operands as its locale
 * lowers them, which is what LOWER writes in the newest collations
 * (KESTRANE_MYSQL_LOWERING_COLLATION); the lowered texts are then compared
 * in the binary collation. PostgreSQL's ~* lets a
 * letter of the pattern match its upper- and lower-case forms, as the
 * regular expression's own option (?i) does. IS DISTINCT FROM treats two
 * NULLs as equal and one NULL as different, as MySQL's <=> does, which it
 * negates.
 */
#define KESTRANE_MYSQL_LOWERED(operand) \
    "LOWER(CONVERT(" operand " USING utf8mb4) " KESTRANE_MYSQL_LOWERING_COLLATION ") COLLATE utf8mb4_bin"
#define KESTRANE_MYSQL_FIXED_OPERATORS(X)                                                                          \
    X(square_root, 1, "SQRT($1)", like_escape::none, booleans::as_is, always<KESTRANE_TYPE_FLOAT8>)                \
    X(cubic_root, 1, mysql::cube_root_form, like_escape::none, booleans::as_is, always<KESTRANE_TYPE_FLOAT8>)      \
    X(power, 2, "POWER($1, $2)", like_escape::none, booleans::as_is, kestrane_get_result_type_add)                 \
    X(abs, 1, "ABS($1)", like_escape::none, booleans::as_is, first_operand)                                        \
    X(concatenate, 2, "CONCAT($1, $2)", like_escape::none, booleans::as_words, always<KESTRANE_TYPE_VARCHAR>)      \
    X(distinct_from, 2, "NOT ($1 <=> $2)", like_escape::none, booleans::literals_read, always<KESTRANE_TYPE_BOOL>) \
    X(like, 2, "$1 LIKE CONVERT($2 USING utf8mb4) " KESTRANE_MYSQL_TEXT_COLLATION, like_escape::as_typed,          \
      booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                                                 \
    X(not_like, 2, "$1 NOT LIKE CONVERT($2 USING utf8mb4) " KESTRANE_MYSQL_TEXT_COLLATION, like_escape::as_typed,  \
      booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                                                 \
    X(ilike, 2, KESTRANE_MYSQL_LOWERED("$1") " LIKE " KESTRANE_MYSQL_LOWERED("$2"), like_escape::lowered,          \
      booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                                                 \
    X(not_ilike, 2, KESTRANE_MYSQL_LOWERED("$1") " NOT LIKE " KESTRANE_MYSQL_LOWERED("$2"), like_escape::lowered,  \
      booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                                                 \
    X(regex, 2, "CONVERT($1 USING utf8mb4) COLLATE utf8mb4_bin REGEXP CONVERT($2 USING utf8mb4)",                  \
      like_escape::none, booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                              \
    X(iregex, 2, "CONVERT($1 USING utf8mb4) COLLATE utf8mb4_bin REGEXP CONCAT('(?i)', CONVERT($2 USING utf8mb4))", \
      like_escape::none, booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                              \
    X(not_regex, 2, "NOT (CONVERT($1 USING utf8mb4) COLLATE utf8mb4_bin REGEXP CONVERT($2 USING utf8mb4))",        \
      like_escape::none, booleans::as_is, always<KESTRANE_TYPE_BOOL>)                                              \
    X(not_iregex, 2,                                                                                               \
      "NOT (CONVERT($1 USING utf8mb4) COLLATE utf8mb4_bin REGEXP CONCAT('(?i)', CONVERT($2 USING utf8mb4)))",      \
      like_escape::none, booleans::as_is, always<KESTRANE_TYPE_BOOL>)

#define KESTRANE_MYSQL_FIXED_ROW(op, operands, form, escape, reading, type) \
    constexpr fixed_rewrite kFixed_##op{operands, form, escape, reading, type};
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

/* The number of characters of a UTF-8 text: its bytes but the ones that
 * continue a character. */
std::size_t utf8_length(std::string_view value) {
    const auto starts_character = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    return static_cast<std::size_t>(std::count_if(value.begin(), value.end(), starts_character));
}

/* A pattern `pattern` written into a form that takes it first as
 * characters, `head` before it and `tail` after it; a call binds as an
 * atom. */
void wrap_pattern(text& pattern, std::string_view head, std::string_view tail) {
    pattern.prepend(head).append(tail);
    pattern.bind(kestrane::binding{});
}

/*
 * The ESCAPE part of a LIKE as MySQL needs it, to follow the form after a
 * blank (absent when none is written); the pattern's text may change with
 * it.
 *
 * An empty escape means that the pattern has no escape character, where
 * MySQL takes its default, the backslash: each backslash of the pattern
 * is doubled instead, so that it stands for itself. A case-insensitive
 * LIKE lowers its pattern, and PostgreSQL finds the escape characters
 * before that: lowering could turn another letter into the escape
 * character (X into x), or the escape character into another letter. And
 * MySQL's LIKE in a binary collation misses an escape character of more
 * than one byte. So an escape character beyond ASCII, and for a
 * case-insensitive LIKE a letter, is turned into the backslash in the
 * pattern itself (before it is lowered). The escape character escaped by
 * itself is put aside first (as NUL, which no text of PostgreSQL holds);
 * every escape character left escapes the character after it. Then the
 * pattern's backslashes are doubled, so that each stands for itself; an
 * escape character before a backslash is dropped (the backslash, doubled,
 * is that character escaped); every other one becomes the backslash; and
 * the ones put aside come back as the escape character escaped. A text of
 * more than one character is no escape, to MySQL as to PostgreSQL.
 */
text like_escape_part(builder* self, slot_result& result, const fixed_rewrite& rewrite, node_escape* escape,
                      text& pattern) {
    text written = result.render(self, escape);
    if (escape == nullptr || escape->string == nullptr || !written.present() || !pattern.present()) return written;
    const kestrane::checked_string value = kestrane::literal_value(escape->string);
    if (value.empty()) {
        wrap_pattern(pattern, "REPLACE(CONVERT(", " USING utf8mb4), '\\\\', '\\\\\\\\')");
        return text();
    }
    const bool ascii = value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80;
    if ((ascii && (rewrite.escape != like_escape::lowered || !kestrane::ascii_letter(value[0]))) ||
        utf8_length(value) != 1)
        return written;
    const text character = kestrane::mysql_literal_body(value);
    text tail = text::copy(" USING utf8mb4), '");
    tail.append(character.view()).append(character.view()).append("', CHAR(0 USING utf8mb4)), '\\\\', '\\\\\\\\'), '");
    tail.append(character.view()).append("\\\\\\\\', '\\\\\\\\'), '").append(character.view());
    tail.append("', '\\\\'), CHAR(0 USING utf8mb4), '\\\\").append(character.view()).append("')");
    wrap_pattern(pattern, "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(CONVERT(", tail.view());
    return text();
}

void close_fixed(builder* self, level& at, slot_result& result, text& inner, int inner_type) {
    const auto& rewrite = *static_cast<const fixed_rewrite*>(at.row);
    operand_pair operands = pair_up(self, at, result, inner_type, rewrite.operands == 2);
    text escape = rewrite.escape == like_escape::none
                      ? text()
                      : like_escape_part(self, result, rewrite, at.node->escape,
                                         operands.hole == 1 ? inner : operands.texts[1]);
    at.node->sql_type = rewrite.type(operands.types[0], operands.types[1]);
    if (rewrite.reading == booleans::literals_read && !read_boolean_literals(at, result, operands, inner)) return;
    for (std::size_t at_operand = 0; rewrite.reading == booleans::as_words && at_operand < 2; ++at_operand) {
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
    const auto [literal, negative] = kestrane::under_signs(node);
    const node_const_generic* constant = kestrane::constant_leaf(literal);
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN || constant->const_integer == nullptr ||
        constant->const_integer->integer == nullptr)
        return false;
    return kestrane::integer_literal_type(constant->const_integer->integer, negative) == KESTRANE_TYPE_INT4;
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
bool is_date_or_timestamp(int type) {
    return type == KESTRANE_TYPE_DATE || type == KESTRANE_TYPE_TIMESTAMP || type == KESTRANE_TYPE_TIMESTAMPZ;
}
bool date_or_timestamp_and_time(int first, int second) {
    return is_date_or_timestamp(first) && second == KESTRANE_TYPE_TIME;
}
/* Two dates or timestamps (two dates subtract to days, before this). */
bool dates_or_timestamps(int first, int second) { return is_date_or_timestamp(first) && is_date_or_timestamp(second); }
bool intervals_times_or_timestamps(int first, int second) {
    return interval_with_interval_or_time(first, second) || dates_or_timestamps(first, second);
}
bool either_interval(int first, int second) {
    return first == KESTRANE_TYPE_INTERVAL || second == KESTRANE_TYPE_INTERVAL;
}
/*
 * An operator in its standard form, with the standard piece and type
 * rule, written from the operands already rendered: handing the node to
 * the standard slot would render both operands a second time, and in a
 * chain such as a + b + c + ... each level would double the work of the
 * levels below it. Each operand is put in parentheses where MySQL would
 * read it otherwise.
 */
void write_standard(level& at, operand_pair& operands, text& inner, const standard_infix& standard) {
    at.node->sql_type = standard.rule(operands.types[0], operands.types[1]);
    const kestrane::grammar& target = kestrane::mysql_grammar;
    text& first_text = operands.hole == 0 ? inner : operands.texts[0];
    text& second_text = operands.hole == 1 ? inner : operands.texts[1];
    const kestrane::binding first_bound = kestrane::placed(first_text, kestrane::place_before(target, standard.as));
    const kestrane::binding second_bound = kestrane::placed(second_text, kestrane::place_after(target, standard.as));
    if (operands.hole == 0)
        inner.append(standard.piece).append(operands.texts[1].view());
    else
        inner.prepend(standard.piece).prepend(operands.texts[0].view());
    inner.bind(kestrane::applied(target, standard.as, kestrane::operator_shape::infix, first_bound, second_bound));
}

bool any_types(int, int) { return true; }
/* One case of date arithmetic: when it applies to the operands' types,
 * either the form with its type (the operand `to_timestamp` names, 1 or 2,
 * converted to a TIMESTAMP first) or, without form, a failure. */
struct arithmetic_case {
    bool (*applies)(int first, int second);
    std::string_view form;
    int type;
    int to_timestamp;
    int detail;
    /* applies only where PostgreSQL computes both operands as integers,
     * and gives the wider of their types */
    bool known_integers = false;
};
constexpr arithmetic_case fails(bool (*applies)(int, int), int detail) { return {applies, {}, 0, 0, detail}; }

/* The first case that applies decides. Days are added to a date as an
 * interval, the date first; a time is added to a date and time with
 * ADDTIME and subtracted with SUBTIME; two dates subtract to the days
 * between them. PostgreSQL has no integer minus a date, and a difference
 * of timestamps is an interval. */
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
    fails(integer_and_date, detailed::date_arithmetic_types),
    arithmetic_case{date_or_timestamp_and_time, "SUBTIME($1, $2)", KESTRANE_TYPE_TIMESTAMP, 1, 0},
    fails(intervals_times_or_timestamps, detailed::interval_subtraction),
};
constexpr std::array kMultiplicationCases{fails(either_interval, detailed::interval_multiplication)};
/* Two integers divide as integers, the quotient truncated toward zero,
 * which MySQL's DIV does (its / keeps the fraction). */
constexpr std::array kDivisionCases{
    fails(either_interval, detailed::interval_division),
    arithmetic_case{any_types, "$1 DIV $2", KESTRANE_TYPE_UNKNOWN, 0, 0, true},
};

/*
 * How an operand of unknown type is read beside a date, a time or a
 * timestamp. An untyped string or NULL takes the other operand's type in a
 * difference, as PostgreSQL resolves it (in a sum PostgreSQL finds it
 * ambiguous, or reads an interval). A column's type only the server knows;
 * beside a date it is read as the type nearly every such statement means
 * where no other type gives a value MySQL can hold of another kind: a
 * column a date is subtracted from is a date (a timestamp would give an
 * interval), one added to a date a number of days (rarely a time of day).
 * Where two types of the column give values of different kinds, it is
 * refused: a date minus a column is a number of days, or a date.
 */
struct untyped_reading {
    bool literals;     /* an untyped literal takes the other operand's type */
    int column_first;  /* the type a column before a date is read as; 0 refuses */
    int column_second; /* the type a column after a date is read as; 0 refuses */
};

/* An arithmetic operator: the cases that apply to it, its standard form
 * for when none does, how it adds an interval to a date (nothing: every
 * interval operand fails a case), and how it reads an operand of unknown
 * type beside a date (nothing: as the standard form does). */
struct arithmetic_row {
    std::span<const arithmetic_case> cases;
    const standard_infix* standard;
    std::string_view interval_joint = {}; /* between the terms of an interval after it */
    const untyped_reading* untyped = nullptr;
};

/* What an operand is, for reading it beside a date: of a known type, an
 * untyped string or NULL, a column, or something else of unknown type. */
enum class operand_kind { typed, literal, column, unknown };

operand_kind kind_of(const node_expression* operand, int type) {
    if (kestrane::takes_neighbours_type(operand)) return operand_kind::literal;
    if (type != KESTRANE_TYPE_UNKNOWN) return operand_kind::typed;
    while (kestrane::spine::is_parentheses(operand)) operand = operand->expression_1;
    return kestrane::is_column_leaf(operand) ? operand_kind::column : operand_kind::unknown;
}

/*
 * Reads an operand of unknown type beside a date, a time or a timestamp
 * (see untyped_reading): sets the type it is read as, and puts the cast of
 * an untyped literal into its text (`texts`: the operands' texts). Gives
 * the detailed code of a refusal, or 0.
 */
int read_untyped(const untyped_reading& reading, const node_expression* node, std::array<int, 2>& types,
                 std::array<text*, 2> texts) {
    for (std::size_t at = 0; at < 2; ++at) {
        const int other = types[1 - at];
        if (!kestrane_is_datetime_not_interval(other)) continue;
        const node_expression* operand = at == 0 ? node->expression_1 : node->expression_2;
        switch (kind_of(operand, types[at])) {
            case operand_kind::typed: continue;
            case operand_kind::literal: {
                if (!reading.literals) return detailed::date_arithmetic_untyped;
                std::optional<text> converted = mysql::cast(std::move(*texts[at]), types[at], other);
                if (!converted) return detailed::date_arithmetic_untyped;
                *texts[at] = std::move(*converted);
                types[at] = other;
                continue;
            }
            case operand_kind::column: {
                const int read_as = at == 0 ? reading.column_first : reading.column_second;
                if (other != KESTRANE_TYPE_DATE || read_as == KESTRANE_TYPE_UNKNOWN)
                    return detailed::date_arithmetic_untyped;
                types[at] = read_as;
                continue;
            }
            case operand_kind::unknown: return detailed::date_arithmetic_untyped;
        }
    }
    return 0;
}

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

/* Where no case applies, the operator keeps its standard form. */
void close_arithmetic(builder* self, level& at, slot_result& result, text& inner, int inner_type) {
    const auto& row = *static_cast<const arithmetic_row*>(at.row);
    const mysql::interval_reading first = mysql::read_interval(at.node->expression_1);
    const mysql::interval_reading second = mysql::read_interval(at.node->expression_2);
    if (first.kind != mysql::interval_reading::none || second.kind != mysql::interval_reading::none)
        return close_interval_arithmetic(at, result, inner, inner_type, row, first, second);
    operand_pair operands = pair_up(self, at, result, inner_type);
    auto& types = operands.types;
    text& first_text = operands.hole == 0 ? inner : operands.texts[0];
    text& second_text = operands.hole == 1 ? inner : operands.texts[1];
    /* Date arithmetic reads its operands once both gave text: an operand
     * that failed has said why. */
    const bool dated = row.untyped != nullptr && first_text.present() && second_text.present() &&
                       (kestrane_is_datetime_not_interval(types[0]) || kestrane_is_datetime_not_interval(types[1]));
    if (dated) {
        if (const int detail = read_untyped(*row.untyped, at.node, types, {&first_text, &second_text})) {
            mysql::mark_failed(result, detail);
            inner = text();
            return;
        }
    }
    for (const arithmetic_case& rewrite : row.cases) {
        if (!rewrite.applies(types[0], types[1])) continue;
        int type = rewrite.type;
        if (rewrite.known_integers) {
            const int first = kestrane::postgresql_integer_type(at.node->expression_1);
            const int second = kestrane::postgresql_integer_type(at.node->expression_2);
            if (first == KESTRANE_TYPE_UNKNOWN || second == KESTRANE_TYPE_UNKNOWN) continue;
            type = kestrane::common_type(first, second);
        }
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
        at.node->sql_type = type;
        fill_around(rewrite.form, operands.texts, operands.hole, inner);
        return;
    }
    /* A date, a time or a timestamp no case takes: PostgreSQL has no such
     * operator, and MySQL would compute with the numbers it writes them as. */
    if (dated) {
        mysql::mark_failed(result, detailed::date_arithmetic_types);
        inner = text();
        return;
    }
    write_standard(at, operands, inner, *row.standard);
}

constexpr kestrane::spine::form kArithmeticLevel{open_arithmetic, close_arithmetic};

/* ---- comparisons ----------------------------------------------------------------- */

/* A comparison keeps its standard form, with a string literal compared
 * with a boolean read as the boolean it spells (read_boolean_literals). */
bool open_comparison(builder* self, level& at, slot_result& result) { return open_operands(self, at, result, 2); }

void close_comparison(builder* self, level& at, slot_result& result, text& inner, int inner_type) {
    operand_pair operands = pair_up(self, at, result, inner_type);
    if (!read_boolean_literals(at, result, operands, inner)) return;
    write_standard(at, operands, inner, *static_cast<const standard_infix*>(at.row));
}

constexpr kestrane::spine::form kComparisonLevel{open_comparison, close_comparison};

#define KESTRANE_MYSQL_COMPARISONS(X) X(equal) X(not_equal) X(greater) X(not_greater) X(lesser) X(not_lesser)

constexpr untyped_reading kUntypedInSum{false, KESTRANE_TYPE_INT8, KESTRANE_TYPE_INT8};
constexpr untyped_reading kUntypedInDifference{true, KESTRANE_TYPE_DATE, KESTRANE_TYPE_UNKNOWN};
constexpr arithmetic_row kAddition{kAdditionCases, &kStandard_addition, " + INTERVAL ", &kUntypedInSum};
constexpr arithmetic_row kSubtraction{kSubtractionCases, &kStandard_substraction, " - INTERVAL ", &kUntypedInDifference};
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
 * NULL); otherwise it is NULL, never false. The end of a period given by
 * its start and an interval is the start plus the interval, which may end
 * before the start; a time of day plus an interval wraps at midnight. The
 * ends are all times of day when one is (PostgreSQL has no OVERLAPS of a
 * time and a date); a column alone says nothing, and is taken for a date
 * or a timestamp.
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
    bool times_of_day = false;
    for (std::size_t at = 0; at < nodes.size(); ++at) {
        if (at % 2 == 1) {
            lengths[at / 2] = mysql::read_interval(nodes[at]);
            if (lengths[at / 2].kind != mysql::interval_reading::none) continue;
        }
        int type = 0;
        ends[at] = result.render(self, nodes[at], type);
        times_of_day = times_of_day || type == KESTRANE_TYPE_TIME || type == KESTRANE_TYPE_TIMEZ;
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
        text form;
        if (times_of_day) {
            form = mysql::time_of_day_plus(length.value);
        } else {
            form = mysql::interval_terms(length.value, " + INTERVAL ");
            form.prepend("($1 + ").append(")");
        }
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

#define KESTRANE_MYSQL_FIXED_SLOT(op, operands, form, escape, reading, type)                             \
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

#define KESTRANE_MYSQL_COMPARISON_SLOT(op)                                                             \
    build_result* kestrane_operator_##op##_mysql_builder(builder* self, node_expression* node, void*) { \
        return render_level(self, node, kComparisonLevel, &kStandard_##op);                            \
    }
KESTRANE_MYSQL_COMPARISONS(KESTRANE_MYSQL_COMPARISON_SLOT)
#undef KESTRANE_MYSQL_COMPARISON_SLOT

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
#define KESTRANE_MYSQL_FIXED_ENTRY(op, operands, form, escape, reading, type) \
    {kestrane_operator_##op##_mysql_builder, &kFixedLevel, &kFixed_##op},
        KESTRANE_MYSQL_FIXED_OPERATORS(KESTRANE_MYSQL_FIXED_ENTRY)
#undef KESTRANE_MYSQL_FIXED_ENTRY
#define KESTRANE_MYSQL_BITWISE_ENTRY(op, operands, form_64, form_32, form_16, type) \
    {kestrane_operator_##op##_mysql_builder, &kBitwiseLevel, &kBitwise_##op},
        KESTRANE_MYSQL_BITWISE_OPERATORS(KESTRANE_MYSQL_BITWISE_ENTRY)
#undef KESTRANE_MYSQL_BITWISE_ENTRY
#define KESTRANE_MYSQL_COMPARISON_ENTRY(op) {kestrane_operator_##op##_mysql_builder, &kComparisonLevel, &kStandard_##op},
        KESTRANE_MYSQL_COMPARISONS(KESTRANE_MYSQL_COMPARISON_ENTRY)
#undef KESTRANE_MYSQL_COMPARISON_ENTRY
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
