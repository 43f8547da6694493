/*
 * Text joining. Every function returns a new heap text that the caller owns
 * (or NULL where said); the _free_ forms release the named inputs after
 * joining, and the caller must not use a released input again.
 */
#ifndef KESTRANE_STRINGS_TOOLS_H
#define KESTRANE_STRINGS_TOOLS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Joins first and second, with one blank between them when `space` is not 0
 * and both are non-empty. NULL when both are NULL; otherwise an absent or
 * empty side drops out (the empty text when nothing is left). */
char* _kestrane_concat(char* first, char* second, int space);

char* kestrane_concat(char* first, char* second);
char* kestrane_concat_free_first(char* first, char* second);
char* kestrane_concat_free_second(char* first, char* second);
char* kestrane_concat_free_both(char* first, char* second);

char* kestrane_sconcat(char* first, char* second);
char* kestrane_sconcat_free_first(char* first, char* second);
char* kestrane_sconcat_free_second(char* first, char* second);
char* kestrane_sconcat_free_both(char* first, char* second);

/* A copy of `string` without its first `skeep_at_begin` and last
 * `skeep_at_end` bytes; the empty text when nothing is left or `string` is
 * NULL. */
char* kestrane_extract_string(char* string, int skeep_at_begin, int skeep_at_end);
char* kestrane_extract_string_free(char* string, int skeep_at_begin, int skeep_at_end);

#ifdef __cplusplus
}
#endif

#endif
