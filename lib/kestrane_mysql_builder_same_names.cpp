/*
 * The MySQL output of PostgreSQL's functions that MySQL has under the same
 * name with another meaning: what MySQL computes from the call as typed is
 * not PostgreSQL's value, so the call is written as MySQL computes that
 * value, or refused where MySQL cannot.
 *
 *   concat, concat_ws   skip NULL (MySQL's CONCAT gives NULL), and write a
 *                       value as PostgreSQL's output function does
 *   greatest, least     ignore NULL (MySQL's give NULL)
 *   regexp_replace      replaces the first match only unless asked for
 *                       every one, case-sensitively unless asked not to
 *   regexp_instr,       case-sensitive; regexp_substr gives NULL when
 *   regexp_substr       nothing matches
 *   format              PostgreSQL's %s formatting (MySQL's formats a
 *                       number)
 *   bit_xor             NULL over no rows, and signed
 *   lpad, rpad          a negative length or an empty fill (MySQL's give
 *                       NULL)
 *   replace             NULL for a NULL replacement of an empty text
 *   pi                  all its decimals (MySQL shows six)
 *   round               of a double to n decimals: refused (PostgreSQL
 *                       has no such function, MySQL computes one)
 *   nullif, position    letter case counts (as in strpos, greatest and
 *                       least, a string literal is compared byte by byte)
 *
 * json_object, area, isclosed, isempty and bit_count are refused: MySQL's
 * take other types of value than PostgreSQL's.
 *
 * The functions this library knows by no slot are found by their name as
 * typed (same_name_function); lpad, rpad, replace, pi, round, nullif and
 * position fill their slots.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "kestrane_alloc.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_internal.h"
#include "kestrane_render_spine.h"
#include "kestrane_string_literals.h"
#include "kestrane_text.h"
#include "kestrane_tree_shape.h"
#include "kestrane_types.h"

using kestrane::checked_string;
using kestrane::checked_vector;
using kestrane::slot_result;
using kestrane::text;
namespace mysql = kestrane::mysql;
namespace detailed = kestrane::mysql::detailed;

namespace {

/* ---- arguments ------------------------------------------------------------------------ */

/* An argument of a call, rendered: its node, its MySQL text and the type
 * its rendering wrote. */
struct argument {
    node_expression* node = nullptr;
    text written;
    int type = 0;
};

/* The argument nodes of a call's plain list, in the order typed; none
 * for a call without one (f(), f(DISTINCT x), f(*)). */
checked_vector<node_expression*> argument_nodes(const node_function_call* call) {
    checked_vector<node_expression*> nodes;
    for (node_expressions_list* list = call->expressions_list; list != nullptr; list = list->expressions_list)
        nodes.push_back(list->expression);
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

/* The arguments rendered in the order typed; none, and code -2 in
 * `result`, when one is missing (a tree built by hand). */
checked_vector<argument> rendered(slot_result& result, builder* self, const checked_vector<node_expression*>& nodes) {
    checked_vector<argument> arguments;
    for (node_expression* node : nodes)
        if (!result.ready(node)) return {};
    for (node_expression* node : nodes) {
        argument& each = arguments.emplace_back();
        each.node = node;
        each.written = result.render(self, node, each.type);
    }
    return arguments;
}

/* A second text that holds what `written` holds, for a form that names an
 * argument more than once. */
text copy_of(const text& written) {
    text copy;
    if (written.present()) copy.append(written.view());
    return copy;
}

/*
 * Whether a rewrite that writes its arguments more than once (greatest and
 * least, a format that uses an argument again) may copy `bytes` of them:
 * the copies are counted against the repeat budget, as those of the forms
 * that name an operand twice (mysql::fill), and past it the rendering stops
 * before any is made, refused as too large. So a nesting of such calls,
 * each of which would double the text below it, ends early, and a long
 * list of arguments costs no more than the budget allows.
 */
bool copies_fit(std::size_t bytes) { return mysql::may_repeat(bytes); }

/* `name` "(" the texts, separated by ", " ")". */
text call_of(std::string_view name, std::span<text> texts) {
    text joined;
    for (text& each : texts) joined = kestrane::list_form(std::move(joined), std::move(each));
    text called;
    called.append(name).append("(");
    return std::move(called) + std::move(joined) + ")";
}

/* A call known by no slot as typed, by the standard function-call slot: a
 * form this file does not rewrite (no plain list, an argument count the
 * function does not take), which the server reads as PostgreSQL does or
 * rejects. */
build_result* as_typed(builder* self, node_function_call* call) {
    return kestrane_call_parent_build_function_call(self, call, nullptr);
}

/* A MySQL string literal that holds exactly `value`. */
text mysql_literal(std::string_view value) { return "'" + kestrane::mysql_literal_body(value) + "'"; }

/* The characters a string literal argument stands for; nothing for any
 * other argument. */
std::optional<checked_string> literal_value(const node_expression* node) {
    const node_const_string* literal = mysql::string_literal(node);
    if (literal == nullptr || literal->string == nullptr) return std::nullopt;
    return kestrane::literal_value(literal->string);
}

/* Whether the argument is the NULL constant, also in parentheses: a
 * constant without value (UNKNOWN is the boolean one). */
bool is_null_constant(const node_expression* node) {
    while (kestrane::spine::is_parentheses(node)) node = node->expression_1;
    const node_const_generic* constant = kestrane::constant_leaf(node);
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN) return false;
    if (const node_const_boolean* truth = constant->const_boolean) return truth->value != 1 && truth->value != 2;
    return constant->const_string == nullptr && constant->const_integer == nullptr &&
           constant->const_floating == nullptr && constant->at_time_zone == nullptr;
}

