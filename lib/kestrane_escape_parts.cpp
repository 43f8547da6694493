#include "kestrane_escape_parts.h"

#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "kestrane_alloc.h"
#include "kestrane_tree_shape.h"

namespace kestrane::escapes {

namespace {

/* Steps taken by the searches since the parse began, for tests. */
std::size_t steps_counted = 0;

using node_set = std::unordered_set<const node_expression*, std::hash<const node_expression*>,
                                    std::equal_to<const node_expression*>, checked_allocator<const node_expression*>>;

/*
 * How an operator's text holds its operands: the operand its text begins
 * with (`first`: the left operand of an infix, postfix, range, truth or
 * pattern operator, a cast's operand, the operand a held ESCAPE follows)
 * and the operand it ends with (`last`: the right operand of an infix or
 * pattern operator, a prefix operator's operand, a range's upper bound). A
 * range's lower bound and an OVERLAPS pair stand inside their operator's
 * text, as does everything in parentheses, a call or a CASE.
 */
enum class operand_places { infix, prefix, postfix, pattern, range, cast, holder, inside };

constexpr operand_places places_of_form(std::string_view form) {
    if (form == "infix") return operand_places::infix;
    /* The factorial is written before its operand (!! a) or after it
     * (a !); the postfix form binds tighter than any operator, so its
     * operand never ends in one, and both are taken for the prefix form. */
    if (form == "prefix" || form == "call") return operand_places::prefix;
    if (form == "postfix" || form == "truth") return operand_places::postfix;
    if (form == "pattern") return operand_places::pattern;
    if (form == "range") return operand_places::range;
    return operand_places::inside;
}

struct operator_shape {
    std::string_view name;
    operand_places places;
};
constexpr operator_shape kOperatorShapes[] = {
#define KESTRANE_OPERATOR(slot, form, piece, rule, role) {"operator_" #slot, places_of_form(#form)},
#include "kestrane_structure_operators.h"
};

bool is_holder(const node_expression* node) {
    return node != nullptr && node->operator_ == nullptr && !has_leaf(node) && node->escape != nullptr &&
           node->expression_1 != nullptr;
}

bool is_postfix_factorial(const node_expression* node);

operand_places places_of(const node_expression* node) {
    if (node == nullptr) return operand_places::inside;
    if (is_holder(node)) return operand_places::holder;
    if (is_postfix_factorial(node)) return operand_places::postfix;
    if (is_cast_leaf(node)) return operand_places::cast;
    if (node->operator_ == nullptr || has_leaf(node)) return operand_places::inside;
    for (const operator_shape& shape : kOperatorShapes)
        if (shape.name == node->operator_) return shape.places;
    return operand_places::inside;
}

node_expression** first_operand(node_expression* node) {
    switch (places_of(node)) {
        case operand_places::infix:
        case operand_places::postfix:
        case operand_places::pattern:
        case operand_places::range:
        case operand_places::holder: return &node->expression_1;
        case operand_places::cast: return &node->cast_expression->expression;
        default: return nullptr;
    }
}

/* A pattern operator that has an ESCAPE part ends with it. */
node_expression** last_operand(node_expression* node) {
    switch (places_of(node)) {
        case operand_places::infix: return &node->expression_2;
        case operand_places::pattern: return node->escape == nullptr ? &node->expression_2 : nullptr;
        case operand_places::prefix: return &node->expression_1;
        case operand_places::range: return &node->expression_3;
        default: return nullptr;
    }
}

bool is_pattern(const node_expression* node) { return places_of(node) == operand_places::pattern; }

bool takes_escape(const node_expression* node) { return is_pattern(node) && node->escape == nullptr; }

bool is_similar(const node_expression* node) {
    const std::string_view name = node->operator_;
    return name == "operator_similar_to" || name == "operator_not_similar_to";
}

/* What the running parse holds: the number of ESCAPE parts held, and the
 * !~~ operators still without one. */
struct parse_state {
    int held = 0;
    int open_required = 0;
    /* Operators that a search for a taker went through in vain, with all
     * they hold: nothing in them can take an ESCAPE (their operands stay as
     * they are, and no pattern operator gains one it lost), so no later
     * search goes into them again. */
    node_set searched;
    node_set required;
    /* The symbol operators (~~ ~~* !~~*) that took an ESCAPE held in
     * their pattern; a keyword operator whose pattern ends with one takes
     * it from them. */
    node_set symbols_escaped;
    /* The factorials written after an operand while an ESCAPE was held. */
    node_set postfix_factorials;
};
parse_state state;

bool is_postfix_factorial(const node_expression* node) {
    return !state.postfix_factorials.empty() && state.postfix_factorials.contains(node);
}

bool is_required(const node_expression* node) { return state.required.contains(node); }

/* One step of a path down from a root: the node, and whether the path
 * goes on through its first operand (else its last). */
struct step {
    node_expression* node;
    bool via_first;
};

/* Puts the operands back as the path ran before a split. */
void rejoin(const checked_vector<step>& path, node_expression* holder) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        ++steps_counted;
        node_expression* below = i + 1 < path.size() ? path[i + 1].node : holder;
        *(path[i].via_first ? first_operand(path[i].node) : last_operand(path[i].node)) = below;
    }
}

