/*
 * The record every slot function returns: the rendered text (NULL when
 * nothing was rendered) and a code (0 success, -2 a required part missing
 * or inconsistent, -3 not translatable for the target). Whoever receives a
 * record owns it: it takes the text or frees it, then frees the record.
 */
#ifndef KESTRANE_BUILD_RESULT_H
#define KESTRANE_BUILD_RESULT_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct build_result {
    char* query;
    int build_result;
} build_result;

build_result* kestrane_build_result_create(void);

#ifdef __cplusplus
}

namespace kestrane {

/* A new zeroed result record, like kestrane_build_result_create, for the
 * library's own slots; released with free() like any other. */
build_result* make_result();

/* Releases a result record whose text has been taken over; the record may
 * serve a later make_result. NULL is ignored. */
void drop_result(build_result* record);

/* Frees the records the calling thread keeps for later make_result calls. */
void release_kept_results();

}  // namespace kestrane
#endif

#endif