/* Whether the argument is a constant with a value, also in parentheses and
 * under minus signs: it can never be NULL. */
bool is_valued_constant(const node_expression* node) {
    node = kestrane::under_signs(node).node;
    return kestrane::constant_leaf(node) != nullptr && !is_null_constant(node);
}

bool is_text_type(int type) {
    return type == KESTRANE_TYPE_VARCHAR || type == KESTRANE_TYPE_CHAR || type == KESTRANE_TYPE_TEXT;
}

bool is_number_type(int type) {
    switch (type) {
        case KESTRANE_TYPE_INT8:
        case KESTRANE_TYPE_SERIAL:
        case KESTRANE_TYPE_BOOL:
        case KESTRANE_TYPE_FLOAT8:
        case KESTRANE_TYPE_INT4:
        case KESTRANE_TYPE_DECIMAL:
        case KESTRANE_TYPE_FLOAT:
        case KESTRANE_TYPE_INT2:
        case KESTRANE_TYPE_SERIAL4: return true;
        default: return false;
    }
}

bool is_time_type(int type) {
    return type == KESTRANE_TYPE_DATE || type == KESTRANE_TYPE_TIME || type == KESTRANE_TYPE_TIMEZ ||
           type == KESTRANE_TYPE_TIMESTAMP || type == KESTRANE_TYPE_TIMESTAMPZ;
}

/* ---- values as PostgreSQL's output functions write them ------------------------------------ */

/*
 * A value as the text PostgreSQL's output function writes of it, which
 * concat, concat_ws and format's %s write: a boolean is t or f (MySQL's is
 * 1 or 0), and a time or timestamp has no trailing zeros in its fraction
 * (MySQL writes as many decimals as its type holds: the value is given
 * six, then the zeros and a point left bare are trimmed). Any other value,
 * and one whose type is not known (a column), is written as it is.
 */
constexpr std::string_view kBooleanLetter = "ELT((($1) <> 0) + 1, 'f', 't')";
constexpr std::string_view kFractionTrimmed = "TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM $1))";

/* Whether the MySQL text of `node` is a cast to the MySQL form of `type`,
 * which holds six decimals: a cast to that type, or a literal typed so. */
bool cast_to(const node_expression* node, int type) {
    while (kestrane::spine::is_parentheses(node)) node = node->expression_1;
    if (node == nullptr || node->operator_ != nullptr) return false;
    if (node->cast_expression != nullptr) return node->cast_expression->type == type;
    const node_const_generic* constant = kestrane::constant_leaf(node);
    return constant != nullptr && constant->type == type;
}

text postgresql_output(text written, const argument& value) {
    if (!written.present()) return written;
    std::array<text, 1> operand;
    if (value.type == KESTRANE_TYPE_BOOL) {
        operand[0] = std::move(written);
        return mysql::fill(kBooleanLetter, operand);
    }
    const bool time = value.type == KESTRANE_TYPE_TIME || value.type == KESTRANE_TYPE_TIMEZ;
    if (!time && value.type != KESTRANE_TYPE_TIMESTAMP && value.type != KESTRANE_TYPE_TIMESTAMPZ) return written;
    operand[0] = cast_to(value.node, value.type)
                     ? std::move(written)
                     : *mysql::cast(std::move(written), -1, time ? KESTRANE_TYPE_TIME : KESTRANE_TYPE_TIMESTAMP);
    return mysql::fill(kFractionTrimmed, operand);
}

/* ---- concat and concat_ws -------------------------------------------------------------------- */

/* concat(a, ...) skips NULL arguments, as CONCAT_WS with an empty
 * separator does (MySQL's CONCAT gives NULL); concat_ws(s, a, ...) skips
 * them in MySQL too. Each argument after the separator is written as
 * PostgreSQL's output function writes it. */
build_result* render_concatenation(builder* self, node_function_call* call, bool separated) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() < (separated ? 2u : 1u)) return as_typed(self, call);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    checked_vector<text> texts;
    if (!separated) texts.push_back(text::copy("''"));
    for (std::size_t i = 0; i < arguments.size(); ++i)
        texts.push_back(separated && i == 0 ? std::move(arguments[i].written)
                                           : postgresql_output(std::move(arguments[i].written), arguments[i]));
    call->sql_type = KESTRANE_TYPE_VARCHAR;
    return result.finish(call_of("CONCAT_WS", texts));
}

build_result* render_concat(builder* self, node_function_call* call) {
    return render_concatenation(self, call, false);
}
build_result* render_concat_ws(builder* self, node_function_call* call) {
    return render_concatenation(self, call, true);
}

/* ---- greatest and least ------------------------------------------------------------------------ */

/*
 * PostgreSQL's greatest and least ignore NULL arguments (the result is
 * NULL only when all are), where MySQL's give NULL for any. A NULL
 * constant is dropped. The others are the constants, never NULL, and the
 * arguments that may be NULL, each of which must be replaced by a value
 * that cannot change the result where it is NULL:
 *
 *  - a constant c of the call, when MySQL compares it as PostgreSQL's
 *    common type makes it compared: GREATEST(COALESCE(x, c), ..., c),
 *    which names every argument once. A number or a date (or time) is
 *    such a constant; a text only where every argument that may be NULL
 *    is known to be a text (COALESCE(x, 'a') is a text whatever x is, and
 *    MySQL compares texts otherwise than numbers or dates);
 *  - else the other arguments that may be NULL: each is replaced by the
 *    first of them that is not, COALESCE(x, y, z) for x, COALESCE(y, z, x)
 *    for y ..., which names each of them once per argument that may be
 *    NULL. Where those are NULL all, the result is the constants' (or
 *    NULL).
 *
 * A text constant is compared in the binary collation of its characters
 * (compared_as_postgresql). The call's type is the arguments' type where
 * they share one (booleans stay booleans), else unknown.
 */