/* An operator whose operands are about to change: a search that went
 * through it in vain says nothing of what it will hold. Every operator
 * above it whose operands change too is on the same path, so no search
 * skips a taker that moves below one of them. */
void forget_searched(const node_expression* node) { state.searched.erase(node); }

/*
 * A tree split where an ESCAPE is held: the text before the ESCAPE (the
 * operators whose text the path ends, and what the holder holds), and the
 * operators whose text goes on after it (`after`, outermost first), which
 * wrap whatever the text before becomes.
 */
struct split {
    node_expression* before = nullptr;
    checked_vector<node_expression*> after;

    split(const checked_vector<step>& path, node_expression* holder) {
        node_expression** attach = &before;
        for (const step& at : path) {
            ++steps_counted;
            forget_searched(at.node);
            if (at.via_first) {
                after.push_back(at.node);
            } else {
                *attach = at.node;
                attach = last_operand(at.node);
            }
        }
        *attach = holder->expression_1;
    }

    node_expression* wrap(node_expression* placed) const {
        for (std::size_t i = after.size(); i-- > 0;) {
            ++steps_counted;
            *first_operand(after[i]) = placed;
            placed = after[i];
        }
        return placed;
    }
};

/* Frees the holder of an ESCAPE that has been placed. */
void release_holder(node_expression* holder) {
    /* Its record may serve a node made later. */
    forget_searched(holder);
    holder->expression_1 = nullptr;
    holder->escape = nullptr;
    kestrane_node_expression_free(holder);
    --state.held;
}

/* The first held ESCAPE in the order of the text, among the operands at
 * the ends of the operators' texts from `root` down, and the path to it;
 * NULL when there is none. */
node_expression* first_holder(node_expression* root, checked_vector<step>& path) {
    /* The operators open on the way down, each at the stage it has
     * reached: 0 before its first operand, 1 after it, 2 in its last. */
    struct frame {
        node_expression* node;
        bool via_first;
        int stage;
    };
    checked_vector<frame> open{{root, false, 0}};
    while (!open.empty()) {
        ++steps_counted;
        node_expression* node = open.back().node;
        const int stage = open.back().stage++;
        if (stage == 0) {
            node_expression** first = first_operand(node);
            if (first != nullptr && *first != nullptr) open.push_back({*first, true, 0});
        } else if (stage == 1) {
            if (is_holder(node)) {
                path.clear();
                for (std::size_t i = 0; i + 1 < open.size(); ++i)
                    path.push_back({open[i].node, open[i + 1].via_first});
                return node;
            }
            node_expression** last = last_operand(node);
            if (last != nullptr && *last != nullptr) open.push_back({*last, false, 0});
        } else {
            open.pop_back();
        }
    }
    return nullptr;
}

