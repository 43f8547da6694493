/*
 * The postgresql builder: the standard output, a plain default builder.
 */
#ifndef KESTRANE_POSTGRESQL_BUILDER_H
#define KESTRANE_POSTGRESQL_BUILDER_H

#include "kestrane.h"

#ifdef __cplusplus
extern "C" {
#endif

extern kestrane_builder_info kestrane_postgresql_builder_info;

builder* kestrane_postgresql_builder_create(void);
kestrane_builder_info* kestrane_postgresql_builder_get_info(void);

#ifdef __cplusplus
}
#endif

#endif