struct extreme_argument {
    text written;
    int type = 0;
    bool constant = false;
};

/* The arguments other than the NULL constants, constants first marked. */
checked_vector<extreme_argument> extreme_arguments(checked_vector<argument>& arguments) {
    checked_vector<extreme_argument> kept;
    for (argument& each : arguments) {
        if (is_null_constant(each.node)) continue;
        kept.push_back({mysql::compared_as_postgresql(std::move(each.written), each.node), each.type,
                        is_valued_constant(each.node)});
    }
    return kept;
}

/* The constant that replaces a NULL argument, as above; -1 for none. */
int replacement_constant(const checked_vector<extreme_argument>& kept) {
    bool nullable_texts = true;
    for (const extreme_argument& each : kept)
        if (!each.constant && !is_text_type(each.type)) nullable_texts = false;
    int text_constant = -1;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i].constant) continue;
        if (is_number_type(kept[i].type) || is_time_type(kept[i].type)) return static_cast<int>(i);
        if (text_constant < 0 && is_text_type(kept[i].type) && nullable_texts) text_constant = static_cast<int>(i);
    }
    return text_constant;
}

text render_extreme(std::string_view name, checked_vector<extreme_argument>& kept) {
    checked_vector<text> constants;
    checked_vector<text> nullable;
    for (extreme_argument& each : kept) (each.constant ? constants : nullable).push_back(std::move(each.written));
    if (nullable.empty()) {
        if (constants.empty()) return text::copy("NULL");
        if (constants.size() == 1) return std::move(constants[0]);
        return call_of(name, constants);
    }
    if (nullable.size() == 1 && constants.empty()) return std::move(nullable[0]);

    checked_vector<text> compared;
    const int chosen = replacement_constant(kept);
    if (chosen >= 0) {
        /* The constant's place among the constants. */
        std::size_t place = 0;
        for (int i = 0; i < chosen; ++i)
            if (kept[static_cast<std::size_t>(i)].constant) ++place;
        if (!copies_fit(nullable.size() * constants[place].view().size())) return text();
        for (text& each : nullable) {
            std::array<text, 2> pair{std::move(each), copy_of(constants[place])};
            compared.push_back(call_of("COALESCE", pair));
        }
        for (text& each : constants) compared.push_back(std::move(each));
        return call_of(name, compared);
    }
    if (nullable.size() == 1) {
        compared.push_back(std::move(nullable[0]));
    } else {
        /* Each rotation is written into one text, its size known first. */
        std::size_t size = 0;
        for (const text& each : nullable) size += each.view().size() + 2;
        if (!copies_fit(nullable.size() * (size + 10))) return text();
        for (std::size_t first = 0; first < nullable.size(); ++first) {
            text rotation;
            rotation.reserve(size + 10);
            rotation.append("COALESCE(");
            for (std::size_t i = 0; i < nullable.size(); ++i)
                rotation.append(i == 0 ? "" : ", ").append(nullable[(first + i) % nullable.size()].view());
            compared.push_back(std::move(rotation.append(")")));
        }
    }
    if (constants.empty()) return call_of(name, compared);
    std::size_t constant_bytes = 0;
    for (const text& each : constants) constant_bytes += each.view().size();
    if (!copies_fit(constant_bytes)) return text();
    checked_vector<text> fallback;
    for (const text& each : constants) {
        fallback.push_back(copy_of(each));
        compared.push_back(copy_of(each));
    }
    std::array<text, 2> chain{call_of(name, compared),
                              fallback.size() == 1 ? std::move(fallback[0]) : call_of(name, fallback)};
    return call_of("COALESCE", chain);
}

/* The type of a call whose value is one of its arguments: the type the
 * arguments other than NULL share, else unknown. */
int shared_type(const checked_vector<node_expression*>& nodes) {
    int type = -1;
    for (const node_expression* node : nodes) {
        if (is_null_constant(node)) continue;
        if (type < 0) type = node->sql_type;
        if (node->sql_type != type) return KESTRANE_TYPE_UNKNOWN;
    }
    return type < 0 ? KESTRANE_TYPE_UNKNOWN : type;
}

build_result* render_greatest_or_least(builder* self, node_function_call* call, std::string_view name) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.empty()) return as_typed(self, call);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = shared_type(nodes);
    checked_vector<extreme_argument> kept = extreme_arguments(arguments);
    return result.finish(render_extreme(name, kept));
}

build_result* render_greatest(builder* self, node_function_call* call) {
    return render_greatest_or_least(self, call, "GREATEST");
}
build_result* render_least(builder* self, node_function_call* call) {
    return render_greatest_or_least(self, call, "LEAST");
}

/* ---- regular expressions --------------------------------------------------------------------- */

/*
 * A literal pattern read as far as its translation needs, in the syntax
 * that PostgreSQL's regular expressions and MySQL's (PCRE in MariaDB, ICU
 * in MySQL 8) share: whether every match of it holds at least one
 * character, and its text for MySQL, in which $ and \Z (the end of the
 * text in PostgreSQL, but in PCRE also the place before a line break that
 * ends it) are \z. A construct the reading does not know makes it take
 * the pattern for one that may match an empty text, and leave it as typed.
 */
class pattern_reading {
public:
    explicit pattern_reading(std::string_view pattern) : pattern_(pattern) {
        const bool consumes = alternatives();
        known_ = known_ && at_ == pattern_.size();
        consumes_ = known_ && consumes;
        if (!known_) written_.assign(pattern_);
    }

