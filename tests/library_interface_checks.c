/*
 * The library's C interface exercised from C, so the public header is
 * proven usable from a C compiler. Each check returns NULL when it holds,
 * or a message naming the first expectation that failed; the C++ test
 * driver reports it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrane.h"
#include "kestrane_parser.h"
#include "kestrane_plain_names.h"

#define STRINGIFY(x) #x
#define LINE_TEXT(x) STRINGIFY(x)
#define EXPECT(condition)                                                     \
    do {                                                                      \
        if (!(condition)) return __FILE__ ":" LINE_TEXT(__LINE__) ": " #condition; \
    } while (0)

static int same(const char* a, const char* b) { return a != NULL && b != NULL && strcmp(a, b) == 0; }

/* What the interface reports before any translation has run, and before
 * kestrane_init has filled the registry. */
const char* check_state_before_any_translation(void) {
    EXPECT(kestrane_get_builder_count() == 4);
    for (int id = -1; id <= 4; ++id) EXPECT(kestrane_get_builder_info(id) == NULL);
    for (int id = 0; id < 4; ++id) EXPECT(kestrane_builders[id] == NULL);
    EXPECT(same(kestrane_get_error_description(), ""));
    EXPECT(kestrane_get_detailed_error_code() == 0);
    EXPECT(kestrane_get_detailed_error_description() == NULL);
    return NULL;
}

const char* check_registry(void) {
    static const char* const names[] = {"postgresql", "mysql", "tree", "type_view"};
    kestrane_init();
    kestrane_init(); /* a second call writes the same values */
    EXPECT(kestrane_get_builder_count() == 4);
    for (int id = 0; id < 4; ++id) {
        kestrane_builder_info* info = kestrane_get_builder_info(id);
        if (info == NULL) continue; /* a builder that is not registered yet */
        EXPECT(info == kestrane_builders[id]);
        EXPECT(info->builder_id == id);
        EXPECT(same(info->builder_name, names[id]));
        EXPECT(info->constructor != NULL);
        EXPECT(kestrane_get_builder_id((char*)names[id]) == id);
    }
    EXPECT(same(kestrane_get_builder_info(0)->builder_description, "outputs prosgresql statement"));
    EXPECT(kestrane_get_builder_info(0)->get_error_code == NULL);
    EXPECT(kestrane_get_builder_info(-1) == NULL);
    EXPECT(kestrane_get_builder_info(4) == NULL);
    return NULL;
}

const char* check_builder_lookup(void) {
    static const struct {
        const char* name;
        int id;
    } cases[] = {
        {"postgresql", 0}, {"PostgreSQL", 0}, {"tree", 2}, {"TREE", 2}, {"TYPE_VIEW", 3},
        {"my", -1}, {"postgres", -1}, {"type-view", -1}, {"", -1}, {"tree ", -1}, {"treeview", -1},
    };
    kestrane_init();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char name[32];
        strcpy(name, cases[i].name);
        if (kestrane_get_builder_id(name) != cases[i].id) return cases[i].name;
    }
    EXPECT(kestrane_get_builder_id(NULL) == -1);
    return NULL;
}

/* Ids outside the registry fail before the query is looked at. */
const char* check_unknown_builder_ids(void) {
    static const int ids[] = {-1, 4, 1000, -1000};
    kestrane_init();
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) {
        char* output = (char*)"untouched";
        EXPECT(kestrane_translate_query((char*)"this is not sql (", &output, ids[i]) == -1);
        EXPECT(kestrane_error_code == -1);
        EXPECT(kestrane_last_builder_id == ids[i]);
        EXPECT(same(output, "untouched"));
        EXPECT(same(kestrane_get_error_description(), "no such builder"));
        EXPECT(kestrane_get_detailed_error_code() == 0);
        EXPECT(kestrane_get_detailed_error_description() == NULL);
        EXPECT(kestrane_root == NULL);
    }
    return NULL;
}

const char* check_translation_and_errors(void) {
    static const struct {
        const char* query;
        int code;
        const char* output;
        const char* description;
    } cases[] = {
        {"SELECT a FROM t WHERE b = 1", 0, "SELECT a FROM t WHERE b = 1", ""},
        {"", -2, NULL, "invalid query"},
        {"SELECT", -2, NULL, "invalid query"},
        /* a complete statement followed by more tokens */
        {"SELECT a FROM t x y", -2, NULL, "invalid query"},
        {"INSERT INTO t (a, b) VALUES (1)", -2, NULL, "invalid query"},
        {"select a from t", 0, "SELECT a FROM t", ""},
    };
    kestrane_init();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char* output = (char*)"untouched";
        char query[128];
        strcpy(query, cases[i].query);
        const int code = kestrane_translate_query(query, &output, 0);
        if (code != cases[i].code) return cases[i].query;
        EXPECT(kestrane_error_code == cases[i].code);
        EXPECT(same(kestrane_get_error_description(), cases[i].description));
        EXPECT(kestrane_get_detailed_error_code() == 0);
        EXPECT(kestrane_root == NULL);
        EXPECT(same(query, cases[i].query)); /* the caller's text is not changed */
        if (cases[i].output != NULL) {
            EXPECT(same(output, cases[i].output));
            free(output);
        } else {
            EXPECT(same(output, "untouched"));
        }
    }
    return NULL;
}

