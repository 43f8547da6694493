/*
 * A program of the library's users, built against an installed kestrane:
 *   consumer BUILDER QUERY
 * prints the translation of QUERY through BUILDER, or the error, with
 * status 1 on failure.
 */
#include <stdio.h>
#include <stdlib.h>

#ifdef CONSUMER_NESTED_INCLUDE
#include <kestrane/kestrane.h>
#else
#include <kestrane.h>
#endif

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: consumer BUILDER QUERY\n");
        return 2;
    }
    kestrane_init();
    char* output = NULL;
    const int code = kestrane_translate_query(argv[2], &output, kestrane_get_builder_id(argv[1]));
    if (code == 0) {
        puts(output);
        free(output);
    } else {
        printf("%d %s\n", code, kestrane_get_error_description());
    }
    kestrane_done();
    return code == 0 ? 0 : 1;
}