    /* Whether every match holds a character. */
    bool consumes() const { return consumes_; }
    /* The pattern for MySQL. */
    std::string_view written() const { return written_; }

private:
    bool more() const { return known_ && at_ < pattern_.size(); }
    bool next_is(char c) const { return at_ < pattern_.size() && pattern_[at_] == c; }
    bool next_is(std::string_view piece) const { return pattern_.substr(at_).starts_with(piece); }
    void copy(std::size_t bytes) {
        written_.append(pattern_.substr(at_, bytes));
        at_ += bytes;
    }
    /* One character, with the bytes that continue it. */
    void copy_character() {
        std::size_t bytes = 1;
        while (at_ + bytes < pattern_.size() && (static_cast<unsigned char>(pattern_[at_ + bytes]) & 0xC0u) == 0x80u)
            ++bytes;
        copy(bytes);
    }
    bool unknown() {
        known_ = false;
        return false;
    }

    /* Branches separated by |: every branch must hold a character. */
    bool alternatives() {
        bool every = branch();
        while (more() && next_is('|')) {
            copy(1);
            every = branch() && every;
        }
        return every;
    }

    /* Atoms in a row: one that holds a character and is not optional is
     * enough. */
    bool branch() {
        bool consumes = false;
        while (more() && !next_is('|') && !next_is(')')) {
            const bool atom_consumes = atom();
            const bool optional = quantifier();
            consumes = consumes || (atom_consumes && !optional);
        }
        return consumes;
    }

    /* A quantifier after an atom, copied; whether it lets the atom be
     * absent. */
    bool quantifier() {
        if (!more()) return false;
        bool optional = false;
        if (next_is('*') || next_is('?')) {
            optional = true;
            copy(1);
        } else if (next_is('+')) {
            copy(1);
        } else if (next_is('{')) {
            std::size_t end = at_ + 1;
            while (end < pattern_.size() && kestrane::ascii_digit(pattern_[end])) ++end;
            if (end == at_ + 1) return unknown();
            optional = pattern_.substr(at_ + 1, end - at_ - 1).find_first_not_of('0') == std::string_view::npos;
            if (end < pattern_.size() && pattern_[end] == ',') {
                ++end;
                while (end < pattern_.size() && kestrane::ascii_digit(pattern_[end])) ++end;
            }
            if (end >= pattern_.size() || pattern_[end] != '}') return unknown();
            copy(end + 1 - at_);
        } else {
            return false;
        }
        /* A lazy quantifier; a second quantifier is no syntax both share. */
        if (next_is('?')) copy(1);
        if (more() && (next_is('*') || next_is('+') || next_is('?') || next_is('{'))) return unknown();
        return optional;
    }

    bool atom() {
        switch (pattern_[at_]) {
            case '(': return group();
            case '[': return bracket();
            case '\\': return escape();
            case '^': copy(1); return false;
            case '$':
                ++at_;
                written_.append("\\z");
                return false;
            case '.': copy(1); return true;
            case '*':
            case '+':
            case '?':
            case '{': return unknown();
            default: copy_character(); return true;
        }
    }

    /* A group: plain, (?: without capture, or a look-ahead or look-behind,
     * which holds no character of the match. Groups deeper than any
     * pattern needs are not read (the reading recurses). */
    bool group() {
        if (++depth_ > kDeepest) return unknown();
        bool look = false;
        if (next_is("(?:")) {
            copy(3);
        } else if (next_is("(?=") || next_is("(?!")) {
            copy(3);
            look = true;
        } else if (next_is("(?<=") || next_is("(?<!")) {
            copy(4);
            look = true;
        } else if (next_is("(?")) {
            return unknown();
        } else {
            copy(1);
        }
        const bool consumes = alternatives();
        if (!known_ || !next_is(')')) return unknown();
        copy(1);
        --depth_;
        return consumes && !look;
    }

    /* A bracket expression, one character: [^...], a ] first stands for
     * itself, [:class:], [.x.] and [=x=] inside, escapes. */
    bool bracket() {
        copy(1);
        if (next_is('^')) copy(1);
        if (next_is(']')) copy(1);
        while (at_ < pattern_.size() && !next_is(']')) {
            if (next_is("[:") || next_is("[.") || next_is("[=")) {
                const char kind[] = {pattern_[at_ + 1], ']', '\0'};
                const std::size_t end = pattern_.find(kind, at_ + 2);
                if (end == std::string_view::npos) return unknown();
                copy(end + 2 - at_);
            } else if (next_is('\\')) {
                if (at_ + 1 >= pattern_.size()) return unknown();
                copy(1);
                copy_character();
            } else {
                copy_character();
            }
        }
        if (at_ >= pattern_.size()) return unknown();
        copy(1);
        return true;
    }

    /* An escape both syntaxes read alike: an anchor, a class of
     * characters, a control character, a back reference (which may match
     * nothing), or punctuation standing for itself. */
    bool escape() {
        if (at_ + 1 >= pattern_.size()) return unknown();
        const char escaped = pattern_[at_ + 1];
        if (escaped == 'Z') {
            at_ += 2;
            written_.append("\\z");
            return false;
        }
        if (std::string_view("AzbB").find(escaped) != std::string_view::npos) {
            copy(2);
            return false;
        }
        if (std::string_view("dDsSwWntrfve").find(escaped) != std::string_view::npos) {
            copy(2);
            return true;
        }
        if (escaped >= '1' && escaped <= '9') {
            if (at_ + 2 < pattern_.size() && kestrane::ascii_digit(pattern_[at_ + 2])) return unknown();
            copy(2);
            return false;
        }
        if (kestrane::ascii_letter(escaped) || kestrane::ascii_digit(escaped)) return unknown();
        copy(1);
        copy_character();
        return true;
    }

