/*
 * The library's leaf slots: what each writes, and which slot function each
 * write belongs to (see "Leaves" in kestrane_render.h). Included at the end
 * of kestrane_render.h.
 */
#ifndef KESTRANE_RENDER_LEAVES_H
#define KESTRANE_RENDER_LEAVES_H

#include <string_view>

#include "kestrane_mysql_builder.h"
#include "kestrane_render.h"
#include "kestrane_string_literals.h"
#include "kestrane_types.h"

namespace kestrane {

/* A name as typed. A double-quoted name holds no double quote, so it
 * cannot end early. */
inline leaf_text write_identifier(node_identifier* node) {
    if (node->name == nullptr) return {text(), missing_part};
    return {text::borrow(node->name)};
}

/* MySQL quotes names with backquotes: the double quotes around a name (or
 * the one at either end) are written as backquotes, and a backquote inside
 * is doubled, as MySQL reads it; left single, it would end the name and
 * the rest of the name would be read as SQL. */
inline leaf_text write_mysql_identifier(node_identifier* node) {
    if (node->name == nullptr) return {text(), missing_part};
    std::string_view name = node->name;
    if (!name.starts_with('"') && !name.ends_with('"')) return {text::borrow(node->name)};
    text quoted;
    if (name.starts_with('"')) {
        quoted.append("`");
        name.remove_prefix(1);
    }
    const bool closed = name.ends_with('"');
    if (closed) name.remove_suffix(1);
    for (std::size_t backquote = name.find('`'); backquote != std::string_view::npos; backquote = name.find('`')) {
        quoted.append(name.substr(0, backquote + 1)).append("`");
        name.remove_prefix(backquote + 1);
    }
    quoted.append(name);
    if (closed) quoted.append("`");
    return {std::move(quoted)};
}

/* A literal as typed, with the type it gives its node; a literal without
 * its text is a missing part. */
template <typename Node>
leaf_text write_literal(Node* node, const char* literal, int type) {
    if (literal == nullptr) return {text(), missing_part};
    node->sql_type = type;
    return {text::borrow(literal)};
}
/* A string literal holds the characters that MySQL reads from it (see
 * kestrane_string_literals.h): PostgreSQL writes them as an escape string
 * where the literal holds a backslash, and cannot write NUL at all. */
inline leaf_text write_const_string(node_const_string* node) {
    if (node->string == nullptr) return {text(), missing_part};
    std::optional<text> written = postgresql_string_literal(node->string);
    if (!written) return {text(), untranslatable};
    node->sql_type = KESTRANE_TYPE_VARCHAR;
    return {std::move(*written)};
}
/* MySQL reads the literal as typed, but for the quotes it would take for
 * the literal's end. */
inline leaf_text write_mysql_const_string(node_const_string* node) {
    if (node->string == nullptr) return {text(), missing_part};
    node->sql_type = KESTRANE_TYPE_VARCHAR;
    return {mysql_string_literal(node->string)};
}
inline leaf_text write_const_integer(node_const_integer* node) {
    return write_literal(node, node->integer, KESTRANE_TYPE_INT8);
}
inline leaf_text write_const_floating(node_const_floating* node) {
    return write_literal(node, node->floating, KESTRANE_TYPE_FLOAT8);
}

/* Booleans are written from their value: 1 true, 2 false, else unknown,
 * in PostgreSQL's words (UNKNOWN is a word of IS alone; the constant
 * writes that value otherwise, see kestrane_const_generic_default_builder). */
inline leaf_text write_const_boolean(node_const_boolean* node) {
    node->sql_type = KESTRANE_TYPE_BOOL;
    return {text::borrow(node->value == 1 ? "TRUE" : node->value == 2 ? "FALSE" : "UNKNOWN")};
}
/* MySQL has no boolean words that every context takes: 1, 0 and NULL. */
inline leaf_text write_mysql_const_boolean(node_const_boolean* node) {
    node->sql_type = KESTRANE_TYPE_BOOL;
    return {text::borrow(node->value == 1 ? "1" : node->value == 2 ? "0" : "NULL")};
}

#define KESTRANE_LEAF_SLOTS(kind, count, ...)                                      \
    template <>                                                                   \
    struct leaf_slots<node_##kind> {                                              \
        static constexpr std::array<leaf_slot<node_##kind>, count> all{{__VA_ARGS__}}; \
    };
KESTRANE_LEAF_SLOTS(identifier, 2, {kestrane_identifier_default_builder, write_identifier},
                    {kestrane_identifier_mysql_builder, write_mysql_identifier})
KESTRANE_LEAF_SLOTS(const_string, 2, {kestrane_const_string_default_builder, write_const_string},
                    {kestrane_const_string_mysql_builder, write_mysql_const_string})
KESTRANE_LEAF_SLOTS(const_integer, 1, {kestrane_const_integer_default_builder, write_const_integer})
KESTRANE_LEAF_SLOTS(const_floating, 1, {kestrane_const_floating_default_builder, write_const_floating})
KESTRANE_LEAF_SLOTS(const_boolean, 2, {kestrane_const_boolean_default_builder, write_const_boolean},
                    {kestrane_const_boolean_mysql_builder, write_mysql_const_boolean})
#undef KESTRANE_LEAF_SLOTS

}  // namespace kestrane

#endif
