/*
 * Joins and slices heap C strings for the C interface. `_kestrane_concat` always builds a new
 * block. The `_free` variants give up their inputs, and those that give up the first grow it in
 * place through `append_in_place`, whose geometric growth keeps long chains of appends linear.
 * With the space flag, one blank goes between two non-empty pieces; a null piece counts as empty,
 * and only two nulls give null. `kestrane_extract_string` copies a text with bytes cut from each
 * end.
 */
#include "kestrane_strings_tools.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "kestrane_alloc.h"

namespace {

// A null text counts as empty, so every join takes it as "".
std::size_t length_of(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

// One blank only when blanks are asked for and both sides are non-empty: "a" and "" give "a", not
// "a ".
std::size_t separator_length(std::size_t first_length, std::size_t second_length, int space) {
    return space != 0 && first_length != 0 && second_length != 0 ? 1 : 0;
}

/*
 * Appends `second` to `first`, a heap text the caller gives up, growing it
 * in place. Builders assemble their output by appending piece after piece
 * to the text they hold, so a fresh copy per join would make long outputs
 * quadratic; growing the block geometrically keeps them linear.
 */
char* append_in_place(char* first, const char* second, int space) {
    const std::size_t first_length = std::strlen(first);
    const std::size_t second_length = length_of(second);
    const std::size_t separator = separator_length(first_length, second_length, space);
    const std::size_t needed = first_length + separator + second_length + 1;

    // The block may already have room from an earlier growth, measured by the allocator rather
    // than by the text's length.
    if (malloc_usable_size(first) < needed) {
        /* `second` may point into `first`, which the move would release. */
        const bool inside = second != nullptr && second >= first && second <= first + first_length;
        // Keeps where `second` lies within `first`, so it can be found again after the block
        // moves.
        const std::size_t offset = inside ? static_cast<std::size_t>(second - first) : 0;
        // Asks for half again what is needed: needing 10 bytes gives a block of 15, so the next
        // few appends fit without moving.
        first = static_cast<char*>(kestrane::checked_realloc(first, needed + needed / 2));
        if (inside) second = first + offset;
    }
    if (separator != 0) first[first_length] = ' ';
    // memmove, not memcpy, because `second` may overlap the bytes being written.
    std::memmove(first + first_length + separator, second == nullptr ? "" : second, second_length);
    first[first_length + separator + second_length] = '\0';
    return first;
}

char* join_freeing_first(char* first, char* second, int space) {
    // With no first block to grow, a new block is made; nothing needs freeing.
    if (first == nullptr) return _kestrane_concat(nullptr, second, space);
    return append_in_place(first, second, space);
}

char* join_freeing_both(char* first, char* second, int space) {
    char* joined = join_freeing_first(first, second, space);
    // `second` is freed unless it is the very block handed back.
    if (second != joined) std::free(second);
    return joined;
}

char* join_freeing_second(char* first, char* second, int space) {
    char* joined = _kestrane_concat(first, second, space);
    std::free(second);
    return joined;
}

}  // namespace

extern "C" {

char* _kestrane_concat(char* first, char* second, int space) {
    // Two nulls give null; a single null side still gives a fresh copy of the other.
    if (first == nullptr && second == nullptr) return nullptr;
    const std::size_t first_length = length_of(first);
    const std::size_t second_length = length_of(second);
    const std::size_t separator = separator_length(first_length, second_length, space);
    // For "a", "b" with a blank: 1 + 1 + 1 + 1 = 4 bytes, "a b".
    char* joined = static_cast<char*>(kestrane::checked_malloc(first_length + separator + second_length + 1));
    if (first_length != 0) std::memcpy(joined, first, first_length);
    if (separator != 0) joined[first_length] = ' ';
    if (second_length != 0) std::memcpy(joined + first_length + separator, second, second_length);
    joined[first_length + separator + second_length] = '\0';
    return joined;
}

char* kestrane_concat(char* first, char* second) { return _kestrane_concat(first, second, 0); }
char* kestrane_concat_free_first(char* first, char* second) { return join_freeing_first(first, second, 0); }
char* kestrane_concat_free_second(char* first, char* second) { return join_freeing_second(first, second, 0); }
char* kestrane_concat_free_both(char* first, char* second) { return join_freeing_both(first, second, 0); }

char* kestrane_sconcat(char* first, char* second) { return _kestrane_concat(first, second, 1); }
char* kestrane_sconcat_free_first(char* first, char* second) { return join_freeing_first(first, second, 1); }
char* kestrane_sconcat_free_second(char* first, char* second) { return join_freeing_second(first, second, 1); }
char* kestrane_sconcat_free_both(char* first, char* second) { return join_freeing_both(first, second, 1); }

char* kestrane_extract_string(char* string, int skeep_at_begin, int skeep_at_end) {
    /* A negative skip would read before the text; it counts as none. */
    if (skeep_at_begin < 0) skeep_at_begin = 0;
    if (skeep_at_end < 0) skeep_at_end = 0;
    // Computed in long long, so cutting more bytes than the text has gives a negative length
    // rather than wrapping around.
    const long long length = static_cast<long long>(length_of(string)) - skeep_at_begin - skeep_at_end;
    // Cuts that meet or cross give an empty string, still a fresh 1-byte block: "'ab'" cut 1 and 1
    // gives "ab", cut 3 and 3 gives "".
    const std::size_t kept = length > 0 ? static_cast<std::size_t>(length) : 0;
    char* extracted = static_cast<char*>(kestrane::checked_malloc(kept + 1));
    if (kept != 0) std::memcpy(extracted, string + skeep_at_begin, kept);
    extracted[kept] = '\0';
    return extracted;
}

char* kestrane_extract_string_free(char* string, int skeep_at_begin, int skeep_at_end) {
    char* extracted = kestrane_extract_string(string, skeep_at_begin, skeep_at_end);
    // The input is freed only after its bytes are copied out.
    std::free(string);
    return extracted;
}

}  // extern "C"
