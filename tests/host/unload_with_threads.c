/*
 * A host that loads the shared library with dlopen, translates on threads
 * of its own, and unloads the library while such a thread is still alive:
 * the thread must end cleanly afterwards (what the library keeps for a
 * thread is given back when the thread ends, by code that must still be
 * there), and loading the library again must work.
 *
 *   unload_with_threads PATH_TO_LIBKESTRANE_SO
 */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*translate_function)(char*, char**, int);

static void* library;
static pthread_barrier_t translated, unloaded;
static int failures = 0;

static void expect_translation(translate_function translate, const char* when) {
    char* output = NULL;
    const int code = translate((char*)"SELECT a || b FROM t WHERE c = 2", &output, 1);
    if (code != 0 || output == NULL || strcmp(output, "SELECT CONCAT(a, b) FROM t WHERE c = 2") != 0) {
        printf("FAIL: the translation %s gave %d [%s]\n", when, code, output != NULL ? output : "");
        ++failures;
    }
    free(output);
}

/* Translates, so that the library keeps records for this thread, then
 * outlives the library's unloading. */
static void* worker(void* unused) {
    (void)unused;
    expect_translation((translate_function)dlsym(library, "kestrane_translate_query"), "on a thread");
    pthread_barrier_wait(&translated);
    pthread_barrier_wait(&unloaded);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: unload_with_threads PATH_TO_LIBKESTRANE_SO\n", stderr);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        printf("FAIL: dlopen: %s\n", dlerror());
        return 1;
    }
    pthread_barrier_init(&translated, NULL, 2);
    pthread_barrier_init(&unloaded, NULL, 2);
    pthread_t thread;
    pthread_create(&thread, NULL, worker, NULL);
    pthread_barrier_wait(&translated);
    if (dlclose(library) != 0) {
        printf("FAIL: dlclose: %s\n", dlerror());
        ++failures;
    }
    pthread_barrier_wait(&unloaded);
    pthread_join(thread, NULL);

    /* Loaded again, it translates again. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        printf("FAIL: dlopen again: %s\n", dlerror());
        return 1;
    }
    expect_translation((translate_function)dlsym(library, "kestrane_translate_query"), "after loading again");
    dlclose(library);
    if (failures == 0) puts("threads outlived the library's unloading, and it loaded again");
    return failures == 0 ? 0 : 1;
}
