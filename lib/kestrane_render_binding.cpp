#include "kestrane_render_binding.h"

#include <algorithm>
#include <array>
#include <utility>

#include "kestrane_mysql_builder.h"
#include "kestrane_text.h"

namespace kestrane {

namespace {

constexpr role_level l(level at) { return {at, associativity::left}; }
constexpr role_level r(level at) { return {at, associativity::right}; }
constexpr role_level n(level at) { return {at, associativity::none}; }

}  // namespace

/*
 * PostgreSQL 15, loosest first: OR, AND, NOT, IS (IS NULL, IS TRUE, IS
 * DISTINCT FROM, ISNULL), the comparisons, then LIKE ILIKE SIMILAR BETWEEN
 * IN, every other operator (|| << >> & | # ~~ ~ ... and the prefix ones),
 * + -, * / %, ^, unary minus. IS, the comparisons and LIKE's level do not
 * associate: a = b = c is refused, so a = (b = c) keeps its parentheses.
 * The roles MySQL alone has are given the levels of their PostgreSQL
 * kin; no PostgreSQL form uses them.
 */
const grammar postgresql_grammar{
    {
        l(2),  /* disjunction */
        l(2),  /* exclusive_or */
        l(4),  /* conjunction */
        r(6),  /* negation */
        n(8),  /* truth_test */
        n(8),  /* null_test */
        n(10), /* comparison */
        n(12), /* pattern */
        n(12), /* range */
        l(16), /* other_operator */
        l(16), /* bit_or */
        l(16), /* bit_and */
        l(16), /* shift */
        l(18), /* additive */
        l(20), /* multiplicative */
        l(22), /* power */
        r(24), /* unary */
        r(26), /* binary */
    },
    true,
    true,
};

/*
 * MariaDB 10.11, loosest first: OR, XOR, AND, NOT, the comparisons with
 * IS NULL and IS TRUE (one level: a = b IS TRUE is (a = b) IS TRUE, and
 * a IS TRUE = b is (a IS TRUE) = b), then LIKE REGEXP BETWEEN IN, |, &,
 * << >>, + -, * / DIV % MOD, ^, the unary - ~ !, BINARY and COLLATE.
 * Comparisons and LIKE associate to the left (a = b = c is (a = b) = c);
 * NOT begins no operand of a comparison or of an arithmetic operator
 * (a = NOT b is refused), and nothing tighter than a comparison follows
 * IS NULL or IS TRUE (a IS NULL + 1 is refused).
 */
const grammar mysql_grammar{
    {
        l(2),  /* disjunction */
        l(3),  /* exclusive_or */
        l(4),  /* conjunction */
        r(6),  /* negation */
        l(10), /* truth_test */
        l(10), /* null_test */
        l(10), /* comparison */
        l(12), /* pattern */
        l(12), /* range */
        l(14), /* other_operator */
        l(14), /* bit_or */
        l(16), /* bit_and */
        l(18), /* shift */
        l(20), /* additive */
        l(22), /* multiplicative */
        l(24), /* power */
        r(26), /* unary */
        r(28), /* binary */
    },
    false,
    false,
};

const grammar& target_grammar(const builder* self) {
    /* The mysql builder is the one whose string concatenation is MySQL's. */
    return self != nullptr && self->build_operator_concatenate == kestrane_operator_concatenate_mysql_builder
               ? mysql_grammar
               : postgresql_grammar;
}

/*
 * PostgreSQL reads a BETWEEN's lower bound as an expression without AND,
 * OR, NOT, IS NULL, LIKE or BETWEEN (a comparison is admitted), its upper
 * bound at BETWEEN's own level; MariaDB reads the value and the lower bound
 * without comparisons or LIKE, the upper bound with LIKE and BETWEEN.
 */
range_places between_places(const grammar& target) {
    const level at = target.of(role::range).at;
    if (&target == &mysql_grammar) {
        const level bits = target.of(role::bit_or).at;
        return {{0, at, 0}, {bits, bits, 0}, {at, 0, 0}};
    }
    const level comparisons = target.of(role::comparison).at;
    return {{0, static_cast<level>(at + 1), 0},
            {comparisons, comparisons, at},
            {static_cast<level>(at + 1), 0, 0}};
}

/* ---- forms written as text ----------------------------------------------- */

namespace {

/* What a token of a form is, for the places beside it. */
enum class token_kind : std::uint8_t {
    mark,      /* $k */
    operand,   /* a literal, a name, a word such as NULL or DAY */
    open,      /* ( */
    close,     /* ) */
    separator, /* , and words that end an operand: AS FROM FOR THEN ... */
    op,        /* an operator, with its role and shape */
    between,   /* BETWEEN (and NOT BETWEEN) */
    range_and, /* the AND of a BETWEEN */
};

struct token {
    token_kind kind;
    role as = role::comparison;
    operator_shape shape = operator_shape::infix;
    std::size_t at = 0;
    int operand = 0;
    int depth = 0;
};

/* The words that are operators in MySQL's grammar, each with its role and
 * shape; the words of several parts are read by read_word. */
struct word_operator {
    std::string_view word;
    role as;
    operator_shape shape;
};
constexpr std::array kWordOperators{
    word_operator{"OR", role::disjunction, operator_shape::infix},
    word_operator{"XOR", role::exclusive_or, operator_shape::infix},
    word_operator{"AND", role::conjunction, operator_shape::infix},
    word_operator{"NOT", role::negation, operator_shape::prefix},
    word_operator{"LIKE", role::pattern, operator_shape::infix},
    word_operator{"REGEXP", role::pattern, operator_shape::infix},
    word_operator{"RLIKE", role::pattern, operator_shape::infix},
    word_operator{"IN", role::pattern, operator_shape::infix},
    word_operator{"DIV", role::multiplicative, operator_shape::infix},
    word_operator{"MOD", role::multiplicative, operator_shape::infix},
    word_operator{"BINARY", role::binary, operator_shape::prefix},
    word_operator{"COLLATE", role::binary, operator_shape::infix},
};

/* Words after which a new operand begins, or before which one ends. */
constexpr std::array<std::string_view, 13> kSeparatorWords{"AS",   "FROM", "FOR", "THEN",   "ELSE",    "WHEN",    "END",
                                                           "CASE", "USING", "INTERVAL", "ESCAPE", "LEADING", "TRAILING"};

/* The symbol operators, longest first; + and - and the prefix ones are
 * told apart by what stands before them. */
struct symbol_operator {
    std::string_view symbol;
    role as;
};
constexpr std::array kSymbolOperators{
    symbol_operator{"<=>", role::comparison}, symbol_operator{"<=", role::comparison},
    symbol_operator{">=", role::comparison},  symbol_operator{"<>", role::comparison},
    symbol_operator{"!=", role::comparison},  symbol_operator{"<<", role::shift},
    symbol_operator{">>", role::shift},       symbol_operator{"||", role::disjunction},
    symbol_operator{"&&", role::conjunction}, symbol_operator{"=", role::comparison},
    symbol_operator{"<", role::comparison},   symbol_operator{">", role::comparison},
    symbol_operator{"|", role::bit_or},       symbol_operator{"&", role::bit_and},
    symbol_operator{"^", role::power},        symbol_operator{"+", role::additive},
    symbol_operator{"-", role::additive},     symbol_operator{"*", role::multiplicative},
    symbol_operator{"/", role::multiplicative}, symbol_operator{"%", role::multiplicative},
    symbol_operator{"~", role::unary},        symbol_operator{"!", role::unary},
};

/* A letter of a word of the form: an ASCII letter or '_'. */
bool is_letter(char c) { return kestrane::ascii_letter(c) || c == '_'; }
using kestrane::ascii_digit;

/* Whether a token may be followed by an operand rather than an operator:
 * then + - ~ ! before it are prefix operators. */
bool operand_may_follow(const token* before) {
    return before == nullptr || before->kind == token_kind::open || before->kind == token_kind::separator ||
           before->kind == token_kind::op || before->kind == token_kind::between ||
           before->kind == token_kind::range_and;
}

/*
 * The tokens of a form, at most `capacity`: marks, operands, parentheses,
 * separators and operators with their roles. The forms are the library's
 * own, so anything not understood is read as an operand, which separates
 * nothing and binds nothing.
 */
template <std::size_t Capacity>
std::size_t tokenize(std::string_view form, std::array<token, Capacity>& tokens) {
    std::size_t count = 0;
    int depth = 0;
    /* Per depth, whether a BETWEEN waits for its AND. */
    std::array<bool, 16> pending_between{};
    auto add = [&](token t) {
        if (count < Capacity) tokens[count++] = t;
    };
    auto last = [&]() -> const token* { return count == 0 ? nullptr : &tokens[count - 1]; };
    std::size_t i = 0;
    while (i < form.size()) {
        const char c = form[i];
        const std::size_t start = i;
        if (c == ' ') {
            ++i;
        } else if (form.substr(i).starts_with("/*")) {
            /* A comment (MySQL's versioned ones among them, which hold a
             * name for one server only) separates nothing and binds
             * nothing. */
            const std::size_t end = form.find("*/", i + 2);
            i = end == std::string_view::npos ? form.size() : end + 2;
        } else if (c == '$' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
            add({token_kind::mark, role::comparison, operator_shape::infix, start, form[i + 1] - '1', depth});
            i += 2;
        } else if (c == '(') {
            add({token_kind::open, role::comparison, operator_shape::infix, start, 0, depth});
            ++depth;
            if (depth < static_cast<int>(pending_between.size())) pending_between[depth] = false;
            ++i;
        } else if (c == ')') {
            if (depth > 0) --depth;
            add({token_kind::close, role::comparison, operator_shape::infix, start, 0, depth});
            ++i;
        } else if (c == ',') {
            add({token_kind::separator, role::comparison, operator_shape::infix, start, 0, depth});
            ++i;
        } else if (c == '\'') {
            ++i;
            while (i < form.size()) {
                if (form[i] == '\'' && !(i + 1 < form.size() && form[i + 1] == '\'')) break;
                i += form[i] == '\'' ? 2 : 1;
            }
            ++i;
            add({token_kind::operand, role::comparison, operator_shape::infix, start, 0, depth});
        } else if (ascii_digit(c) || (c == '.' && i + 1 < form.size() && ascii_digit(form[i + 1]))) {
            while (i < form.size() && (ascii_digit(form[i]) || form[i] == '.' || form[i] == 'E' || form[i] == 'e')) ++i;
            add({token_kind::operand, role::comparison, operator_shape::infix, start, 0, depth});
        } else if (is_letter(c)) {
            while (i < form.size() && (is_letter(form[i]) || ascii_digit(form[i]))) ++i;
            const std::string_view word = form.substr(start, i - start);
            auto next_word = [&](std::size_t from) {
                while (from < form.size() && form[from] == ' ') ++from;
                std::size_t end = from;
                while (end < form.size() && is_letter(form[end])) ++end;
                return std::pair{form.substr(from, end - from), end};
            };
            const bool pending = depth < static_cast<int>(pending_between.size()) && pending_between[depth];
            if (equals_ignore_case(word, "IS")) {
                /* IS [NOT] NULL is a comparison, IS [NOT] TRUE/FALSE/UNKNOWN a
                 * truth test; both follow their operand. */
                auto after = next_word(i);
                if (equals_ignore_case(after.first, "NOT")) after = next_word(after.second);
                i = after.second;
                add({token_kind::op, equals_ignore_case(after.first, "NULL") ? role::null_test : role::truth_test,
                     operator_shape::postfix, start, 0, depth});
            } else if (equals_ignore_case(word, "AND") && pending) {
                pending_between[depth] = false;
                add({token_kind::range_and, role::range, operator_shape::infix, start, 0, depth});
            } else if (equals_ignore_case(word, "BETWEEN") ||
                       (equals_ignore_case(word, "NOT") && equals_ignore_case(next_word(i).first, "BETWEEN"))) {
                if (equals_ignore_case(word, "NOT")) i = next_word(i).second;
                if (depth < static_cast<int>(pending_between.size())) pending_between[depth] = true;
                add({token_kind::between, role::range, operator_shape::infix, start, 0, depth});
            } else if (equals_ignore_case(word, "NOT") && !operand_may_follow(last())) {
                /* NOT LIKE, NOT REGEXP, NOT IN: the word after it is the
                 * operator. */
                continue;
            } else {
                const auto found = std::find_if(kWordOperators.begin(), kWordOperators.end(),
                                                [&](const word_operator& o) { return equals_ignore_case(word, o.word); });
                if (found != kWordOperators.end()) {
                    add({token_kind::op, found->as, found->shape, start, 0, depth});
                } else if (std::any_of(kSeparatorWords.begin(), kSeparatorWords.end(),
                                       [&](std::string_view w) { return equals_ignore_case(word, w); })) {
                    add({token_kind::separator, role::comparison, operator_shape::infix, start, 0, depth});
                } else {
                    add({token_kind::operand, role::comparison, operator_shape::infix, start, 0, depth});
                }
            }
        } else {
            const auto found = std::find_if(kSymbolOperators.begin(), kSymbolOperators.end(),
                                            [&](const symbol_operator& o) { return form.substr(i).starts_with(o.symbol); });
            if (found == kSymbolOperators.end()) {
                ++i;
                add({token_kind::operand, role::comparison, operator_shape::infix, start, 0, depth});
                continue;
            }
            i += found->symbol.size();
            const bool prefix = operand_may_follow(last());
            if (found->as == role::unary || (prefix && (found->symbol == "-" || found->symbol == "+")))
                add({token_kind::op, role::unary, operator_shape::prefix, start, 0, depth});
            else
                add({token_kind::op, found->as, operator_shape::infix, start, 0, depth});
        }
    }
    return count;
}

}  // namespace

const form_reading& read_form_once(const grammar& target, std::string_view form) {
    /* The forms are few and short, and each is filled over and over: the
     * readings of the latest ones are kept, by the form's text, in a small
     * table of this thread's. */
    struct kept {
        const grammar* target = nullptr;
        std::size_t size = 0;
        char text[160];
        form_reading reading;
    };
    static thread_local std::array<kept, 32> table;
    thread_local static form_reading uncached;
    if (form.size() > sizeof(kept::text)) return uncached = read_form(target, form);
    std::size_t hash = form.size() * 31 + static_cast<std::size_t>(&target == &mysql_grammar);
    for (char c : form) hash = hash * 131 + static_cast<unsigned char>(c);
    kept& slot = table[hash % table.size()];
    if (slot.target != &target || slot.size != form.size() || form.compare(0, form.size(), slot.text, slot.size) != 0) {
        slot.target = &target;
        slot.size = form.size();
        std::copy(form.begin(), form.end(), slot.text);
        slot.reading = read_form(target, form);
    }
    return slot.reading;
}

form_reading read_form(const grammar& target, std::string_view form) {
    std::array<token, 96> tokens{};
    const std::size_t count = tokenize(form, tokens);
    const range_places range = between_places(target);
    form_reading reading;

    /* How the form binds: as its operators outside parentheses do, each
     * at its level; a form that is one call or one parenthesised whole
     * binds as an atom. */
    bool outside = false;
    for (std::size_t t = 0; t < count; ++t) {
        const token& at = tokens[t];
        if (at.depth != 0) continue;
        if (at.kind != token_kind::op && at.kind != token_kind::between && at.kind != token_kind::range_and) {
            if (at.kind == token_kind::mark || at.kind == token_kind::operand || at.kind == token_kind::separator)
                outside = true;
            continue;
        }
        outside = true;
        const level lv = target.of(at.as).at;
        if (at.kind == token_kind::op && at.shape == operator_shape::prefix) {
            reading.own.right = std::min(reading.own.right, lv);
            if (t == 0 && at.as == role::negation && !target.negation_starts_operand)
                reading.own.left = std::min(reading.own.left, lv);
        } else if (at.kind == token_kind::op && at.shape == operator_shape::postfix) {
            reading.own.left = std::min(reading.own.left, lv);
            if (!target.operator_follows_postfix) reading.own.right = std::min(reading.own.right, lv);
        } else {
            reading.own.left = std::min(reading.own.left, lv);
            reading.own.right = std::min(reading.own.right, lv);
        }
    }
    if (!outside) reading.own = binding{};

    for (std::size_t t = 0; t < count && reading.count < form_reading::kMaxMarks; ++t) {
        const token& at = tokens[t];
        if (at.kind != token_kind::mark) continue;
        form_reading::mark& mark = reading.marks[reading.count++];
        mark.at = at.at;
        mark.operand = at.operand;
        const token* before = t > 0 && tokens[t - 1].depth == at.depth ? &tokens[t - 1] : nullptr;
        const token* after = t + 1 < count && tokens[t + 1].depth == at.depth ? &tokens[t + 1] : nullptr;
        mark.at_start = at.depth == 0 && t == 0;
        mark.at_end = at.depth == 0 && t + 1 == count;
        if (before != nullptr) {
            if (before->kind == token_kind::op && before->shape != operator_shape::postfix)
                mark.needs.left = need_after(target, before->as);
            else if (before->kind == token_kind::between)
                mark.needs.left = range.low.left;
            else if (before->kind == token_kind::range_and)
                mark.needs.left = range.high.left;
        }
        if (after != nullptr) {
            if (after->kind == token_kind::op && after->shape != operator_shape::prefix)
                mark.needs.right = need_before(target, after->as);
            else if (after->kind == token_kind::between)
                mark.needs.right = range.value.right;
            else if (after->kind == token_kind::range_and)
                mark.needs.right = range.low.right;
        }
    }
    return reading;
}

}  // namespace kestrane
