#include "kestrane_parser.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "kestrane_alloc.h"

extern "C" {

node_main* root = nullptr;
parse_data* kestrane_query = nullptr;

/*
 * The tokenizer reads the query from a record of its own, which lives for
 * exactly this call; whatever an earlier parse left in the tokenizer (a
 * half-read buffer, an open comment) is discarded before the grammar runs.
 * A NULL query is parsed as the empty one, which the grammar rejects.
 */
int kestrane_parse(const char* string) {
    const char* text = string != nullptr ? string : "";
    const std::size_t length = std::strlen(text);
    /* The input record counts in int; a longer query cannot be read whole,
     * and a statement cut short would be a wrong one. */
    if (length > static_cast<std::size_t>(INT_MAX)) {
        yy_kestrane_error("syntax error");
        return 1;
    }

    auto* input = kestrane::allocate_zeroed<parse_data>();
    input->string = static_cast<char*>(kestrane::checked_malloc(length + 1));
    std::memcpy(input->string, text, length + 1);
    input->length = static_cast<int>(length);
    input->pos = 0;
    kestrane_query = input;

    yy_kestrane_reset();
    const int result = yy_kestrane_parse();

    kestrane_query = nullptr;
    std::free(input->string);
    std::free(input);
    return result;
}

}  // extern "C"
