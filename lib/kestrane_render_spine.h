/*
 * Rendering an expression spine in a loop (C++ only, not exported).
 *
 * Expressions nest: a chain a OR b OR c holds each OR in the first operand
 * of the next, parentheses hold an expression, a cast holds its operand, a
 * call one of its arguments, and so on down. Rendered through the builder,
 * each level is a slot call that receives the finished text of the level
 * below and copies it into its own: one stack frame and one copy of all
 * the text below per level, so a chain 100,000 long needs a deep stack and
 * time growing with the square of its length.
 *
 * Where the builder would render a level with a slot function whose work
 * is known here (the standard slots, the type view's expression slot, the
 * MySQL operator and cast slots), the spine is walked in a loop instead: its
 * levels are opened top down, each rendering the parts that come before
 * its deep sub-expression; the deepest expression that is no such level is
 * rendered through the builder; then the levels are closed bottom up, each
 * rendering the parts after its deep sub-expression and writing its text
 * around the one text of the spine, which keeps room at both ends. Every
 * part is rendered through the builder's dispatch functions in the order
 * the slots would render it, every code and type is the one the slots
 * would give, and the text is the same; the spine costs no stack and time
 * linear in its text.
 *
 * A level is one expression node (an operator, parentheses, a cast leaf or
 * a call leaf) reached through the builder's expression slot, or the node
 * a slot function was called with when the walk starts in that function.
 * An infix operator's deep part is the operand that nests, a call's the
 * last of its arguments that nests (or its last), so that a nesting in any
 * argument (coalesce(coalesce(..., 1), 1)) costs no stack and no copy of
 * the text below per level either.
 */
#ifndef KESTRANE_RENDER_SPINE_H
#define KESTRANE_RENDER_SPINE_H

#include "kestrane_render.h"
#include "kestrane_tree_shape.h"

namespace kestrane::spine {

struct level;

/* How one kind of level renders. */
struct form {
    /* Tests the level's required parts, renders the parts that come before
     * its deep sub-expression and sets `deep` (NULL when it has none).
     * False when a required part is missing: the code is set, and the level
     * renders nothing and writes no type. */
    bool (*open)(builder* self, level& at, slot_result& result);
    /* Renders the parts after the deep sub-expression, whose text `inner`
     * becomes the level's text, and writes the level's type. `inner_type`
     * is the deep sub-expression's type as its rendering left it. */
    void (*close)(builder* self, level& at, slot_result& result, text& inner, int inner_type);
};

struct level {
    node_expression* node = nullptr;
    const form* shape = nullptr;
    const void* row = nullptr; /* what the form needs to know of its slot */
    bool annotated = false;    /* the type view writes the type around it */
    bool deep_second = false;  /* the deep operand is expression_2 */
    bool listed = false;       /* a call: arguments before the deep one gave text */
    const void* place = nullptr; /* a call: the argument record of the deep one */
    node_expression* deep = nullptr;
    text before;         /* the parts rendered before the deep one */
    int before_type = 0; /* the type of the operand rendered before */
    int before_code = 0; /* a code that belongs to `before` */
    std::size_t codes_at_open = 0; /* the result's codes() as the level opened */
};

/*
 * Classifies `node` as a level, as the builder's expression slot would
 * render it (`annotated`: the type view's slot, which writes the type
 * around the standard rendering): false when it is none. Classifying a
 * call renders its name, which decides whether the builder takes the call
 * over; call it only where the node is to be rendered next.
 */
bool classify(builder* self, node_expression* node, bool annotated, level& into);

/* An operation and a parenthesised sub-expression (kestrane_tree_shape.h). */
using kestrane::is_operation;
using kestrane::is_parentheses;

/* Whether `node`, reached through the builder's expression slot, would
 * be a level; renders nothing. Decides which operand of an infix
 * operator the spine follows. */
bool might_nest(builder* self, const node_expression* node);

/* Renders the spine that starts at `top`: its text, codes and types. */
build_result* render(builder* self, level top);

/* The forms the standard slots, the type view and MySQL know. */
extern const form parentheses;
extern const form standard_cast;
extern const form mysql_cast;
/* The form and row of the operator slot that the operator name `name`
 * reaches in the builder: a standard or MySQL slot function; NULL for an
 * unknown name, an empty slot, any other function, and for OVERLAPS, which
 * is no level. */
const form* operator_level(builder* self, const char* name, const void** row);
/* The form and row of a MySQL operator slot function; NULL for any other. */
const form* mysql_operator(kestrane_build_operator_multiplicity_function slot, const void** row);
/* Classifies a call leaf written generically by the standard function-call
 * slot (renders the call's name). */
bool classify_call(builder* self, node_expression* node, level& into);
/* Whether a call leaf might be such a level; renders nothing. */
bool might_be_call(builder* self, const node_expression* node);

}  // namespace kestrane::spine

#endif
