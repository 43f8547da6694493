/*
 * The standard (PostgreSQL) output of literals: booleans, ESCAPE parts,
 * strings, integers, floating-point numbers, the generic constant with its
 * typed literals, and AT TIME ZONE.
 *
 * Numbers come back exactly as typed; strings hold the same characters,
 * written as an escape string where the input wrote a backslash (see
 * kestrane_string_literals.h). Booleans are written from their value, and
 * a typed literal is written with PostgreSQL's name of its type whatever
 * words the input used.
 */
#include <utility>

#include "kestrane_builder.h"
#include "kestrane_render.h"
#include "kestrane_string_literals.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;

extern "C" {

build_result* kestrane_const_boolean_default_builder(builder*, node_const_boolean* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_const_boolean);
}

/* The escape character is a string literal like any other. */
build_result* kestrane_escape_default_builder(builder*, node_escape* node, void*) {
    slot_result result;
    if (!result.ready(node->string)) return result.release();
    std::optional<text> literal = kestrane::postgresql_string_literal(node->string);
    if (!literal) {
        result.fail(kestrane::untranslatable);
        return result.release();
    }
    return result.finish("ESCAPE " + std::move(*literal));
}

build_result* kestrane_const_string_default_builder(builder*, node_const_string* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_const_string);
}

build_result* kestrane_const_integer_default_builder(builder*, node_const_integer* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_const_integer);
}

build_result* kestrane_const_floating_default_builder(builder*, node_const_floating* node, void*) {
    return kestrane::render_leaf(node, kestrane::write_const_floating);
}

/*
 * The kind of literal is the first child, in the order string, boolean,
 * integer, floating, that produced text; the node's type follows that kind
 * (and a typed literal's own type), not the type the child wrote. An AT
 * TIME ZONE part is written only after a date or time type; for any other
 * type it is dropped, though its code still counts. The unknown truth
 * value is written as the NULL it is.
 *
 * A literal typed with a name that names none of the library's types
 * cannot be written: without its type it would be a plain string, which
 * it is not (X'41' and B'101' are bit strings, E'\x41' is 'A', and any
 * other name is a type that PostgreSQL does not know either), so it is
 * refused, as a cast to such a type is.
 */
build_result* kestrane_const_generic_default_builder(builder* self, node_const_generic* node, void*) {
    slot_result result;
    if (node->type_name != nullptr) {
        result.fail(kestrane::untranslatable);
        return result.release();
    }
    text string = result.render(self, node->const_string);
    text boolean = result.render(self, node->const_boolean);
    text integer = result.render(self, node->const_integer);
    text floating = result.render(self, node->const_floating);
    text zone = result.render(self, node->at_time_zone);

    if (string.present()) {
        text literal = kestrane_is_datetime(node->type) ? blank_join(std::move(string), std::move(zone))
                                                        : std::move(string);
        node->sql_type = node->type != KESTRANE_TYPE_UNKNOWN ? node->type : KESTRANE_TYPE_VARCHAR;
        return result.finish(blank_join(kestrane::postgresql_type_name(node->type), std::move(literal)));
    }
    if (boolean.present()) {
        node->sql_type = KESTRANE_TYPE_BOOL;
        /* PostgreSQL has the word UNKNOWN only after IS; as a value, the
         * unknown truth value is a NULL of type boolean. */
        const int value = node->const_boolean->value;
        if (value != 1 && value != 2) return result.finish(text::copy("CAST(NULL AS BOOL)"));
        return result.finish(std::move(boolean));
    }
    if (integer.present()) {
        node->sql_type = KESTRANE_TYPE_INT8;
        return result.finish(std::move(integer));
    }
    if (floating.present()) {
        node->sql_type = KESTRANE_TYPE_FLOAT8;
        return result.finish(std::move(floating));
    }
    node->sql_type = KESTRANE_TYPE_UNKNOWN;
    return result.finish(text::copy("NULL"));
}

/* Only the two forms of the clause exist in PostgreSQL; other words in
 * their places make the literal fail. */
build_result* kestrane_at_time_zone_default_builder(builder* self, node_at_time_zone* node, void*) {
    slot_result result;
    if (!result.ready(node->const_string)) return result.release();
    text zone = result.render(self, node->const_string);
    switch (node->type) {
        case 1: return result.finish("AT TIME ZONE " + std::move(zone));
        case 2: return result.finish("AT TIME ZONE INTERVAL " + std::move(zone));
        default:
            result.fail();
            return result.release();
    }
}

}  // extern "C"
