/*
 * A C program linked against libkestrane.so and nothing else of the
 * project: the shared library alone must resolve every symbol it needs and
 * translate through each registered builder.
 */
#define _GNU_SOURCE /* RTLD_DEFAULT */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrane.h"

/* Globals a C caller may reach by name: the interface's own, the parser's
 * and tokenizers' entry points and shared state. The tokenizers' buffer
 * state stays inside the library. */
static int check_exported_names(void) {
    /* Each name must resolve through RTLD_DEFAULT, the global scope that holds libkestrane.so
       because the program links against it; each one missing adds one failure. */
    static const char* const exported[] = {
        "kestrane_builders", "error_code", "last_builder_id", "error_descriptions", "root", "tmp",
        "kestrane_query", "kestrane_comment_count", "kestrane_date_format", "kestrane_format_string",
        "mysql_error_code", "mysql_error_descriptions", "kestrane_mysql_builder_info",
        "yy_kestrane_lex", "yy_kestrane_parse", "yy_kestrane_error", "yy_kestrane_reset", "yy_kestrane_wrap",
        "yy_kestrane_lval", "yy_kestrane_char", "yy_kestrane_nerrs",
        "yy_kestrane_date_format_lex", "yy_kestrane_date_format_reset", "yy_kestrane_date_format_wrap",
    };
    /* These names must not resolve, so the tokenizers' buffer state stays inside the library; each
       one found adds one failure. */
    static const char* const inside[] = {"yy_kestrane_text", "yy_kestrane_leng", "yy_kestrane_date_format_text"};
    int failures = 0;
    for (size_t i = 0; i < sizeof exported / sizeof exported[0]; ++i) {
        if (dlsym(RTLD_DEFAULT, exported[i]) == NULL) {
            printf("%s is not exported\n", exported[i]);
            ++failures;
        }
    }
    for (size_t i = 0; i < sizeof inside / sizeof inside[0]; ++i) {
        if (dlsym(RTLD_DEFAULT, inside[i]) != NULL) {
            printf("%s is exported\n", inside[i]);
            ++failures;
        }
    }
    return failures;
}

/* Returns 1 when the translation fails, gives no output or differs from `expected`, and 0
   otherwise; the output is freed on both paths. */
static int expect_translation(const char* builder_name, const char* query, const char* expected) {
    char* output = NULL;
    /* The casts only drop const to match the interface's char* parameters; the strings are read,
       not changed. */
    const int id = kestrane_get_builder_id((char*)builder_name);
    const int code = kestrane_translate_query((char*)query, &output, id);
    if (code != 0 || output == NULL || strcmp(output, expected) != 0) {
        printf("%s: %s gave %d [%s], expected [%s]\n", builder_name, query, code, output ? output : "", expected);
        free(output);
        return 1;
    }
    free(output);
    return 0;
}

int main(void) {
    int failures = 0;
    kestrane_init();
    /* The comparison yields 0 or 1, so a builder count other than 4 adds exactly one failure. */
    failures += kestrane_get_builder_count() != 4;
    failures += check_exported_names();
    failures += expect_translation("postgresql", "select a from t where b = 1", "SELECT a FROM t WHERE b = 1");
    /* LIMIT 10 OFFSET 20 must come out as LIMIT 20,10, with the offset first and the row count
       second. */
    failures += expect_translation("mysql", "SELECT a || b FROM t LIMIT 10 OFFSET 20", "SELECT CONCAT(a, b) FROM t LIMIT 20,10");
    failures += expect_translation("tree", "SELECT 1", "main [0]\n  select [0]\n    distinct_select_list [0]\n"
                                                      "      select_list [0]\n        select_item [0]\n"
                                                      "          expression [0]\n            const_generic [0]\n"
                                                      "              const_integer [0]\n0\n");
    failures += expect_translation("type_view", "SELECT 1", "SELECT INT8 ( 1 ) ");

    char* output = NULL;
    /* Builder id 1 must refuse this query with -3, and the detailed code must then read -2; either
       mismatch adds one failure. */
    if (kestrane_translate_query((char*)"SELECT 5 !", &output, 1) != -3 || kestrane_get_detailed_error_code() != -2) {
        printf("mysql failure not reported\n");
        ++failures;
    }
    kestrane_done();
    /* Any failure gives exit status 1, so a test runner sees the run fail. */
    return failures == 0 ? 0 : 1;
}