/* The deepest held ESCAPE at the very end of `root` (on its right edge,
 * or at the end of what a holder there holds), and the path to it. */
node_expression* last_holder(node_expression* root, checked_vector<step>& path) {
    path.clear();
    node_expression* found = nullptr;
    std::size_t found_depth = 0;
    for (node_expression* node = root; node != nullptr;) {
        ++steps_counted;
        if (is_holder(node)) {
            found = node;
            found_depth = path.size();
            path.push_back({node, true});
            node = node->expression_1;
            continue;
        }
        node_expression** last = last_operand(node);
        if (last == nullptr) break;
        path.push_back({node, false});
        node = *last;
    }
    path.resize(found_depth);
    return found;
}

/* The operands a search for a taker goes through: a held ESCAPE stands
 * between what it holds and what follows, so the search does not reach
 * into it. */
node_expression** searched_first(node_expression* node) { return is_holder(node) ? nullptr : first_operand(node); }

/* Whether a pattern operator without ESCAPE can be reached from `written`
 * through the operands at the ends of the operators' texts, or inside the
 * patterns of pattern operators that have their ESCAPE. */
bool holds_escape_taker(node_expression* written) {
    checked_vector<node_expression*> todo{written};
    while (!todo.empty()) {
        ++steps_counted;
        node_expression* node = todo.back();
        todo.pop_back();
        if (node == nullptr) continue;
        if (takes_escape(node)) return true;
        if (node_expression** first = searched_first(node)) todo.push_back(*first);
        if (is_pattern(node))
            todo.push_back(node->expression_2);
        else if (node_expression** last = last_operand(node))
            todo.push_back(*last);
    }
    return false;
}

/*
 * Where an ESCAPE part written at the end of `written` goes, in forms that
 * PostgreSQL refuses (the pattern operator that PostgreSQL gives it takes
 * it as it is built): the pattern operator that takes it, and how to reach
 * it.
 *
 * A pattern operator without ESCAPE on the right edge of `written` (the
 * chain of operands its text ends with): the first one, but the last
 * SIMILAR TO, the only pattern keyword that may follow another
 * unparenthesised, and which was always the one to take it.
 *
 * Where none stands on the right edge, the ESCAPE follows operators that
 * bind looser than the last pattern operator before it (a ~~ b || c ESCAPE
 * 'x'): that operator takes the ESCAPE and, as its pattern, everything
 * after it. The operators between the root and it whose text it begins move
 * into its pattern; those whose text it ends keep it. A pattern operator
 * that has its ESCAPE already may be that operator too, when an operator in
 * its pattern can take its ESCAPE instead: the ESCAPE parts of two pattern
 * operators, one in the pattern of the other, come in that order.
 */
class escape_place {
public:
    explicit escape_place(node_expression* written) : written_(written) {
        for (node_expression* node = written; node != nullptr;) {
            ++steps_counted;
            if (takes_escape(node) && (edge_taker_ == nullptr || is_similar(node))) edge_taker_ = node;
            node_expression** last = last_operand(node);
            node = last == nullptr ? nullptr : *last;
        }
        if (edge_taker_ == nullptr) find_last_taker();
    }

    bool found() const { return edge_taker_ != nullptr || found_ >= 0; }
    node_expression* taker() const {
        return edge_taker_ != nullptr ? edge_taker_ : visited_[static_cast<std::size_t>(found_)].node;
    }