    static constexpr int kDeepest = 100;

    std::string_view pattern_;
    std::size_t at_ = 0;
    int depth_ = 0;
    bool known_ = true;
    bool consumes_ = false;
    checked_string written_;
};

/* The options of a regular expression: PostgreSQL's . matches a line
 * break (PCRE's and ICU's only with s), and the case counts unless asked
 * otherwise, whatever MySQL's collation of the text would make of it. */
constexpr std::string_view kCaseSensitive = "(?s-i)";
constexpr std::string_view kCaseInsensitive = "(?si)";

/* The pattern argument for MySQL, the options before it: a literal as
 * read above, anything else after them at run time. NULL matches nothing
 * (the call is NULL). */
struct mysql_pattern {
    text written;
    bool consumes = false; /* every match holds a character: known of a literal only */
};

mysql_pattern pattern_for_mysql(argument& pattern, bool insensitive) {
    const std::string_view options = insensitive ? kCaseInsensitive : kCaseSensitive;
    if (is_null_constant(pattern.node)) return {std::move(pattern.written), true};
    if (const std::optional<checked_string> value = literal_value(pattern.node)) {
        const pattern_reading reading(*value);
        checked_string written(options);
        written.append(reading.written());
        return {mysql_literal(written), reading.consumes()};
    }
    std::array<text, 2> pieces{mysql_literal(options), std::move(pattern.written)};
    return {call_of("CONCAT", pieces), false};
}

/*
 * A replacement of PostgreSQL's regexp_replace: \1 to \9 stand for the
 * groups of the match and \& for the whole of it, \\ for a backslash; a
 * backslash before anything else, or at the end, stands for itself. Kept
 * twice: as the plain text it is when it refers to no group, and in the
 * syntax of MySQL's REGEXP_REPLACE, where \0 to \9 refer to the groups, a
 * backslash is \\ and a dollar \$ (which MariaDB reads as a dollar, and
 * MySQL 8 too, for which $1 would be a group).
 */
struct replacement {
    checked_string plain;
    checked_string for_regexp;
    bool groups = false;
};

replacement read_replacement(std::string_view value) {
    replacement read;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        const char next = at + 1 < value.size() ? value[at + 1] : '\0';
        if (c == '\\' && ((next >= '1' && next <= '9') || next == '&')) {
            read.groups = true;
            read.for_regexp.push_back('\\');
            read.for_regexp.push_back(next == '&' ? '0' : next);
            ++at;
            continue;
        }
        if (c == '\\' && next == '\\') ++at;
        read.plain.push_back(c);
        if (c == '\\' || c == '$') read.for_regexp.push_back('\\');
        read.for_regexp.push_back(c);
    }
    return read;
}

/* The flags of regexp_replace: g replaces every match, i ignores the case
 * and c heeds it (the last of them counts). Nothing for any other letter. */
struct replace_flags {
    bool every = false;
    bool insensitive = false;
};

std::optional<replace_flags> read_flags(std::string_view value) {
    replace_flags flags;
    for (const char c : value) {
        if (c == 'g') flags.every = true;
        else if (c == 'i' || c == 'c') flags.insensitive = c == 'i';
        else return std::nullopt;
    }
    return flags;
}

/*
 * The first match replaced: the text is cut where REGEXP_INSTR finds the
 * match, as long as REGEXP_SUBSTR finds it (none when nothing matches:
 * MariaDB's REGEXP_SUBSTR gives an empty text then, MySQL 8's NULL), and
 * INSERT puts the replacement in. INSERT changes nothing at a position
 * past the end, where an empty match at the end of the text stands (and
 * the one of an empty text): a NUL character, which no text of
 * PostgreSQL's holds, is put after the text and taken away again.
 *
 * Every match: REGEXP_REPLACE, which replaces every match in MariaDB and
 * MySQL 8 alike; but MariaDB's stops at the first match that is empty, so
 * it is written only for a pattern none of whose matches is.
 */
constexpr std::string_view kReplaceFirst =
    "TRIM(TRAILING CHAR(0 USING utf8mb4) FROM INSERT(CONCAT($1, CHAR(0 USING utf8mb4)), REGEXP_INSTR($1, $2), "
    "COALESCE(CHAR_LENGTH(REGEXP_SUBSTR($1, $2)), 0), $3))";
constexpr std::string_view kReplaceEvery = "REGEXP_REPLACE($1, $2, $3)";

build_result* render_regexp_replace(builder* self, node_function_call* call) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() < 3) return as_typed(self, call);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = KESTRANE_TYPE_VARCHAR;

    replace_flags flags;
    if (arguments.size() >= 4) {
        /* PostgreSQL's fourth argument is the flags, or as a number the
         * position the search starts at (after which come the match's
         * number and the flags). */
        const node_const_generic* fourth = kestrane::constant_leaf(arguments[3].node);
        const bool number =
            fourth != nullptr && (fourth->const_integer != nullptr || fourth->const_floating != nullptr);
        if (arguments.size() > 4 || number) return mysql::fail(result, detailed::regexp_replace_position);
        const std::optional<checked_string> value = literal_value(arguments[3].node);
        const std::optional<replace_flags> read = value ? read_flags(*value) : std::nullopt;
        if (!read) return mysql::fail(result, detailed::regexp_replace_flags);
        flags = *read;
    }

    std::array<text, 3> operands;
    if (const std::optional<checked_string> value = literal_value(arguments[2].node)) {
        const replacement read = read_replacement(*value);
        if (read.groups && !flags.every) return mysql::fail(result, detailed::regexp_replace_replacement);
        operands[2] = mysql_literal(flags.every ? read.for_regexp : read.plain);
    } else if (is_null_constant(arguments[2].node)) {
        operands[2] = std::move(arguments[2].written);
    } else {
        return mysql::fail(result, detailed::regexp_replace_replacement);
    }
    mysql_pattern pattern = pattern_for_mysql(arguments[1], flags.insensitive);
    if (flags.every && !pattern.consumes) return mysql::fail(result, detailed::regexp_replace_empty_match);
    operands[0] = std::move(arguments[0].written);
    operands[1] = std::move(pattern.written);
    return result.finish(mysql::fill(flags.every ? kReplaceEvery : kReplaceFirst, operands));
}

