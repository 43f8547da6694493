// Operators group as PostgreSQL 15 groups them: generated expressions that
// mix two or three operators of different families are parsed, and their
// trees compared with what a small model of PostgreSQL's precedence table
// builds. The postgresql output of every such expression parses into the
// same tree again, whatever parentheses it had to add.
//
// The pattern keywords with an ESCAPE part take part too. PostgreSQL's
// escape is an expression that runs on over every operator binding tighter
// than ESCAPE; the grammar's escape is a literal alone, so it must refuse
// such an operator after the literal, and read a looser one as PostgreSQL
// does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrane.h"
#include "kestrane_parser.h"
#include "parse_tree_dump.h"

namespace {

// ---- the model: PostgreSQL 15's levels, loosest first ----------------------

enum class Shape { infix, prefix, postfix, range, escape };
enum class Assoc { left, right, none };

struct Operator {
    std::string_view spelling;
    Shape shape;
    int level;
    Assoc assoc;
    std::string_view tree;   // the operator's name in the tree
    std::string_view extra;  // a part the tree names besides the operands
};

// OR, AND, NOT, IS, comparisons, LIKE and BETWEEN, every other operator
// (and the prefix ones among them), + -, * / %, ^, unary minus. IS, the
// comparisons and LIKE's level do not associate.
const std::vector<Operator> kOperators = {
    {"OR", Shape::infix, 1, Assoc::left, "or", ""},
    {"AND", Shape::infix, 2, Assoc::left, "and", ""},
    {"NOT", Shape::prefix, 3, Assoc::right, "not", ""},
    {"IS DISTINCT FROM", Shape::infix, 4, Assoc::none, "distinct_from", ""},
    {"IS NULL", Shape::postfix, 4, Assoc::none, "is_null", ""},
    {"NOTNULL", Shape::postfix, 4, Assoc::none, "is_not_null", ""},
    {"IS TRUE", Shape::postfix, 4, Assoc::none, "is", "const_boolean=TRUE"},
    {"IS NOT FALSE", Shape::postfix, 4, Assoc::none, "is_not", "const_boolean=FALSE"},
    {"=", Shape::infix, 5, Assoc::none, "equal", ""},
    {"<>", Shape::infix, 5, Assoc::none, "not_equal", ""},
    {"<", Shape::infix, 5, Assoc::none, "lesser", ""},
    {">=", Shape::infix, 5, Assoc::none, "not_lesser", ""},
    {"LIKE", Shape::infix, 6, Assoc::none, "like", ""},
    {"NOT ILIKE", Shape::infix, 6, Assoc::none, "not_ilike", ""},
    {"SIMILAR TO", Shape::infix, 6, Assoc::none, "similar_to", ""},
    {"BETWEEN", Shape::range, 6, Assoc::none, "between", ""},
    {"NOT BETWEEN", Shape::range, 6, Assoc::none, "not_between", ""},
    {"||", Shape::infix, 8, Assoc::left, "concatenate", ""},
    {"<<", Shape::infix, 8, Assoc::left, "shift_left", ""},
    {"&", Shape::infix, 8, Assoc::left, "bitwise_and", ""},
    {"|", Shape::infix, 8, Assoc::left, "bitwise_or", ""},
    {"#", Shape::infix, 8, Assoc::left, "bitwise_xor", ""},
    {"~~", Shape::infix, 8, Assoc::left, "like", ""},
    {"!~~*", Shape::infix, 8, Assoc::left, "not_ilike", ""},
    {"~", Shape::infix, 8, Assoc::left, "regex", ""},
    {"!~*", Shape::infix, 8, Assoc::left, "not_iregex", ""},
    {"@", Shape::prefix, 8, Assoc::left, "abs", ""},
    {"|/", Shape::prefix, 8, Assoc::left, "square_root", ""},
    {"~", Shape::prefix, 8, Assoc::left, "bitwise_not", ""},
    {"+", Shape::infix, 9, Assoc::left, "addition", ""},
    {"-", Shape::infix, 9, Assoc::left, "substraction", ""},
    {"*", Shape::infix, 10, Assoc::left, "multiplicity", ""},
    {"%", Shape::infix, 10, Assoc::left, "modulo", ""},
    {"^", Shape::infix, 11, Assoc::left, "power", ""},
    {"-", Shape::prefix, 12, Assoc::right, "uminus", ""},
};

// The ESCAPE part of a pattern keyword (LIKE, NOT ILIKE, SIMILAR TO above),
// between their level and the other operators'; and two operators that
// generated expressions write only right after its literal, where they
// would extend PostgreSQL's escape: a cast, and the postfix factorial that
// PostgreSQL 15 no longer has.
const Operator kEscape{"ESCAPE 'x'", Shape::escape, 7, Assoc::none, "", "escape='x'"};
const std::vector<Operator> kEscapeOnly = {
    {"::text", Shape::postfix, 13, Assoc::left, "cast", ""},
    {"!", Shape::postfix, 13, Assoc::left, "factorial", ""},
};

bool takes_escape(const Operator& op) { return op.shape == Shape::infix && op.level == 6; }

// A token of a generated expression: an operand or an operator.
struct Token {
    const Operator* op = nullptr;  // NULL for an operand
    std::string operand;
};

// Builds the tree PostgreSQL reads in the tokens, in the notation of
// parse_tree_dump.h; nothing when PostgreSQL refuses them (two operators of
// a level that does not associate, side by side; an ESCAPE that no pattern
// keyword takes), or when it reads an escape that is more than the literal.
class Model {
public:
    explicit Model(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::optional<std::string> tree() {
        std::optional<std::string> built = expression(0);
        if (!built || at_ != tokens_.size()) return std::nullopt;
        return built;
    }

    // Whether PostgreSQL's escape took an operator after the literal.
    bool escape_is_expression() const { return escape_is_expression_; }

private:
    const Operator* next_operator() const { return at_ < tokens_.size() ? tokens_[at_].op : nullptr; }

    std::optional<std::string> operand() {
        if (at_ >= tokens_.size()) return std::nullopt;
        const Token& token = tokens_[at_++];
        if (token.op == nullptr) return token.operand;
        if (token.op->shape != Shape::prefix) return std::nullopt;
        const Operator& op = *token.op;
        std::optional<std::string> inner = expression(op.assoc == Assoc::right ? op.level : op.level + 1);
        if (!inner) return std::nullopt;
        return std::string(op.tree) + "(" + *inner + ")";
    }

    // The expression from here on that holds no operator looser than
    // `lowest`.
    std::optional<std::string> expression(int lowest) {
        std::optional<std::string> left = operand();
        while (left) {
            const Operator* op = next_operator();
            // An ESCAPE ends every operand up to the pattern keyword that
            // takes it.
            if (op == nullptr || op->shape == Shape::prefix || op->shape == Shape::escape || op->level < lowest)
                break;
            ++at_;
            if (op->shape == Shape::postfix) {
                left = std::string(op->tree) + "(" + *left + (op->extra.empty() ? "" : ", ") +
                       std::string(op->extra) + ")";
                continue;
            }
            std::string parts = *left;
            if (op->shape == Shape::range) {
                // The lower bound is a plain operand in these expressions.
                if (at_ + 1 >= tokens_.size() || tokens_[at_].op != nullptr || tokens_[at_ + 1].op == nullptr ||
                    tokens_[at_ + 1].op->spelling != "AND")
                    return std::nullopt;
                parts += ", " + tokens_[at_].operand;
                at_ += 2;
            }
            std::optional<std::string> right = expression(op->assoc == Assoc::right ? op->level : op->level + 1);
            if (!right) return std::nullopt;
            std::string extra;
            if (takes_escape(*op) && next_operator() == &kEscape) {
                ++at_;
                extra = ", " + std::string(kEscape.extra);
                // The escape runs on over an operator that binds tighter
                // than the pattern keyword.
                const Operator* after = next_operator();
                if (after != nullptr && after->shape != Shape::prefix && after->level > op->level) {
                    escape_is_expression_ = true;
                    return std::nullopt;
                }
            }
            left = std::string(op->tree) + "(" + parts + ", " + *right + extra + ")";
            const Operator* after = next_operator();
            if (op->assoc == Assoc::none && after != nullptr && after->shape != Shape::prefix &&
                after->level == op->level)
                return std::nullopt;
        }
        return left;
    }

    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
    bool escape_is_expression_ = false;
};

// ---- the expressions ----------------------------------------------------------

const Operator kRangeAnd{"AND", Shape::infix, 2, Assoc::left, "and", ""};

struct Generated {
    std::string text;
    std::vector<Token> tokens;
    // An operator binding tighter than ESCAPE right after the literal of
    // one: the grammar refuses the expression, whoever else would take it.
    bool escape_extended = false;
};

class Builder {
public:
    Builder& operand(const char* name) {
        add_text(name);
        made_.tokens.push_back({nullptr, name});
        return *this;
    }
    Builder& op(const Operator& op) {
        if (!made_.tokens.empty() && made_.tokens.back().op == &kEscape && op.shape != Shape::prefix &&
            op.level > kEscape.level)
            made_.escape_extended = true;
        add_text(op.spelling);
        made_.tokens.push_back({&op, ""});
        if (op.shape == Shape::range) {
            operand("l");
            add_text("AND");
            made_.tokens.push_back({&kRangeAnd, ""});
        }
        return *this;
    }
    Generated take() { return std::move(made_); }

private:
    void add_text(std::string_view piece) {
        if (!made_.text.empty()) made_.text += ' ';
        made_.text += piece;
    }
    Generated made_;
};

bool is_binary(const Operator& op) { return op.shape == Shape::infix || op.shape == Shape::range; }

// Two operators side by side, a prefix operator before or between, a
// postfix operator after or between; and a sample of three binary ones.
std::vector<Generated> generated_expressions() {
    std::vector<Generated> made;
    for (const Operator& first : kOperators) {
        for (const Operator& second : kOperators) {
            if (is_binary(first) && is_binary(second))
                made.push_back(Builder().operand("a").op(first).operand("b").op(second).operand("c").take());
            if (first.shape == Shape::prefix && is_binary(second))
                made.push_back(Builder().op(first).operand("a").op(second).operand("b").take());
            if (is_binary(first) && second.shape == Shape::prefix)
                made.push_back(Builder().operand("a").op(first).op(second).operand("b").take());
            if (is_binary(first) && second.shape == Shape::postfix) {
                made.push_back(Builder().operand("a").op(first).operand("b").op(second).take());
                made.push_back(Builder().operand("a").op(second).op(first).operand("b").take());
            }
        }
    }
    // A pattern keyword with an ESCAPE part: each operator after the
    // literal, before the keyword, inside the pattern, and a prefix one
    // beginning the pattern.
    std::vector<const Operator*> after_escape;
    for (const Operator& op : kOperators) after_escape.push_back(&op);
    for (const Operator& op : kEscapeOnly) after_escape.push_back(&op);
    for (const Operator& pattern : kOperators) {
        if (!takes_escape(pattern)) continue;
        for (const Operator* other : after_escape) {
            const Operator& op = *other;
            if (is_binary(op)) {
                made.push_back(Builder().operand("a").op(pattern).operand("b").op(kEscape).op(op).operand("c").take());
                if (op.level < 13) {
                    made.push_back(
                        Builder().operand("a").op(op).operand("b").op(pattern).operand("c").op(kEscape).take());
                    made.push_back(
                        Builder().operand("a").op(pattern).operand("b").op(op).operand("c").op(kEscape).take());
                }
            } else if (op.shape == Shape::postfix) {
                made.push_back(Builder().operand("a").op(pattern).operand("b").op(kEscape).op(op).take());
                if (op.level < 13)
                    made.push_back(Builder().operand("a").op(pattern).operand("b").op(op).op(kEscape).take());
            } else {
                made.push_back(Builder().operand("a").op(pattern).op(op).operand("b").op(kEscape).take());
            }
        }
    }
    std::size_t pick = 0;
    for (const Operator& first : kOperators)
        for (const Operator& second : kOperators)
            for (const Operator& third : kOperators)
                if (is_binary(first) && is_binary(second) && is_binary(third) && ++pick % 2 == 0)
                    made.push_back(Builder()
                                       .operand("a")
                                       .op(first)
                                       .operand("b")
                                       .op(second)
                                       .operand("c")
                                       .op(third)
                                       .operand("d")
                                       .take());
    return made;
}

// ---- the parser's side ----------------------------------------------------------

const node_expression* selected(const node_main* main) {
    return main->select->distinct_select_list->select_list->select_item->expression;
}

// The tree of SELECT <text>, nothing when it does not parse.
std::optional<std::string> parsed_tree(const std::string& text) {
    testing::internal::CaptureStdout();
    const int result = kestrane_parse(("SELECT " + text).c_str());
    testing::internal::GetCapturedStdout();
    std::optional<std::string> tree;
    if (result == 0 && kestrane_root != nullptr) tree = kestrane_test::dump(selected(kestrane_root));
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    return tree;
}

// The tree with every parenthesised expression taken away: what the
// parentheses that an output added leave of it.
std::string without_parentheses(std::string tree) {
    std::string out;
    std::vector<bool> dropped;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const char c = tree[i];
        const bool opens_group = c == '(' && (i == 0 || tree[i - 1] == '(' || tree[i - 1] == ' ');
        if (c == '(') {
            dropped.push_back(opens_group);
            if (!opens_group) out += c;
        } else if (c == ')') {
            const bool was_dropped = !dropped.empty() && dropped.back();
            if (!dropped.empty()) dropped.pop_back();
            if (!was_dropped) out += c;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(OperatorGrouping, TreesGroupAsPostgresqlDoes) {
    int compared = 0, refused = 0, escapes = 0, escapes_refused = 0;
    for (const Generated& expression : generated_expressions()) {
        Model model(expression.tokens);
        const std::optional<std::string> expected = model.tree();
        const bool has_escape = expression.text.find("ESCAPE") != std::string::npos;
        if (expression.escape_extended || model.escape_is_expression()) {
            EXPECT_TRUE(expression.escape_extended && !parsed_tree(expression.text)) << expression.text;
            ++escapes_refused;
            continue;
        }
        if (!expected) {
            ++refused;
            continue;
        }
        EXPECT_EQ(parsed_tree(expression.text), expected) << expression.text;
        ++compared;
        if (has_escape) ++escapes;
    }
    // Most pairs are read by PostgreSQL; the model refuses those of a level
    // that does not associate. Of the ESCAPE parts, those followed by one
    // of the many operators that bind tighter are refused, and the others
    // mostly grouped.
    EXPECT_GT(compared, 8000);
    EXPECT_GT(refused, 100);
    EXPECT_GT(escapes, 120);
    EXPECT_GT(escapes_refused, 40);
}

// The postgresql output of an expression means what the expression means:
// parsed again, it gives the same tree, up to the parentheses the output
// added where a form it writes otherwise (LIKE for ~~) would regroup, or
// where PostgreSQL would not read two operators side by side.
TEST(OperatorGrouping, PostgresqlOutputParsesIntoTheSameTree) {
    kestrane_init();
    int compared = 0;
    for (const Generated& expression : generated_expressions()) {
        const std::optional<std::string> tree = parsed_tree(expression.text);
        if (!tree) continue;
        char* output = nullptr;
        testing::internal::CaptureStdout();
        std::string query = "SELECT " + expression.text;
        const int result = kestrane_translate_query(query.data(), &output, 0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(result, 0) << expression.text;
        const std::string written = output;
        std::free(output);
        ASSERT_EQ(written.rfind("SELECT ", 0), 0u) << written;
        const std::optional<std::string> again = parsed_tree(written.substr(7));
        ASSERT_TRUE(again) << expression.text << " => " << written;
        EXPECT_EQ(without_parentheses(*again), *tree) << expression.text << " => " << written;
        ++compared;
    }
    EXPECT_GT(compared, 8000);
}

}  // namespace

// ---- chains of operators that do not associate ----------------------------------

namespace chains {

// The members of the sets that do not associate which the table above
// leaves out, at PostgreSQL's levels.
const std::vector<Operator> kMoreMembers = {
    {">", Shape::infix, 5, Assoc::none, "greater", ""},
    {"ILIKE", Shape::infix, 6, Assoc::none, "ilike", ""},
    {"NOT LIKE", Shape::infix, 6, Assoc::none, "not_like", ""},
    {"NOT SIMILAR TO", Shape::infix, 6, Assoc::none, "not_similar_to", ""},
    {"~~*", Shape::infix, 8, Assoc::left, "ilike", ""},
};

// The language's own levels, which it read long before PostgreSQL's: the
// level of an operator's token (what the next operator is compared with),
// that of the production it completes (what it is compared against), and
// how a level associates. 0 is no level: a token or a production of no
// level always lets the operand before the token grow.
struct OwnLevel {
    std::string_view spelling;
    int token;
    int production;
    Assoc assoc;
};
const OwnLevel kOwnLevels[] = {
    {"OR", 1, 1, Assoc::left},          {"AND", 2, 2, Assoc::left},         {"=", 4, 4, Assoc::right},
    {"<", 5, 5, Assoc::none},           {">", 5, 5, Assoc::none},           {"LIKE", 6, 6, Assoc::none},
    {"ILIKE", 6, 6, Assoc::none},       {"~~", 6, 6, Assoc::none},          {"~~*", 6, 6, Assoc::none},
    {"!~*", 6, 6, Assoc::none},         {"~", 0, 6, Assoc::none},           {"!~~*", 0, 6, Assoc::none},
    {"SIMILAR TO", 0, 6, Assoc::none},  {"NOT LIKE", 3, 6, Assoc::none},    {"NOT ILIKE", 3, 6, Assoc::none},
    {"NOT SIMILAR TO", 3, 6, Assoc::none}, {"BETWEEN", 7, 7, Assoc::none},  {"NOT BETWEEN", 3, 7, Assoc::none},
    {"<>", 8, 8, Assoc::left},          {">=", 8, 8, Assoc::left},          {"||", 8, 8, Assoc::left},
    {"<<", 8, 8, Assoc::left},          {"+", 10, 10, Assoc::left},         {"-", 10, 10, Assoc::left},
    {"*", 11, 11, Assoc::left},         {"%", 11, 11, Assoc::left},         {"^", 12, 12, Assoc::left},
    {"&", 0, 0, Assoc::none},           {"|", 0, 0, Assoc::none},           {"#", 0, 0, Assoc::none},
    {"IS DISTINCT FROM", 9, 0, Assoc::none},
};

const OwnLevel& own_level(const Operator& op) {
    for (const OwnLevel& level : kOwnLevels)
        if (level.spelling == op.spelling) return level;
    ADD_FAILURE() << "no level of its own for " << op.spelling;
    return kOwnLevels[0];
}

// Whether the language's own levels refuse `second` where it stands in the
// tokens, while the last operand of `first` is still being read: whether
// the operator whose last operand is being read there (`first`, or one
// inside that operand) has the level of `second`, which does not associate. A shift-reduce reading of infix operators and
// ranges between plain operands, with prefix operators (which bind tightest
// there) and an ESCAPE part, which completes the pattern operator it
// follows. Two other operators that may not stand side by side are read as
// one operand (the pair is judged as if they were in parentheses).
bool own_levels_refuse(const std::vector<Token>& tokens, const Operator* first, const Operator* second) {
    std::vector<const Operator*> pending;  // operators whose last operand is being read
    std::size_t at = 0;
    auto prefixes_and_operand = [&] {
        while (at < tokens.size() && tokens[at].op != nullptr && tokens[at].op->shape == Shape::prefix) ++at;
        ++at;  // the operand
    };
    prefixes_and_operand();
    while (at < tokens.size()) {
        const Operator& next = *tokens[at].op;
        if (next.shape == Shape::escape) {
            // Only the pattern operator whose pattern ends here takes it; it
            // is then complete, whatever comes next.
            if (!pending.empty() && own_level(*pending.back()).production == 6) pending.pop_back();
            ++at;
            continue;
        }
        const int token = own_level(next).token;
        while (!pending.empty()) {
            const OwnLevel& open = own_level(*pending.back());
            if (open.production == 0 || token == 0 || token > open.production) break;
            if (token == open.production) {
                if (open.assoc == Assoc::none && &next == second)
                    return std::find(pending.begin(), pending.end(), first) != pending.end();
                if (open.assoc != Assoc::left) break;
            }
            pending.pop_back();
        }
        pending.push_back(&next);
        ++at;
        if (next.shape == Shape::range) at += 2;  // the lower bound and its AND
        prefixes_and_operand();
    }
    return false;
}

// The sets of operators of one level that does not associate, written with
// their keywords or as < and >: 1 the comparisons, 2 the patterns, 3 the
// ranges; 0 for any other operator.
int chain_set(const Operator& op) {
    constexpr std::pair<std::string_view, int> kMembers[] = {
        {"<", 1},       {">", 1},          {"LIKE", 2},       {"NOT LIKE", 2},       {"ILIKE", 2},
        {"NOT ILIKE", 2}, {"SIMILAR TO", 2}, {"NOT SIMILAR TO", 2}, {"BETWEEN", 3}, {"NOT BETWEEN", 3},
    };
    for (const auto& [member, set] : kMembers)
        if (op.spelling == member) return set;
    return 0;
}

}  // namespace chains

// Two operators of one of the levels that do not associate, side by side:
// a syntax error exactly where PostgreSQL refuses the expression and the
// language's own levels refuse it at the second of two operators of one
// set. Where only one of them does, it
// parses: as PostgreSQL groups it when PostgreSQL reads it (the test above),
// else as it always did. Around the pairs: an operator between them, the
// ESCAPE part that completes a pattern, a prefix operator.
TEST(OperatorChains, RefusedWhereBothLevelsRefuse) {
    std::vector<const Operator*> members, between;
    for (const std::vector<Operator>* table : {&kOperators, &chains::kMoreMembers})
        for (const Operator& op : *table) {
            if (is_binary(op)) (chains::chain_set(op) != 0 ? members : between).push_back(&op);
        }
    struct Pair {
        Generated expression;
        const Operator* first;
        const Operator* second;
    };
    std::vector<Pair> made;
    auto add = [&](Builder builder, const Operator* first, const Operator* second) {
        made.push_back({builder.take(), first, second});
    };
    for (const Operator* first : members)
        for (const Operator* second : members) {
            add(Builder().operand("a").op(*first).operand("b").op(*second).operand("c"), first, second);
            for (const Operator* middle : between)
                add(Builder().operand("a").op(*first).operand("b").op(*middle).operand("c").op(*second).operand("d"),
                    first, second);
            if (takes_escape(*first))
                add(Builder().operand("a").op(*first).operand("b").op(kEscape).op(*second).operand("c"), first,
                    second);
            for (const Operator& prefix : kOperators)
                if (prefix.shape == Shape::prefix)
                    add(Builder().operand("a").op(*first).op(prefix).operand("b").op(*second).operand("c"), first,
                        second);
        }
    int refused = 0, read = 0, read_as_always = 0;
    for (const Pair& pair : made) {
        const Generated& expression = pair.expression;
        const bool postgresql_refuses = !Model(expression.tokens).tree().has_value();
        const bool own_levels_refuse = chains::chain_set(*pair.first) == chains::chain_set(*pair.second) &&
                                       chains::own_levels_refuse(expression.tokens, pair.first, pair.second);
        const bool parses = parsed_tree(expression.text).has_value();
        EXPECT_EQ(parses, !(postgresql_refuses && own_levels_refuse))
            << expression.text << " (PostgreSQL " << (postgresql_refuses ? "refuses" : "reads")
            << ", the own levels " << (own_levels_refuse ? "refuse" : "read") << " the pair)";
        if (postgresql_refuses && own_levels_refuse) ++refused;
        else if (postgresql_refuses) ++read_as_always;
        else ++read;
    }
    // Every kind is well represented: chains refused, pairs PostgreSQL reads,
    // and pairs only the language's own levels read.
    EXPECT_GT(refused, 300);
    EXPECT_GT(read, 300);
    EXPECT_GT(read_as_always, 300);
}