    /* Gives the ESCAPE to the taker, which has none (any it had has been
     * handed on); the new root of `written`. */
    node_expression* give(node_escape* escape) {
        if (edge_taker_ != nullptr) {
            edge_taker_->escape = escape;
            return written_;
        }
        /* From the taker up: an operator whose text it begins takes the
         * pattern so far as its first operand and becomes the pattern; an
         * operator that it ends holds what now stands for it as its last
         * operand, and the topmost such is the new root. */
        node_expression* taker = visited_[static_cast<std::size_t>(found_)].node;
        node_expression* pattern_text = taker->expression_2;
        node_expression* below = taker;
        node_expression* top = taker;
        forget_searched(taker);
        for (int at = found_; visited_[static_cast<std::size_t>(at)].parent >= 0;) {
            ++steps_counted;
            const visit& step = visited_[static_cast<std::size_t>(at)];
            node_expression* parent = visited_[static_cast<std::size_t>(step.parent)].node;
            forget_searched(parent);
            if (step.via_first) {
                *first_operand(parent) = pattern_text;
                pattern_text = parent;
            } else {
                *last_operand(parent) = below;
                below = parent;
                top = parent;
            }
            at = step.parent;
        }
        taker->expression_2 = pattern_text;
        taker->escape = escape;
        return top;
    }

private:
    struct visit {
        node_expression* node;
        int parent;     /* index in visited_, -1 for the root */
        bool via_first; /* reached through its parent's first operand */
    };

    static bool can_take(node_expression* node) {
        if (takes_escape(node)) return true;
        return is_pattern(node) && holds_escape_taker(node->expression_2);
    }

    /* The last pattern operator that can take the ESCAPE, in the order of
     * the text: a later operand first, then the operator, then its first
     * operand. Each visit keeps how it was reached, for the path. A !~~
     * without ESCAPE comes first: its pattern runs on to its ESCAPE, over
     * the pattern operators after it. */
    void find_last_taker() {
        struct pending {
            visit at;
            int self; /* index in visited_ of a node whose own turn it is, else -1 */
        };
        checked_vector<pending> todo{{{written_, -1, false}, -1}};
        while (!todo.empty()) {
            ++steps_counted;
            const pending next = todo.back();
            todo.pop_back();
            if (next.self >= 0) {
                node_expression* node = visited_[static_cast<std::size_t>(next.self)].node;
                if (takes_escape(node) && is_required(node)) {
                    found_ = next.self;
                    return;
                }
                if (found_ < 0 && can_take(node)) {
                    found_ = next.self;
                    if (state.required.empty()) return;
                }
                continue;
            }
            node_expression* node = next.at.node;
            if (state.searched.contains(node)) continue;
            const int index = static_cast<int>(visited_.size());
            visited_.push_back(next.at);
            if (node_expression** first = searched_first(node); first != nullptr && *first != nullptr)
                todo.push_back({{*first, index, true}, -1});
            todo.push_back({{}, index});
            if (node_expression** last = last_operand(node); last != nullptr && *last != nullptr)
                todo.push_back({{*last, index, false}, -1});
        }
        if (found_ >= 0) return;
        /* Nothing took it: every operator gone through holds nothing that
         * could, but for those on the right edge, which a split of the text
         * at an ESCAPE may have cut short of what follows it. */
        for (const visit& seen : visited_)
            if (!on_right_edge(seen)) state.searched.insert(seen.node);
    }

    bool on_right_edge(const visit& seen) const {
        for (const visit* at = &seen;; at = &visited_[static_cast<std::size_t>(at->parent)]) {
            ++steps_counted;
            if (at->parent < 0) return true;
            if (at->via_first) return false;
        }
    }

    node_expression* written_;
    node_expression* edge_taker_ = nullptr;
    checked_vector<visit> visited_;
    int found_ = -1;
};

/* Places the ESCAPE part `escape`, written at the end of `written` (see
 * escape_place); false, with nothing changed, when no pattern operator can
 * take it. A taker that has its ESCAPE already hands it on into its
 * pattern, and so on down; the deepest is placed first, so that each
 * pattern is complete before the operator above it takes it. */