/* regexp_instr(s, p) and regexp_substr(s, p), case-sensitive; a substring
 * is NULL where nothing matches (MariaDB's REGEXP_SUBSTR gives an empty
 * text, as for an empty match). The forms PostgreSQL 15 takes with a start
 * position, an occurrence, flags or a group are refused. */
constexpr std::string_view kRegexpInstr = "REGEXP_INSTR($1, $2)";
constexpr std::string_view kRegexpSubstr = "IF(REGEXP_INSTR($1, $2) = 0, NULL, REGEXP_SUBSTR($1, $2))";

build_result* render_regexp_search(builder* self, node_function_call* call, std::string_view form, int type,
                                   int refusal) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() < 2) return as_typed(self, call);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = type;
    if (arguments.size() > 2) return mysql::fail(result, refusal);
    std::array<text, 2> operands{std::move(arguments[0].written), pattern_for_mysql(arguments[1], false).written};
    return result.finish(mysql::fill(form, operands));
}

build_result* render_regexp_instr(builder* self, node_function_call* call) {
    return render_regexp_search(self, call, kRegexpInstr, KESTRANE_TYPE_INT8, detailed::regexp_instr_arguments);
}
build_result* render_regexp_substr(builder* self, node_function_call* call) {
    return render_regexp_search(self, call, kRegexpSubstr, KESTRANE_TYPE_VARCHAR, detailed::regexp_substr_arguments);
}

/* ---- format ---------------------------------------------------------------------------------- */

/*
 * format(f, a, ...) with a literal format: its text, %% for a percent
 * sign, and %s for the next argument (%n$s for the n-th, after which %s
 * takes the one after it), written as PostgreSQL's output function writes
 * it, NULL as an empty text: the pieces joined by CONCAT_WS with an empty
 * separator, which skips a NULL. %I and %L (quoted names and literals), a
 * width and the - flag are refused, as is a format that is no literal; an
 * argument the format does not use is not written; a NULL format gives
 * NULL. A format that asks for
 * more arguments than there are, or that PostgreSQL cannot read, is
 * refused (PostgreSQL rejects the call).
 */
struct format_piece {
    std::string_view text;   /* literal text, when `argument` is negative */
    int argument = -1;       /* the argument written, from 0 (the one after the format) */
};

/* The pieces of a format; the detailed reason of a refusal in `refusal`. */
checked_vector<format_piece> read_format(std::string_view format, std::size_t arguments, int& refusal) {
    checked_vector<format_piece> pieces;
    std::size_t next = 0;
    while (!format.empty()) {
        const std::size_t percent = format.find('%');
        if (percent != 0) pieces.push_back({format.substr(0, percent)});
        if (percent == std::string_view::npos) break;
        format.remove_prefix(percent + 1);
        if (format.starts_with('%')) {
            pieces.push_back({format.substr(0, 1)});
            format.remove_prefix(1);
            continue;
        }
        std::size_t digits = 0;
        while (digits < format.size() && kestrane::ascii_digit(format[digits])) ++digits;
        std::size_t position = next;
        if (digits > 0 && digits < format.size() && format[digits] == '$') {
            position = 0;
            for (std::size_t i = 0; i < digits && position <= arguments; ++i)
                position = position * 10 + static_cast<std::size_t>(format[i] - '0');
            if (position == 0) {
                refusal = detailed::format_specifier;
                return {};
            }
            --position;
            format.remove_prefix(digits + 1);
        }
        if (!format.starts_with('s')) {
            refusal = detailed::format_specifier;
            return {};
        }
        format.remove_prefix(1);
        if (position >= arguments) {
            refusal = detailed::format_arguments;
            return {};
        }
        pieces.push_back({{}, static_cast<int>(position)});
        next = position + 1;
    }
    return pieces;
}

build_result* render_format(builder* self, node_function_call* call) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.empty()) return as_typed(self, call);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = KESTRANE_TYPE_VARCHAR;
    if (is_null_constant(arguments[0].node)) return result.finish(std::move(arguments[0].written));
    const std::optional<checked_string> format = literal_value(arguments[0].node);
    if (!format) return mysql::fail(result, detailed::format_specifier);
    int refusal = 0;
    const checked_vector<format_piece> pieces = read_format(*format, arguments.size() - 1, refusal);
    if (refusal != 0) return mysql::fail(result, refusal);

    /* The arguments' texts, each as often as the format uses it: every use
     * but the last is a copy. */
    std::size_t copied = 0;
    checked_vector<std::size_t> last_use(arguments.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].argument < 0) continue;
        const std::size_t at = static_cast<std::size_t>(pieces[i].argument) + 1;
        if (last_use[at] != pieces.size()) copied += arguments[at].written.view().size();
        last_use[at] = i;
    }
    if (!copies_fit(copied)) return result.release();

    /* Runs of literal text become one literal each. */
    checked_vector<text> texts;
    texts.push_back(text::copy("''"));
    checked_string run;
    bool any_argument = false;
    for (std::size_t i = 0; i <= pieces.size(); ++i) {
        const bool argument_piece = i < pieces.size() && pieces[i].argument >= 0;
        if (i < pieces.size() && !argument_piece) {
            run.append(pieces[i].text);
            continue;
        }
        if (!run.empty()) texts.push_back(mysql_literal(run));
        run.clear();
        if (!argument_piece) break;
        /* An argument the format uses again is copied; its last use takes
         * it over. */
        const std::size_t at = static_cast<std::size_t>(pieces[i].argument) + 1;
        argument& used = arguments[at];
        texts.push_back(postgresql_output(last_use[at] != i ? copy_of(used.written) : std::move(used.written), used));
        any_argument = true;
    }
    if (!any_argument) return result.finish(texts.size() > 1 ? std::move(texts[1]) : std::move(texts[0]));
    return result.finish(call_of("CONCAT_WS", texts));
}

