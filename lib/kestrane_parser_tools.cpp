/*
 * Holds the tokenizers' shared helpers: a failure report that prints its message on standard error
 * and throws scanner_failure, and a reader that copies the unread part of an in-memory record into
 * a tokenizer's buffer.
 */
#include "kestrane_parser_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kestrane_scanner_failure.h"

void kestrane::scanner_failed(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    throw scanner_failure{};
}

extern "C" int _kestrane_input_from_string(parse_data* parse, char* buf, int max_size) {
    const int remaining = parse->length - parse->pos;
    // Both counts are clamped at zero, so a negative max_size, or a pos already past length,
    // copies nothing and reads as the end of input.
    const int to_copy = std::min(std::max(max_size, 0), std::max(remaining, 0));
    if (to_copy == 0) return 0;
    std::memcpy(buf, parse->string + parse->pos, static_cast<std::size_t>(to_copy));
    parse->pos += to_copy;
    return to_copy;
}