bool place_at_end(node_expression*& written, node_escape* escape) {
    checked_vector<escape_place> levels;
    levels.emplace_back(written);
    if (!levels.back().found()) return false;
    for (node_expression* taker = levels.back().taker(); taker->escape != nullptr; taker = levels.back().taker()) {
        ++steps_counted;
        levels.emplace_back(taker->expression_2);
    }
    for (std::size_t level = levels.size() - 1; level > 0; --level) {
        ++steps_counted;
        node_expression* above = levels[level - 1].taker();
        above->expression_2 = levels[level].give(std::exchange(above->escape, nullptr));
    }
    written = levels.front().give(escape);
    return true;
}

/* Places the held ESCAPE `holder`, reached from *root by `path`: the text
 * before it takes it as its end, and what follows it wraps the result.
 * False, with nothing changed, when nothing before it can take it. */
bool place_held(node_expression** root, const checked_vector<step>& path, node_expression* holder) {
    split parts(path, holder);
    if (!place_at_end(parts.before, holder->escape)) {
        rejoin(path, holder);
        return false;
    }
    *root = parts.wrap(parts.before);
    release_holder(holder);
    return true;
}

/* Places the ESCAPE parts held at the end of the operand in `slot`, which
 * the text goes on after: those that something in the operand can take. */
void settle_end(node_expression** slot) {
    checked_vector<step> path;
    while (state.held > 0 && *slot != nullptr) {
        ++steps_counted;
        node_expression* holder = last_holder(*slot, path);
        if (holder == nullptr || !place_held(slot, path, holder)) return;
    }
}

/* Places every ESCAPE part held in the expression in `slot`; false when
 * one cannot be placed. */
bool settle_all(node_expression** slot) {
    checked_vector<step> path;
    while (state.held > 0) {
        ++steps_counted;
        node_expression* holder = first_holder(*slot, path);
        if (holder == nullptr) return true;
        if (!place_held(slot, path, holder)) return false;
    }
    return true;
}

/*
 * Every expression of the statement that stands on its own (not as the
 * operand of an operator whose text it begins or ends: an item, a
 * condition, an argument, what parentheses hold, a range's lower bound),
 * visited once each, with `visit` called on the slot that holds it before
 * anything inside it is visited; stops at the first false.
 */
enum class node_kind {
#define KESTRANE_NODE(name) k_##name,
#include "kestrane_structure.h"
};

template <typename Visit>
bool each_standing_expression(node_main* statement, Visit visit) {
    struct item {
        node_kind of;
        void* node;
    };
    checked_vector<item> nodes{{node_kind::k_main, statement}};
    checked_vector<node_expression**> standing;
    checked_vector<node_expression*> region;

    auto add = [&](auto** slot) {
        using node_type = std::remove_pointer_t<std::remove_reference_t<decltype(*slot)>>;
        if (*slot == nullptr) return;
        if constexpr (std::is_same_v<node_type, node_expression>) {
            standing.push_back(slot);
        } else {
#define KESTRANE_NODE(name) \
    if constexpr (std::is_same_v<node_type, node_##name>) nodes.push_back({node_kind::k_##name, *slot});
#include "kestrane_structure.h"
        }
    };

    while (!nodes.empty() || !standing.empty()) {
        ++steps_counted;
        if (!standing.empty()) {
            node_expression** slot = standing.back();
            standing.pop_back();
            if (!visit(slot)) return false;
            /* The operators of this expression, and beside them whatever
             * stands on its own inside it. */
            region.assign(1, *slot);
            while (!region.empty()) {
                ++steps_counted;
                node_expression* node = region.back();
                region.pop_back();
                node_expression** first = first_operand(node);
                node_expression** last = last_operand(node);
                for (node_expression** operand : {&node->expression_1, &node->expression_2, &node->expression_3}) {
                    if (*operand == nullptr) continue;
                    if (operand == first || operand == last)
                        region.push_back(*operand);
                    else
                        standing.push_back(operand);
                }
                if (places_of(node) == operand_places::cast) {
                    region.push_back(node->cast_expression->expression);
                } else {
                    add(&node->cast_expression);
                }
                add(&node->function_call);
                add(&node->column_reference);
                add(&node->const_generic);
                add(&node->case_expression);
                add(&node->const_boolean);
                add(&node->escape);
                add(&node->overlaps_expression_1);
                add(&node->overlaps_expression_2);
            }
            continue;
        }
        const item next = nodes.back();
        nodes.pop_back();
        switch (next.of) {
#define KESTRANE_NODE(name)                                  \
    case node_kind::k_##name: {                              \
        [[maybe_unused]] auto* node = static_cast<node_##name*>(next.node);
#define KESTRANE_CHILD(name, field, child_kind) add(&node->KESTRANE_FIELD_NAME(field));
#define KESTRANE_NODE_END(name) \
    break;                      \
    }
#include "kestrane_structure.h"
        }
    }
    return true;
}

}  // namespace

