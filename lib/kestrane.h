/*
 * libkestrane: translates one SQL statement at a time into text for a
 * chosen builder (postgresql, mysql, tree, type_view).
 *
 *   kestrane_init();
 *   char* output;
 *   if (kestrane_translate_query("SELECT a FROM t", &output,
 *                                kestrane_get_builder_id("mysql")) == 0) {
 *       puts(output);
 *       free(output);
 *   } else {
 *       puts(kestrane_get_error_description());
 *   }
 *   kestrane_done();
 *
 * The library keeps its state in process globals: one translation runs at a
 * time, and it is neither reentrant nor thread-safe.
 */
#ifndef KESTRANE_H
#define KESTRANE_H

#include "kestrane_builder.h"
#include "kestrane_parser_tools.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The registry record of one builder kind. */
typedef struct kestrane_builder_info {
    char* builder_name;
    char* builder_description;
    int builder_id;
    builder* (*constructor)(void);
    int (*get_error_code)(void);
    char* (*get_error_description)(void);
} kestrane_builder_info;

/* The output cap: the bytes a translation may write, a base and so many
 * bytes per byte of statement (see kestrane_translate_query). The rate
 * leaves room for the longest MySQL rewrite of a short call: chr(x), six
 * bytes, becomes some 210 (the code point checked and read as UTF-32). */
#define KESTRANE_OUTPUT_CAP_BASE (64u * 1024u * 1024u)
#define KESTRANE_OUTPUT_CAP_PER_BYTE 64u

/*
 * The repeat budget: the bytes of operand text that a translation may
 * write more than once, a base and so many bytes per byte of statement.
 * A few MySQL rewrites have no form that names an operand once (a cube
 * root, a substring's start, OVERLAPS ...); nested, such a rewrite would
 * double its text at every level. Past the budget the translation stops
 * before it copies anything more and fails with -3 (see
 * kestrane_translate_query). The statements of the golden files and of
 * the server suite repeat at most 12222 bytes (an OVERLAPS whose period
 * starts at a CASE that holds another OVERLAPS, 185 bytes long), those
 * without such nesting at most 2120 (two OVERLAPS whose periods end after
 * an interval, 183 bytes long); a statement without nested repeats writes
 * at most some 15 bytes more than once per byte of its own (an OVERLAPS
 * writes each end 8 times, and a start again inside an end given by an
 * interval). The base is 21 times the first, the rate 4 times the last. A
 * base this small keeps the work a refusal costs to a megabyte copied or
 * so, in blocks the allocator keeps at hand.
 */
#define KESTRANE_REPEAT_BUDGET_BASE (256u * 1024u)
#define KESTRANE_REPEAT_BUDGET_PER_BYTE 64u

/* The registry, indexed by builder id: postgresql, mysql, tree, type_view. */
#define KESTRANE_BUILDER_COUNT 4
extern kestrane_builder_info* kestrane_builders[KESTRANE_BUILDER_COUNT];

/*
 * The library's own state. Besides kestrane_builders above, the library
 * keeps these process globals, which it exports under plain names:
 *
 *   int error_code                 the code of the last translation
 *   int last_builder_id            the builder id that translation was given
 *   char* error_descriptions[4]    the descriptions, by negated code
 *   int mysql_error_code           the MySQL builder's detailed code
 *   char* mysql_error_descriptions[]  its messages, by negated code
 *   node_main* root                the tree of the parse under way
 *   char* tmp                      the grammar's scratch text
 *
 * They are the library's state, not the program's: the library only ever
 * uses its own storage, so a program that defines a global of any of these
 * names (many do: root, tmp, error_code) keeps its own, whether it links
 * the shared or the static library. They are not declared here; a program
 * reads the error state through the calls below, and a debugger or an FFI
 * can find the library's globals by these names in the shared library
 * (dlsym). The tokenizers' and the parser's globals are the library's too;
 * their names all begin with kestrane_ or yy_kestrane_.
 */

