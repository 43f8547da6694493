/*
 * The SQL parse entry and the globals that the tokenizer, the grammar and
 * the library share.
 *
 * One parse runs at a time: the input record, the tree root, the tokenizer
 * and the parser keep their state in process globals.
 */
#ifndef KESTRANE_PARSER_H
#define KESTRANE_PARSER_H

#include "kestrane_parser_tools.h"
#include "kestrane_tree_node.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The statement tree of the last parse (exported as root,
 * kestrane_plain_names.h). The grammar stores it as soon as the tokens read
 * so far form a complete statement, so a parse that then fails on trailing
 * tokens leaves it here too; whoever parses frees it and sets it back to
 * NULL before the next parse. */
extern node_main* kestrane_root;

/* The SQL tokenizer's input: the running parse's record, NULL otherwise. */
extern parse_data* kestrane_query;

/* The nesting depth of block comments while the tokenizer is inside one. */
extern int kestrane_comment_count;

/* The grammar's scratch text for a two-word type name (exported as tmp). */
extern char* kestrane_tmp;

/* Parses one statement into kestrane_root. Returns 0 when it was accepted, 1 on a
 * syntax error or a character that no token can hold, 2 when the statement
 * nests too deeply for the parser's stack; the grammar and the tokenizer
 * print their messages on standard output. Also 1, with nothing printed on
 * standard output, for a statement longer than KESTRANE_MAX_QUERY_LENGTH,
 * which is not read, and when the tokenizer fails for want of memory, which
 * it tells on standard error. */
int kestrane_parse(const char* string);

/* The tokenizer and the grammar, for the parse entry and for tests. */
int yy_kestrane_lex(void);
int yy_kestrane_wrap(void);
void yy_kestrane_reset(void);
void yy_kestrane_release(void);
int yy_kestrane_parse(void);
int yy_kestrane_error(const char* message);

#ifdef __cplusplus
}
#endif

#endif