std::size_t steps_taken() { return steps_counted; }

void begin_parse() {
    steps_counted = 0;
    state.held = 0;
    state.open_required = 0;
    state.searched.clear();
    state.required.clear();
    state.symbols_escaped.clear();
    state.postfix_factorials.clear();
}

void release() {
    begin_parse();
    state = parse_state{};
}

node_expression* postfix_factorial_built(node_expression* node) {
    if (state.held > 0) state.postfix_factorials.insert(node);
    return node;
}

void required_pattern_opened() { ++state.open_required; }
void required_pattern_closed() { --state.open_required; }

node_expression* hold(node_expression* written, node_escape* escape) {
    node_expression* holder = kestrane_node_expression_create();
    holder->expression_1 = written;
    holder->escape = escape;
    ++state.held;
    return holder;
}

namespace {

bool settling() { return state.held > 0 && state.open_required == 0 && state.required.empty(); }

/* The operands of `node` that its text goes on after. */
void settle_operands(node_expression* node) {
    if (node_expression** first = first_operand(node)) settle_end(first);
    if (places_of(node) == operand_places::range) settle_end(&node->expression_2);
}

}  // namespace

/* The first ESCAPE held inside the operand after the operator `node`, at
 * the end of what that operand begins with (a LIKE b <= c ESCAPE 'x' + d:
 * the text goes on after it in the operand), and the path to it; NULL for
 * none, and for one at the very end of the operand, which waits for a
 * pattern operator that may hold the whole of it. */
node_expression* held_inside_last(node_expression* node, checked_vector<step>& path) {
    node_expression** last = last_operand(node);
    if (last == nullptr) return nullptr;
    path.assign(1, {node, false});
    for (node_expression* at = *last; at != nullptr;) {
        ++steps_counted;
        if (is_holder(at)) {
            if (path.size() == 1) return nullptr;
            /* An ESCAPE held at the end of what it holds comes first. */
            checked_vector<step> inside;
            node_expression* deepest = last_holder(at, inside);
            path.insert(path.end(), inside.begin(), inside.end());
            return deepest;
        }
        node_expression** first = first_operand(at);
        if (first == nullptr) return nullptr;
        path.push_back({at, true});
        at = *first;
    }
    return nullptr;
}

node_expression* operator_built(node_expression* node) {
    node_expression* root = node;
    checked_vector<step> path;
    for (bool placed = true; placed && settling();) {
        settle_operands(root);
        node_expression* holder = held_inside_last(root, path);
        placed = holder != nullptr && place_held(&root, path, holder);
    }
    return root;
}

