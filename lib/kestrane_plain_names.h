/*
 * The library's globals with plain names (root, tmp, error_code,
 * last_builder_id, error_descriptions, mysql_error_code,
 * mysql_error_descriptions).
 *
 * Such names are common in host programs too, and a global the host
 * defines under one of them would otherwise take the library's place: the
 * dynamic linker binds the library's own references to the program's
 * variable, so a translation writes its tree pointer into the program's
 * `root` or its scratch pointer over an int `tmp` and whatever follows it,
 * and a static link fails with a multiple definition.
 *
 * So each such global lives under a kestrane_ name that only the library's
 * code uses, hidden from the dynamic linker, and is exported under its
 * plain name as a weak alias of that storage. A host that defines a global
 * of the same name keeps its own, in the shared library and in the static
 * one alike; a host that defines none finds the library's state under the
 * plain name (with dlsym, or an FFI's lookup by name).
 *
 * Only the library's own state is declared with its internal name in the
 * library's headers; the plain names are declared nowhere, so code of the
 * library cannot reach the state through them by mistake.
 */
#ifndef KESTRANE_PLAIN_NAMES_H
#define KESTRANE_PLAIN_NAMES_H

/* On the definition of a global that only the library's code names. */
#define KESTRANE_INTERNAL __attribute__((visibility("hidden")))

/* Defines `plain` as the exported, weak alias of the global `internal`,
 * which must be defined in the same source with C linkage:
 *     KESTRANE_INTERNAL int kestrane_error_code = 0;
 *     KESTRANE_PLAIN_NAME(int, error_code, kestrane_error_code);
 * An array's declarator goes into `plain`: (char*, name[4], internal). */
#define KESTRANE_PLAIN_NAME(type, plain, internal) \
    extern type plain __attribute__((weak, alias(#internal), visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* The library interface's error state (exported as error_code,
 * last_builder_id and error_descriptions): the code of the last
 * translation, the builder id it was given, and the descriptions indexed by
 * the negated code. The parser's and the MySQL builder's state is declared
 * in their own headers. */
extern int kestrane_error_code;
extern int kestrane_last_builder_id;
extern char* kestrane_error_descriptions[4];

#ifdef __cplusplus
}
#endif

#endif
