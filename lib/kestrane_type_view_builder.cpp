#include "kestrane_type_view_builder.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "kestrane_render.h"
#include "kestrane_render_spine.h"
#include "kestrane_types.h"

extern "C" {

kestrane_builder_info kestrane_type_view_builder_info = {
    const_cast<char*>("type_view"),
    const_cast<char*>("outputs postgresql statement with debug information about types"),
    0,
    kestrane_type_view_builder_create,
    nullptr,
    nullptr,
};

kestrane_builder_info* kestrane_type_view_builder_get_info(void) { return &kestrane_type_view_builder_info; }

builder* kestrane_type_view_builder_create(void) {
    builder* made = kestrane_default_builder_create();
    made->parent = kestrane_default_builder_create();
    made->build_expression = kestrane_expression_type_view_builder;
    return made;
}

build_result* kestrane_expression_type_view_builder(builder* self, node_expression* node, void* data) {
    /* An expression the standard rendering writes around a sub-expression
     * is rendered with that sub-expression in one loop, every level
     * annotated on the way out. */
    kestrane::spine::level top;
    if (self->parent != nullptr && self->parent->build_expression == kestrane_expression_default_builder &&
        kestrane::spine::classify(self, node, true, top))
        return kestrane::spine::render(self, std::move(top));

    /* The standard rendering runs with this builder, so every nested
     * expression comes back here and is annotated before it is joined; it
     * also infers the node's type, which is read only afterwards. */
    build_result* result = kestrane_call_parent_build_expression(self, node, data);
    if (result == nullptr || node == nullptr) return result;
    /* Type name, " ( ", the text, " ) ", written around the text in the
     * block that already holds it. */
    const std::string_view type = kestrane_type_to_string(node->sql_type);
    char prefix[32];
    const std::size_t prefix_length = std::min(type.size(), sizeof prefix - 4);
    std::memcpy(prefix, type.data(), prefix_length);
    std::memcpy(prefix + prefix_length, " ( ", 3);
    kestrane::text annotated = kestrane::text::adopt(result->query);
    annotated.prepend({prefix, prefix_length + 3});
    annotated.append(" ) ");
    result->query = annotated.release();
    /* In its annotation the text binds as an atom. */
    if (kestrane::rendering.handed_record == result) kestrane::rendering.handed_record = nullptr;
    return result;
}

}  // extern "C"
