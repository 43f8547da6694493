/*
 * The type_view builder: the standard PostgreSQL text in which every
 * expression is written as its inferred type's name, " ( ", its text and
 * " ) ", nested expressions included. A debugging aid for type inference.
 */
#ifndef KESTRANE_TYPE_VIEW_BUILDER_H
#define KESTRANE_TYPE_VIEW_BUILDER_H

#include "kestrane.h"

#ifdef __cplusplus
extern "C" {
#endif

extern kestrane_builder_info kestrane_type_view_builder_info;

builder* kestrane_type_view_builder_create(void);
kestrane_builder_info* kestrane_type_view_builder_get_info(void);
build_result* kestrane_expression_type_view_builder(builder* self, node_expression* node, void* data);

#ifdef __cplusplus
}
#endif

#endif