/* Fills the registry. kestrane_get_builder_id and kestrane_translate_query
 * fill it themselves when kestrane_init has not been called yet, so calling
 * it first is good form but not required for them. */
void kestrane_init(void);
/* Releases everything the library keeps from one translation to the next
 * for the calling thread and the process: the tokenizers' buffers, the
 * grammar's working lists and the records kept for reuse. Afterwards
 * nothing the library allocated is left; the library may be used again,
 * with or without kestrane_init. */
void kestrane_done(void);

int kestrane_get_builder_count(void);
/* The registry record of a builder id: NULL outside 0 to 3, and NULL for
 * every id while the registry is still empty (before it is filled). Static:
 * the caller neither frees nor changes it. */
kestrane_builder_info* kestrane_get_builder_info(int builder_id);
/* The id of a builder name, matched without regard to letter case; -1 when
 * no builder has that name, and for NULL. */
int kestrane_get_builder_id(char* name);

/*
 * Translates one statement with the builder `builder_id`. On success
 * returns 0 and stores a new heap text in *output, which the caller frees
 * with free(). On failure returns -1 (no such builder), -2 (invalid query:
 * the parse failed or the tree was incomplete) or -3 (can not translate)
 * and leaves *output as it was. A NULL input counts as an invalid query
 * (-2); a NULL output pointer translates nothing and gives -3.
 *
 * Messages. A statement that does not parse also prints why on the
 * program's standard output, as the command-line program shows it: a line
 * "Error: syntax error" or "Error: parser stack overflow", after a line
 * "Unknow character" for a character that no token may hold. Nothing else
 * is printed; every other failure is told only by the code and the
 * descriptions.
 *
 * Limits. A statement longer than KESTRANE_MAX_QUERY_LENGTH bytes (2 GiB
 * less 4 KiB) fails with -2 before it is read, and nothing is printed.
 *
 * The output cap: a translation of a statement of n bytes may write at
 * most KESTRANE_OUTPUT_CAP_BASE + KESTRANE_OUTPUT_CAP_PER_BYTE * n bytes.
 * As soon as any text it builds on the way passes that, the translation
 * ends (nothing more is rendered) and fails with -3, with no detailed
 * reason of its own; so a statement of n bytes costs time and memory
 * bounded by a constant times n, even where the tree view writes each
 * node as deep as it lies. A MySQL rewrite that names an operand more than
 * once (the cube root, OVERLAPS, a substring's start ...) and nests would
 * double its text at every level: the bytes it writes more than once may
 * be at most KESTRANE_REPEAT_BUDGET_BASE + KESTRANE_REPEAT_BUDGET_PER_BYTE
 * * n, and past that the translation ends before it copies them and fails
 * with -3, with the detailed reason that the statement is too large when
 * translated. Through the builder interface used directly, outside a
 * translation, the cap and the budget are their bases.
 *
 * Rendering runs on the caller's stack while it has room enough; a
 * nesting deeper than that stack can hold goes on on private stacks the
 * rendering maps for the purpose (no thread is started) and releases
 * before it returns, through the builder interface as well; only a nesting
 * that even the largest such stacks cannot hold fails, with -2.
 */
int kestrane_translate_query(char* input, char** output, int builder_id);

/* The description of the last translation's code; never NULL. */
char* kestrane_get_error_description(void);
/* The detailed error kept by the builder kind of the last translation, for
 * kinds that keep one (mysql): its code, and its description, "" for code 0.
 * A kind's detailed error describes the last translation that made one of
 * its builders: a translation that failed before making its builder (a
 * query that did not parse) leaves it as it was. For a builder kind without
 * detailed errors, and after an unknown builder id, 0 and NULL. */
int kestrane_get_detailed_error_code(void);
char* kestrane_get_detailed_error_description(void);

#ifdef __cplusplus
}
#endif

#endif