/* ---- bit_xor --------------------------------------------------------------------------------- */

/* As bit_and and bit_or: NULL over no rows (MySQL's gives 0), and the
 * unsigned result read back as signed. */
constexpr std::string_view kBitXor = "IF(COUNT($1) = 0, NULL, CAST(BIT_XOR($1) AS SIGNED))";

build_result* render_bit_xor(builder* self, node_function_call* call) {
    if (call->expressions_list == nullptr || call->expressions_list->expressions_list != nullptr)
        return as_typed(self, call);
    slot_result result;
    node_expression* value = mysql::last_argument(result, call);
    if (value == nullptr) return result.release();
    std::array<text, 1> operand{result.render(self, value)};
    call->sql_type = KESTRANE_TYPE_INT8;
    return result.finish(mysql::fill(kBitXor, operand));
}

/* ---- refused ----------------------------------------------------------------------------------- */

template <int Detail>
build_result* refuse_call(builder*, node_function_call*) {
    slot_result result;
    return mysql::fail(result, Detail);
}

/* ---- the functions, by name ------------------------------------------------------------------ */

#define KESTRANE_MYSQL_SAME_NAME_FUNCTIONS(X)    \
    X(concat, render_concat)                     \
    X(concat_ws, render_concat_ws)               \
    X(greatest, render_greatest)                 \
    X(least, render_least)                       \
    X(regexp_replace, render_regexp_replace)     \
    X(regexp_instr, render_regexp_instr)         \
    X(regexp_substr, render_regexp_substr)       \
    X(format, render_format)                     \
    X(bit_xor, render_bit_xor)                   \
    X(json_object, refuse_call<detailed::json_object>) \
    X(area, refuse_call<detailed::area>)         \
    X(isclosed, refuse_call<detailed::isclosed>) \
    X(isempty, refuse_call<detailed::isempty>)   \
    X(bit_count, refuse_call<detailed::bit_count>)

struct same_name_row {
    std::string_view name;
    mysql::call_rendering render;
};
constexpr std::array kSameNames{
#define KESTRANE_MYSQL_SAME_NAME_ROW(name, render) same_name_row{#name, render},
    KESTRANE_MYSQL_SAME_NAME_FUNCTIONS(KESTRANE_MYSQL_SAME_NAME_ROW)
#undef KESTRANE_MYSQL_SAME_NAME_ROW
};
constexpr kestrane::name_index<kSameNames.size(), kestrane::letter_case::ignored> kSameNameIndex{
    kSameNames, &same_name_row::name};

/* ---- lpad, rpad and replace ------------------------------------------------------------------ */

/*
 * lpad(s, n [, fill]) and rpad: PostgreSQL pads with blanks when no fill
 * is given (MySQL 8 needs one), gives an empty text for a negative length
 * and, where the fill is empty, cuts the text to the length but never pads
 * it; MySQL's give NULL for both. The length is raised to 0 (unless it is
 * an integer literal), and an empty fill cuts with LEFT; a fill that is no
 * literal is tested when the call runs.
 */
struct pad_forms {
    std::string_view plain;      /* a fill that is not empty */
    std::string_view empty_fill; /* a literal empty fill */
    std::string_view any_fill;   /* a fill that is no literal */
};

constexpr pad_forms kLpad{"LPAD($1, $2, $3)", "LEFT($1, $2)",
                          "IF(CHAR_LENGTH($3) = 0, LEFT($1, $2), LPAD($1, $2, $3))"};
constexpr pad_forms kRpad{"RPAD($1, $2, $3)", "LEFT($1, $2)",
                          "IF(CHAR_LENGTH($3) = 0, LEFT($1, $2), RPAD($1, $2, $3))"};

bool is_unsigned_integer_literal(const node_expression* node) {
    while (kestrane::spine::is_parentheses(node)) node = node->expression_1;
    const node_const_generic* constant = kestrane::constant_leaf(node);
    return constant != nullptr && constant->type == KESTRANE_TYPE_UNKNOWN && constant->const_integer != nullptr;
}

/* A known function's call in a form its slot does not rewrite, as typed
 * (see call_as_typed), of the type given. */
build_result* text_call_as_typed(builder* self, node_function_call* call, int type) {
    slot_result result;
    call->sql_type = type;
    return result.finish(mysql::call_as_typed(result, self, call));
}

