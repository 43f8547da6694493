/*
 * A host program that defines globals of the same names as the library's
 * own state (root, tmp, error_code ...), with other types and values, as
 * programs do. Built twice, against the shared and against the static
 * library: the library must translate with its own storage and leave every
 * one of the program's globals as it was.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrane.h"

/* The program's own globals. after_tmp follows tmp, so that a pointer
 * written over the 4-byte tmp would reach it too. */
char* root = "/var/www";
int tmp = 12345;
int after_tmp = 777;
int error_code = 42;
int last_builder_id = 9;
const char* error_descriptions = "the program's";
double mysql_error_code = 2.5;
char mysql_error_descriptions[16] = "the program's";

static int failures = 0;

static void expect(int holds, const char* what) {
    if (!holds) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

static void check_program_globals(const char* after) {
    char what[160];
    snprintf(what, sizeof what, "the program's globals keep their values after %s", after);
    expect(strcmp(root, "/var/www") == 0 && tmp == 12345 && after_tmp == 777 && error_code == 42 &&
               last_builder_id == 9 && strcmp(error_descriptions, "the program's") == 0 &&
               mysql_error_code == 2.5 && strcmp(mysql_error_descriptions, "the program's") == 0,
           what);
}

/* Translates `query` and checks the code, the text and the descriptions. */
static void translate(const char* builder_name, const char* query, int code, const char* text, int detail) {
    char* output = NULL;
    const int got = kestrane_translate_query((char*)query, &output, kestrane_get_builder_id((char*)builder_name));
    char what[400];
    snprintf(what, sizeof what, "%s: %s gave %d [%s] (detailed %d), expected %d [%s] (detailed %d)", builder_name,
             query, got, output != NULL && got == 0 ? output : "", kestrane_get_detailed_error_code(), code,
             text != NULL ? text : "", detail);
    expect(got == code && kestrane_get_detailed_error_code() == detail &&
               (code != 0 || (output != NULL && strcmp(output, text) == 0)),
           what);
    if (code != 0)
        expect(strcmp(kestrane_get_error_description(), code == -2 ? "invalid query" : "can not translate") == 0,
               "the description follows the failure");
    if (got == 0) free(output);
    check_program_globals(query);
}

int main(void) {
    kestrane_init();
    check_program_globals("kestrane_init");
    /* A two-word type name goes through the grammar's scratch text. */
    translate("postgresql", "SELECT double precision '1.5'", 0, "SELECT FLOAT8 '1.5'", 0);
    translate("mysql", "SELECT a || b FROM t LIMIT 10 OFFSET 20", 0, "SELECT CONCAT(a, b) FROM t LIMIT 20,10", 0);
    /* A failed parse leaves a tree behind for the library to free. */
    translate("postgresql", "SELECT a FROM t x y", -2, NULL, 0);
    /* The MySQL builder's detailed error. */
    translate("mysql", "SELECT 5 !", -3, NULL, -2);
    expect(strcmp(kestrane_get_detailed_error_description(), "FACTORIAL operator not implemented in MySQL backend") == 0,
           "the detailed description is the library's");
    translate("type_view", "SELECT 1", 0, "SELECT INT8 ( 1 ) ", 0);
    kestrane_done();
    check_program_globals("kestrane_done");
    if (failures == 0) printf("the program's globals kept their values through every translation\n");
    return failures == 0 ? 0 : 1;
}
