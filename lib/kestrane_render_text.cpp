#include "kestrane_render_text.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "kestrane_alloc.h"

namespace kestrane {

text text::adopt(char* owned) {
    text taken;
    if (owned != nullptr) {
        taken.data_ = owned;
        taken.size_ = std::strlen(owned);
        taken.capacity_ = taken.size_ + 1;
    }
    return taken;
}

text text::copy(const char* string) {
    text copied;
    if (string != nullptr) copied.append(string);
    return copied;
}

void text::move_to_block_start() {
    char* start = block();
    std::memmove(start, data_, size_ + 1);
    data_ = start;
    front_ = 0;
}

void text::overflow() {
    if (overflowed_) return;
    if (!borrowed_) std::free(block());
    borrowed_ = false;
    data_ = nullptr;
    size_ = capacity_ = front_ = 0;
    overflowed_ = true;
    stop_rendering(untranslatable);
}

/* A new text starts in a block of this size at least: most texts are
 * joined into their parent's a few times, and a first block with room for
 * that spares each join a trip through realloc. */
constexpr std::size_t first_block = 128;

void text::make_own(std::size_t more) {
    const std::size_t grown = std::min(std::max(size_ + more + 1, first_block), max_text_size() + 1);
    char* own = static_cast<char*>(checked_malloc(grown));
    std::memcpy(own, data_, size_);
    own[size_] = '\0';
    data_ = own;
    capacity_ = grown;
    front_ = 0;
    borrowed_ = false;
}

void text::reserve_more(std::size_t more) {
    if (borrowed_) {
        make_own(more + (size_ + more) / 2);
        return;
    }
    const std::size_t needed = size_ + more + 1;
    if (needed <= capacity_) return;
    /* The allocator rounds every block up, and a text taken over from a
     * child may sit in a larger block than it fills: the text grows into
     * that room before it asks for a larger block. */
    if (data_ != nullptr) {
        capacity_ = std::min(malloc_usable_size(block()) - front_, max_text_size() + 1);
        if (needed <= capacity_) return;
    }
    /* Geometric growth: a text that pieces keep being joined to is copied a
     * bounded number of times per byte. */
    const std::size_t grown = std::min(std::max(needed + needed / 2, first_block), max_text_size() + 1);
    char* grown_block = static_cast<char*>(checked_realloc(block(), front_ + grown));
    data_ = grown_block + front_;
    capacity_ = std::min(malloc_usable_size(grown_block) - front_, max_text_size() + 1);
}

text& text::reserve(std::size_t more) {
    if (!fits(more)) return *this;
    reserve_more(more);
    data_[size_] = '\0';
    return *this;
}

text& text::append_growing(std::string_view piece) {
    if (!fits(piece.size())) return *this;
    reserve_more(piece.size());
    if (!piece.empty()) std::memcpy(data_ + size_, piece.data(), piece.size());
    size_ += piece.size();
    data_[size_] = '\0';
    return *this;
}

text& text::prepend(std::string_view piece) {
    if (!fits(piece.size())) return *this;
    const std::size_t length = piece.size();
    if (borrowed_) {
        if (length == 0) return *this;
        make_own(length);
    }
    if (data_ != nullptr && length <= front_) {
        data_ -= length;
        front_ -= length;
        capacity_ += length;
    } else if (!prepended_) {
        /* The first piece put in front: the text moves up in its block. */
        reserve_more(length);
        if (size_ != 0) std::memmove(data_ + length, data_, size_ + 1);
        else data_[length] = '\0';
    } else {
        /* Again: the text moves into a new block with room in front of it
         * as large as half the text, and room after it as before. */
        const std::size_t room = std::min(length + (size_ + length) / 2, max_text_size());
        const std::size_t after = capacity_ > size_ ? capacity_ - size_ : 1;
        char* moved = static_cast<char*>(checked_malloc(room + size_ + after));
        if (data_ != nullptr) std::memcpy(moved + room, data_, size_);
        moved[room + size_] = '\0';
        std::free(block());
        data_ = moved + room - length;
        front_ = room - length;
        capacity_ = length + size_ + after;
    }
    prepended_ = true;
    if (length != 0) std::memcpy(data_, piece.data(), length);
    size_ += length;
    return *this;
}

}  // namespace kestrane