namespace {

/* Gives the held ESCAPE at the end of `path` to the pattern operator
 * path[taker], whose pattern it ends: the holders between them hold later
 * ESCAPE parts, which move above the operator, into the place `slot`. */
void give_to(node_expression** slot, const checked_vector<step>& path, std::size_t taker, node_expression* holder) {
    node_expression* pattern_operator = path[taker].node;
    const checked_vector<step> inside(path.begin() + static_cast<std::ptrdiff_t>(taker) + 1, path.end());
    split parts(inside, holder);
    pattern_operator->expression_2 = parts.before;
    pattern_operator->escape = holder->escape;
    release_holder(holder);
    *slot = parts.wrap(pattern_operator);
}

/*
 * A !~~ just built, while ESCAPE parts are held in its pattern: each, in
 * the order of the text, ends the pattern of the innermost pattern
 * operator without ESCAPE whose pattern it ends (later ESCAPE parts and
 * nothing else following it there), or else that of the !~~, as long as
 * it has none. What is left is placed with the statement.
 */
node_expression* required_built(node_expression* node) {
    node_expression* root = node;
    checked_vector<step> path;
    while (state.held > 0) {
        node_expression* holder = first_holder(node->expression_2, path);
        if (holder == nullptr) break;
        std::size_t taker = path.size();
        for (std::size_t i = path.size(); i-- > 0;) {
            ++steps_counted;
            if (!path[i].via_first ? takes_escape(path[i].node) : false) {
                taker = i;
                break;
            }
            if (path[i].via_first && !is_holder(path[i].node)) break;
        }
        if (taker < path.size()) {
            node_expression** slot = taker == 0 ? &node->expression_2
                                                : (path[taker - 1].via_first ? first_operand(path[taker - 1].node)
                                                                             : last_operand(path[taker - 1].node));
            give_to(slot, path, taker, holder);
            continue;
        }
        if (node->escape != nullptr) break;
        checked_vector<step> whole{{node, false}};
        whole.insert(whole.end(), path.begin(), path.end());
        give_to(&root, whole, 0, holder);
    }
    if (node->escape == nullptr) state.required.insert(node);
    return root;
}

}  // namespace

node_expression* pattern_built(node_expression* node, pattern_form form) {
    if (settling()) settle_operands(node);
    const bool required = form == pattern_form::escape_required;
    /* In the pattern of a !~~, which runs on to its ESCAPE, the !~~ decides
     * what each ESCAPE ends once it is built. */
    if (!required && state.open_required > 0) return node;
    if (required && state.held > 0) return required_built(node);
    node_expression* result = node;
    checked_vector<step> path;
    node_expression* holder = state.held > 0 ? first_holder(node->expression_2, path) : nullptr;
    if (holder != nullptr) {
        /* The first ESCAPE in the pattern ends it; what followed the
         * ESCAPE there moves above the operator. */
        split parts(path, holder);
        node->expression_2 = parts.before;
        node->escape = holder->escape;
        release_holder(holder);
        result = parts.wrap(node);
        if (form == pattern_form::symbol) state.symbols_escaped.insert(node);
    } else if (form == pattern_form::escape_required ||
               (form == pattern_form::keyword && !state.symbols_escaped.empty())) {
        /* The ESCAPE that ends the pattern, where a pattern operator on its
         * right edge took it: a symbol operator gives it to a keyword, whose
         * pattern it ends as PostgreSQL reads it; and any gives it to !~~,
         * which has no form without one. */
        node_expression* edge = node->expression_2;
        while (edge != nullptr && !(is_pattern(edge) && edge->escape != nullptr)) {
            ++steps_counted;
            node_expression** last = last_operand(edge);
            edge = last == nullptr ? nullptr : *last;
        }
        if (edge != nullptr && (form == pattern_form::escape_required || state.symbols_escaped.contains(edge)))
            node->escape = std::exchange(edge->escape, nullptr);
    }
    if (required && node->escape == nullptr) state.required.insert(node);
    return result;
}

bool statement_complete(node_main* statement) {
    if (state.held > 0 && !each_standing_expression(statement, settle_all)) return false;
    for (const node_expression* pattern_operator : state.required) {
        ++steps_counted;
        if (pattern_operator->escape == nullptr) return false;
    }
    state.required.clear();
    return true;
}

}  // namespace kestrane::escapes