/* A statement nested past the parser's stack limit fails cleanly. */
const char* check_parser_stack_limit(void) {
    const int depth = 12000;
    const char* head = "SELECT ";
    char* query = malloc(strlen(head) + 2 * (size_t)depth + 2);
    char* at = query + strlen(head);
    strcpy(query, head);
    for (int i = 0; i < depth; ++i) *at++ = '(';
    *at++ = '1';
    for (int i = 0; i < depth; ++i) *at++ = ')';
    *at = '\0';
    char* output = NULL;
    const int code = kestrane_translate_query(query, &output, 0);
    free(query);
    EXPECT(code == -2);
    EXPECT(output == NULL);
    EXPECT(kestrane_root == NULL);
    return NULL;
}

/* NULL arguments are refused without a crash. */
const char* check_null_arguments(void) {
    char* output = NULL;
    EXPECT(kestrane_translate_query(NULL, &output, 0) == -2);
    EXPECT(output == NULL);
    EXPECT(same(kestrane_get_error_description(), "invalid query"));
    EXPECT(kestrane_translate_query((char*)"SELECT a", NULL, 0) == -3);
    EXPECT(same(kestrane_get_error_description(), "can not translate"));
    EXPECT(kestrane_translate_query(NULL, NULL, 7) == -1);
    return NULL;
}

/* The description of codes outside the library's table is empty. */
const char* check_descriptions_of_odd_codes(void) {
    static const int codes[] = {1, 5, -4, -100};
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        kestrane_error_code = codes[i];
        EXPECT(same(kestrane_get_error_description(), ""));
    }
    kestrane_error_code = 0;
    EXPECT(same(kestrane_error_descriptions[0], ""));
    EXPECT(same(kestrane_error_descriptions[3], "can not translate"));
    return NULL;
}

/*
 * A builder kind keeps its detailed error until one of its builders is made
 * again: a translation through it that fails before that (a query that does
 * not parse, a NULL argument) leaves the reason of its last failure in view,
 * and the description is a text whenever the kind keeps one.
 */
const char* check_detailed_error_outlives_failures_before_the_builder(void) {
    static const char* const offset_alone = "LIMIT structure with only OFFSET is not supported in MySQL 4.1.13";
    static const struct {
        const char* query;
        int with_output; /* 0: a NULL output pointer */
        int code;
    } failing_early[] = {
        {"SELECT a FROM t WHERE", 1, -2},
        {"", 1, -2},
        {NULL, 1, -2},
        {"SELECT a FROM t", 0, -3},
    };
    char* output = NULL;
    kestrane_init();
    EXPECT(kestrane_translate_query((char*)"SELECT a FROM t OFFSET 1", &output, 1) == -3);
    for (size_t i = 0; i < sizeof failing_early / sizeof failing_early[0]; ++i) {
        EXPECT(kestrane_translate_query((char*)failing_early[i].query, failing_early[i].with_output ? &output : NULL,
                                        1) == failing_early[i].code);
        EXPECT(kestrane_get_detailed_error_code() == -27);
        EXPECT(same(kestrane_get_detailed_error_description(), offset_alone));
    }
    EXPECT(output == NULL);

    /* A MySQL builder made again starts from no detailed error, whose
     * description is the empty text; a later early failure keeps that. */
    EXPECT(kestrane_translate_query((char*)"SELECT a FROM t", &output, 1) == 0);
    free(output);
    EXPECT(kestrane_get_detailed_error_code() == 0);
    EXPECT(same(kestrane_get_detailed_error_description(), ""));
    EXPECT(kestrane_translate_query((char*)"SELECT a FROM t WHERE", &output, 1) == -2);
    EXPECT(kestrane_get_detailed_error_code() == 0);
    EXPECT(same(kestrane_get_detailed_error_description(), ""));

    /* A kind without detailed errors hides the MySQL kind's. */
    EXPECT(kestrane_translate_query((char*)"SELECT a FROM t OFFSET 1", &output, 1) == -3);
    EXPECT(kestrane_translate_query((char*)"SELECT a FROM t WHERE", &output, 0) == -2);
    EXPECT(kestrane_get_detailed_error_code() == 0);
    EXPECT(kestrane_get_detailed_error_description() == NULL);
    return NULL;
}
