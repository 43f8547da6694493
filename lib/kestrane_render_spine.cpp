#include "kestrane_render_spine.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_tree_shape.h"
#include "kestrane_type_view_builder.h"
#include "kestrane_types.h"

namespace kestrane::spine {

namespace {

const form* cast_form(builder* self) {
    if (self->build_cast_expression == kestrane_cast_expression_default_builder) return &standard_cast;
    if (self->build_cast_expression == kestrane_cast_expression_mysql_builder) return &mysql_cast;
    return nullptr;
}

/* The form of the operator slot that the node's operator name reaches. */
const form* operator_form(builder* self, const node_expression* node, const void** row) {
    return operator_level(self, node->operator_, row);
}

/* Whether the builder's expression slot is one whose work is known here,
 * and whether it annotates. */
bool known_expression_slot(builder* self, bool& annotated) {
    if (self->build_expression == kestrane_expression_default_builder) {
        annotated = false;
        return true;
    }
    if (self->build_expression == kestrane_expression_type_view_builder && self->parent != nullptr &&
        self->parent->build_expression == kestrane_expression_default_builder) {
        annotated = true;
        return true;
    }
    return false;
}

/* The type view's text of an expression: its type's name, " ( ", its
 * standard text and " ) ". */
void annotate(const node_expression* node, text& inner) {
    const std::string_view type = kestrane_type_to_string(node->sql_type);
    char prefix[32];
    const std::size_t length = std::min(type.size(), sizeof prefix - 4);
    std::memcpy(prefix, type.data(), length);
    std::memcpy(prefix + length, " ( ", 3);
    inner.prepend({prefix, length + 3}).append(" ) ").bind({});
}

}  // namespace

bool classify(builder* self, node_expression* node, bool annotated, level& into) {
    if (node == nullptr) return false;
    into = level{};
    into.node = node;
    into.annotated = annotated;
    if (is_cast_leaf(node)) {
        into.shape = cast_form(self);
        return into.shape != nullptr;
    }
    if (node->function_call != nullptr) return classify_call(self, node, into);
    if (is_parentheses(node)) {
        into.shape = &parentheses;
        return true;
    }
    if (has_leaf(node) || node->operator_ == nullptr) return false;
    into.shape = operator_form(self, node, &into.row);
    return into.shape != nullptr;
}

bool might_nest(builder* self, const node_expression* node) {
    bool annotated = false;
    if (node == nullptr || !known_expression_slot(self, annotated)) return false;
    if (is_cast_leaf(node)) return cast_form(self) != nullptr;
    if (node->function_call != nullptr) return might_be_call(self, node);
    if (is_parentheses(node)) return true;
    if (has_leaf(node) || node->operator_ == nullptr) return false;
    const void* row = nullptr;
    return operator_form(self, node, &row) != nullptr;
}

namespace {

/* What the walk keeps of a level between opening and closing it; the
 * text rendered before the deep part is kept apart, as most levels have
 * none. */
struct kept_level {
    node_expression* node;
    const form* shape;
    const void* row;
    std::size_t codes_at_open;
    int before_type;
    int before; /* index of the text rendered before, or -1 */
    bool annotated;
    bool deep_second;
    bool listed;
    const void* place;
};

}  // namespace

namespace {
build_result* render_levels(builder* self, level top, level second, slot_result& result);
}  // namespace

build_result* render(builder* self, level top) {
    slot_result result;
    /* Most spines of everyday statements are one level deep (a = 1, f(x)):
     * they are rendered without the walk's bookkeeping. */
    {
        top.codes_at_open = result.codes();
        if (!top.shape->open(self, top, result)) {
            text nothing;
            if (top.annotated) annotate(top.node, nothing);
            return result.finish(std::move(nothing));
        }
        bool annotated = false;
        level next;
        if (top.deep == nullptr || !known_expression_slot(self, annotated) ||
            !classify(self, top.deep, annotated, next)) {
            int inner_type = 0;
            text inner = result.render(self, top.deep, inner_type);
            if (rendering.stopped != 0) return result.release();
            top.shape->close(self, top, result, inner, inner_type);
            if (top.annotated) annotate(top.node, inner);
            return result.finish(std::move(inner));
        }
        return render_levels(self, std::move(top), std::move(next), result);
    }
}

namespace {

/* The walk of a spine of more than one level; `top` is open already. */
build_result* render_levels(builder* self, level top, level second, slot_result& result) {
    block_stack<kept_level> levels;
    block_stack<text> befores;
    level at = std::move(top);
    text inner;
    int inner_type = 0;
    bool complete = true;
    for (bool opened = true;; opened = false) {
        if (!opened) {
            at.codes_at_open = result.codes();
            complete = at.shape->open(self, at, result);
        }
        int before = -1;
        if (at.before.present() || at.before.overflowed()) {
            before = static_cast<int>(befores.size());
            befores.push(std::move(at.before));
        }
        levels.push({at.node, at.shape, at.row, at.codes_at_open, at.before_type, before, at.annotated,
                     at.deep_second, at.listed, at.place});
        /* A stopped rendering renders nothing more: neither the levels
         * below nor the closing of those above (whose text would grow
         * again from what was left). */
        if (rendering.stopped != 0) return result.release();
        if (!complete) break;
        if (opened) {
            at = std::move(second);
            continue;
        }
        node_expression* deep = at.deep;
        bool annotated = false;
        if (deep == nullptr || !known_expression_slot(self, annotated) || !classify(self, deep, annotated, at)) {
            inner = result.render(self, deep, inner_type);
            break;
        }
    }

    std::size_t remaining = levels.size();
    if (!complete) {
        /* That level renders nothing and writes no type; the one above it
         * reads the type its node holds. */
        const kept_level& kept = levels[--remaining];
        if (kept.annotated) annotate(kept.node, inner);
        inner_type = kept.node->sql_type;
    }
    while (remaining > 0 && rendering.stopped == 0) {
        const kept_level& kept = levels[--remaining];
        level closing;
        closing.node = kept.node;
        closing.shape = kept.shape;
        closing.row = kept.row;
        closing.codes_at_open = kept.codes_at_open;
        closing.before_type = kept.before_type;
        closing.annotated = kept.annotated;
        closing.deep_second = kept.deep_second;
        closing.listed = kept.listed;
        closing.place = kept.place;
        if (kept.before >= 0) closing.before = std::move(befores[static_cast<std::size_t>(kept.before)]);
        kept.shape->close(self, closing, result, inner, inner_type);
        if (kept.annotated) annotate(kept.node, inner);
        inner_type = kept.node->sql_type;
    }
    return result.finish(std::move(inner));
}

}  // namespace

}  // namespace kestrane::spine
