/*
 * libkestrane: translates one SQL statement at a time into text for a
 * chosen builder (postgresql, mysql, tree, type_view).
 *
 *   kestrane_init();
 *   char* output;
 *   if (kestrane_translate_query("SELECT a FROM t", &output,
 *                                kestrane_get_builder_id("mysql")) == 0) {
 *       puts(output);
 *       free(output);
 *   } else {
 *       puts(kestrane_get_error_description());
 *   }
 *   kestrane_done();
 *
 * The library keeps its state in process globals: one translation runs at a
 * time, and it is neither reentrant nor thread-safe.
 */
#ifndef KESTRANE_H
#define KESTRANE_H

#include "kestrane_builder.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The registry record of one builder kind. */
typedef struct kestrane_builder_info {
    char* builder_name;
    char* builder_description;
    int builder_id;
    builder* (*constructor)(void);
    int (*get_error_code)(void);
    char* (*get_error_description)(void);
} kestrane_builder_info;

#ifdef __cplusplus
}
#endif

#endif
