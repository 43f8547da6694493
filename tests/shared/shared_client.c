/*
 * A C program linked against libkestrane.so and nothing else of the
 * project: the shared library alone must resolve every symbol it needs and
 * translate through each registered builder.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrane.h"

static int expect_translation(const char* builder_name, const char* query, const char* expected) {
    char* output = NULL;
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
    failures += kestrane_get_builder_count() != 4;
    failures += expect_translation("postgresql", "select a from t where b = 1", "SELECT a FROM t WHERE b = 1");
    failures += expect_translation("mysql", "SELECT a || b FROM t LIMIT 10 OFFSET 20", "SELECT CONCAT(a, b) FROM t LIMIT 20,10");
    failures += expect_translation("tree", "SELECT 1", "main [0]\n  select [0]\n    distinct_select_list [0]\n"
                                                      "      select_list [0]\n        select_item [0]\n"
                                                      "          expression [0]\n            const_generic [0]\n"
                                                      "              const_integer [0]\n0\n");
    failures += expect_translation("type_view", "SELECT 1", "SELECT INT8 ( 1 ) ");

    char* output = NULL;
    if (kestrane_translate_query((char*)"SELECT 5 !", &output, 1) != -3 || kestrane_get_detailed_error_code() != -2) {
        printf("mysql failure not reported\n");
        ++failures;
    }
    kestrane_done();
    return failures == 0 ? 0 : 1;
}
