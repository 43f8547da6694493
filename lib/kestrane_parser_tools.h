/*
 * The in-memory input of a tokenizer. Both tokenizers (SQL and date format)
 * read their text from such a record instead of a file.
 */
#ifndef KESTRANE_PARSER_TOOLS_H
#define KESTRANE_PARSER_TOOLS_H

/*
 * The longest text, in bytes, that a tokenizer reads, and so the longest
 * statement that a translation accepts (2 GiB less 4 KiB). A tokenizer
 * counts in int and holds a long text whole in one buffer together with
 * its end markers; a longer text is refused before a tokenizer starts.
 */
#define KESTRANE_MAX_QUERY_LENGTH 0x7FFFF000

#ifdef __cplusplus
extern "C" {
#endif

typedef struct parse_data {
    char* string; /* the text, a heap copy owned by whoever made the record */
    int length;   /* bytes before its terminating NUL */
    int pos;      /* the next byte to hand out; length when used up */
} parse_data;

/* Copies up to max_size bytes of the unread input into buf (no NUL is
 * written) and returns how many; 0 at the end of the input. */
int _kestrane_input_from_string(parse_data* parse, char* buf, int max_size);

#ifdef __cplusplus
}
#endif

#endif
