/*
 * Run under valgrind's memcheck: after kestrane_done nothing that the
 * library allocated may be left, whatever it translated before (every
 * builder, a statement longer than the tokenizer's usual buffer, a to_char
 * format, failures of the parse and of a builder); and the library works
 * again afterwards, with or without kestrane_init.
 *
 * Memcheck counts the blocks still allocated at each check; the program
 * allocates nothing of its own (its standard output's buffer is static).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <valgrind/memcheck.h>

#include "kestrane.h"

static char report[4096];
static int failures = 0;

static void fail(const char* what) {
    ++failures;
    strncat(report, what, sizeof report - strlen(report) - 2);
    strncat(report, "\n", sizeof report - strlen(report) - 1);
}

/* The blocks memcheck finds allocated now, reachable or not. */
static unsigned long blocks_in_use(void) {
    unsigned long leaked = 0, dubious = 0, reachable = 0, suppressed = 0;
    VALGRIND_DO_QUICK_LEAK_CHECK;
    VALGRIND_COUNT_LEAK_BLOCKS(leaked, dubious, reachable, suppressed);
    return leaked + dubious + reachable + suppressed;
}

static void translate_everything(void) {
    /* A statement longer than the tokenizer's 16 KB buffer. */
    static char long_query[40000];
    strcpy(long_query, "SELECT 'x");
    memset(long_query + 9, 'y', sizeof long_query - 12);
    strcpy(long_query + sizeof long_query - 3, "'");
    const char* queries[] = {
        "SELECT a, b + 1 FROM t WHERE c = 2 ORDER BY a LIMIT 3",
        "SELECT to_char(d, 'YYYY-MM-DD HH24:MI:SS') FROM t",
        "UPDATE t SET a = 1 WHERE b = TRUE",
        "SELECT a FROM t x y",
        "SELECT 5 !",
        /* ESCAPE parts: placed as their pattern operators are built, left
         * to the statement's end, and refused after their literal. */
        "SELECT c ~~ d ESCAPE 'y', e LIKE f || g ESCAPE 'x' = h",
        "SELECT a !~~ b LIKE c ESCAPE 'x' ESCAPE 'y', d !, a !~~ b ESCAPE 'z'",
        "SELECT a LIKE b || c ESCAPE 'x' || d",
        long_query,
    };
    for (int builder = 0; builder < kestrane_get_builder_count(); ++builder) {
        for (size_t i = 0; i < sizeof queries / sizeof queries[0]; ++i) {
            char* output = NULL;
            if (kestrane_translate_query((char*)queries[i], &output, builder) == 0) free(output);
        }
    }
}

static void expect_nothing_left(const char* when) {
    if (blocks_in_use() != 0) {
        char what[200];
        snprintf(what, sizeof what, "%lu blocks still allocated %s", blocks_in_use(), when);
        fail(what);
    }
}

int main(void) {
    if (!RUNNING_ON_VALGRIND) {
        fputs("done_releases: run it under valgrind\n", stderr);
        return 2;
    }
    /* The library prints why a statement does not parse on standard
     * output; its buffer is the program's, given here. */
    static char output_buffer[BUFSIZ];
    setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    expect_nothing_left("once the library is loaded");
    kestrane_init();
    translate_everything();
    kestrane_done();
    expect_nothing_left("after kestrane_done");

    /* Usable again after kestrane_done: with kestrane_init, and without. */
    kestrane_init();
    char* output = NULL;
    if (kestrane_translate_query("SELECT a || b FROM t", &output, 1) != 0 || strcmp(output, "SELECT CONCAT(a, b) FROM t") != 0)
        fail("a translation after kestrane_done and kestrane_init");
    free(output);
    kestrane_done();
    translate_everything();
    output = NULL;
    if (kestrane_translate_query("SELECT 1", &output, 0) != 0 || strcmp(output, "SELECT 1") != 0)
        fail("a translation after kestrane_done without kestrane_init");
    free(output);
    kestrane_done();
    expect_nothing_left("after the second kestrane_done");

    if (failures == 0) puts("kestrane_done left nothing allocated, and the library worked again after it");
    else fputs(report, stdout);
    return failures == 0 ? 0 : 1;
}
