#include "kestrane_parser.h"

#include <cstring>

#include "kestrane_plain_names.h"

extern "C" {

KESTRANE_INTERNAL node_main* kestrane_root = nullptr;
KESTRANE_PLAIN_NAME(node_main*, root, kestrane_root);
parse_data* kestrane_query = nullptr;

/*
 * The tokenizer reads the query from a record of its own, which lives for
 * exactly this call; whatever an earlier parse left in the tokenizer (a
 * half-read buffer, an open comment) is discarded before the grammar runs.
 * A NULL query is parsed as the empty one, which the grammar rejects.
 *
 * The record lives in this call's frame and reads the caller's text in
 * place: the tokenizer copies what it reads into its own buffer and hands
 * the grammar copies of the token texts, so nothing keeps a reference to
 * the query after the call, and a private copy of it would only cost an
 * allocation and a pass over the text per statement.
 */
int kestrane_parse(const char* string) {
    const char* text = string != nullptr ? string : "";
    /* A statement longer than the tokenizer can hold is refused before it
     * starts, without reading further than that: cut short, it would be
     * translated as a wrong one. It was never parsed, so there is no parse
     * error to tell. */
    const std::size_t length = strnlen(text, std::size_t{KESTRANE_MAX_QUERY_LENGTH} + 1);
    if (length > KESTRANE_MAX_QUERY_LENGTH) return 1;

    parse_data input{const_cast<char*>(text), static_cast<int>(length), 0};
    kestrane_query = &input;

    yy_kestrane_reset();
    const int result = yy_kestrane_parse();

    kestrane_query = nullptr;
    return result;
}

}  // extern "C"
