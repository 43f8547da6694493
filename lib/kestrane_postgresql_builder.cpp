#include "kestrane_postgresql_builder.h"

extern "C" {

kestrane_builder_info kestrane_postgresql_builder_info = {
    const_cast<char*>("postgresql"),
    /* The description is part of the registry's published text and is kept
     * exactly as callers have always seen it. */
    const_cast<char*>("outputs prosgresql statement"),
    0,
    kestrane_postgresql_builder_create,
    nullptr,
    nullptr,
};

builder* kestrane_postgresql_builder_create(void) { return kestrane_default_builder_create(); }

kestrane_builder_info* kestrane_postgresql_builder_get_info(void) { return &kestrane_postgresql_builder_info; }

}  // extern "C"