build_result* render_pad(builder* self, node_function_call* call, const pad_forms& forms) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() != 2 && nodes.size() != 3) return text_call_as_typed(self, call, KESTRANE_TYPE_VARCHAR);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = KESTRANE_TYPE_VARCHAR;
    std::array<text, 3> operands{std::move(arguments[0].written), std::move(arguments[1].written), text::copy("' '")};
    if (!is_unsigned_integer_literal(arguments[1].node)) {
        std::array<text, 2> length{std::move(operands[1]), text::copy("0")};
        operands[1] = call_of("GREATEST", length);
    }
    std::string_view form = forms.plain;
    if (arguments.size() == 3) {
        operands[2] = std::move(arguments[2].written);
        const std::optional<checked_string> fill = literal_value(arguments[2].node);
        if (fill && fill->empty()) form = forms.empty_fill;
        else if (!fill && !is_valued_constant(arguments[2].node) && !is_null_constant(arguments[2].node))
            form = forms.any_fill;
    }
    return result.finish(mysql::fill(form, operands));
}

/*
 * replace(s, from, to) is NULL when any argument is; MySQL's REPLACE
 * gives s unchanged for an empty `from`, even where `to` is NULL. Where
 * `from` may be empty and `to` may be NULL, the NULL is tested first.
 */
constexpr std::string_view kReplaceTested = "IF(($3) IS NULL, NULL, REPLACE($1, $2, $3))";

build_result* render_replace(builder* self, node_function_call* call) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() != 3) return text_call_as_typed(self, call, KESTRANE_TYPE_VARCHAR);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = KESTRANE_TYPE_VARCHAR;
    const std::optional<checked_string> from = literal_value(arguments[1].node);
    const bool safe = (from && !from->empty()) || is_valued_constant(arguments[2].node);
    std::array<text, 3> operands{std::move(arguments[0].written), std::move(arguments[1].written),
                                 std::move(arguments[2].written)};
    return result.finish(mysql::fill(safe ? "REPLACE($1, $2, $3)" : kReplaceTested, operands));
}

/* ---- pi, round, nullif and position ----------------------------------------------------------- */

/* MySQL shows PI(), and any sum or product of it, with six decimals: as a
 * double it has them all. */
build_result* render_pi(builder* self, node_function_call* call) {
    if (call->expressions_list != nullptr) return text_call_as_typed(self, call, KESTRANE_TYPE_FLOAT8);
    slot_result result;
    call->sql_type = KESTRANE_TYPE_FLOAT8;
    return result.finish(text::copy("CAST(PI() AS DOUBLE)"));
}

/* Whether the argument is known to be a double: a cast to one, or a
 * literal typed so. */
bool is_double(const node_expression* node) {
    return cast_to(node, KESTRANE_TYPE_FLOAT8) || cast_to(node, KESTRANE_TYPE_FLOAT);
}

/* round(x, n) rounds a numeric only: PostgreSQL has no round of a double
 * to n decimals, which MySQL's ROUND computes; a double known as such is
 * refused. Every other call is written as typed. */
build_result* render_round(builder* self, node_function_call* call) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() == 2 && nodes[0] != nullptr && is_double(nodes[0])) {
        slot_result result;
        return mysql::fail(result, detailed::round_double);
    }
    return text_call_as_typed(self, call, KESTRANE_TYPE_INT8);
}

/* nullif(a, b) compares as PostgreSQL does (compared_as_postgresql), and
 * is of a's type. */
build_result* render_nullif(builder* self, node_function_call* call) {
    const checked_vector<node_expression*> nodes = argument_nodes(call);
    if (nodes.size() != 2) return text_call_as_typed(self, call, KESTRANE_TYPE_UNKNOWN);
    slot_result result;
    checked_vector<argument> arguments = rendered(result, self, nodes);
    if (arguments.empty()) return result.release();
    call->sql_type = arguments[0].type;
    std::array<text, 2> operands{mysql::compared_as_postgresql(std::move(arguments[0].written), nodes[0]),
                                 mysql::compared_as_postgresql(std::move(arguments[1].written), nodes[1])};
    return result.finish(call_of("NULLIF", operands));
}

/* position(t IN s) searches as PostgreSQL compares, letter case counting
 * (compared_as_postgresql). */
build_result* render_position(builder* self, node_function_call* call) {
    node_in_argument* in = call->in_argument;
    if (in == nullptr) return text_call_as_typed(self, call, KESTRANE_TYPE_INT8);
    slot_result result;
    if (!result.ready(in->expression_1, in->expression_2)) return result.release();
    text needle = mysql::compared_as_postgresql(result.render(self, in->expression_1), in->expression_1);
    text haystack = mysql::compared_as_postgresql(result.render(self, in->expression_2), in->expression_2);
    call->sql_type = KESTRANE_TYPE_INT8;
    return result.finish("POSITION(" + std::move(needle) + " IN " + std::move(haystack) + ")");
}

}  // namespace

text kestrane::mysql::compared_as_postgresql(text written, const node_expression* operand) {
    if (string_literal(operand) == nullptr || !written.present()) return written;
    return "CONVERT(" + std::move(written) + " USING utf8mb4) " KESTRANE_MYSQL_TEXT_COLLATION;
}

mysql::call_rendering kestrane::mysql::same_name_function(const node_function_call* call) {
    if (call->function_name == nullptr || call->function_name->name == nullptr) return nullptr;
    const int row = kSameNameIndex.find(call->function_name->name);
    return row < 0 ? nullptr : kSameNames[static_cast<std::size_t>(row)].render;
}

extern "C" {

build_result* kestrane_function_lpad_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_pad(self, node, kLpad);
}

build_result* kestrane_function_rpad_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_pad(self, node, kRpad);
}

build_result* kestrane_function_replace_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_replace(self, node);
}

build_result* kestrane_function_pi_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_pi(self, node);
}

build_result* kestrane_function_round_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_round(self, node);
}

build_result* kestrane_function_nullif_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_nullif(self, node);
}

build_result* kestrane_function_position_mysql_builder(builder* self, node_function_call* node, void*) {
    return render_position(self, node);
}

}  // extern "C"
