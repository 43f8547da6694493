/*
 * The text a slot renders (C++ only, not exported): a heap text that knows
 * its length and grows in place at either end, and the joins that build a
 * slot's text from its children's, each giving exactly what the C joining
 * functions (kestrane_concat, kestrane_sconcat) give.
 */
#ifndef KESTRANE_RENDER_TEXT_H
#define KESTRANE_RENDER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "kestrane.h"

namespace kestrane {

/* The code of a result that the target cannot express, or whose text
 * would be too large. */
inline constexpr int untranslatable = -3;

/* A level of a target's grammar (see kestrane_render_binding.h): higher
 * binds tighter. */
using level = std::uint8_t;

/* What a text that no operator can split binds as: a name, a literal, a
 * call, anything in parentheses. */
inline constexpr level atomic = 255;

/*
 * How a text binds at its ends: `left` is the level of the loosest
 * operator that an operator written just before the text could take a part
 * of the text away from (the operators along its left edge: a + b * c has
 * +), `right` the same at its end. A text that begins with a prefix
 * operator or ends with a postfix operator is atomic at that end, unless
 * the target does not let an operand begin with that operator (MariaDB's
 * NOT), or lets nothing tighter follow it (MariaDB's IS NULL and IS TRUE).
 */
struct binding {
    level left = atomic;
    level right = atomic;
};

/*
 * The rendering that runs in this thread, as far as its texts are
 * concerned: the largest text it may write, and the code it was stopped
 * with (0 while it goes on).
 *
 * Output grows with its input, but a rewrite that names an operand twice
 * doubles the text at every level it nests (MySQL's cube root, OVERLAPS),
 * so a short chain of them would ask for more memory than there is; and
 * the tree view writes every node as deep as it lies. The repeat budget
 * stops the first early, as it counts the bytes written more than once;
 * the cap allows what an ordinary statement can give and stops the rest.
 * A text that would pass the cap stops growing, and the rendering stops
 * with code -3: no slot renders a child any more, and every slot hands out
 * code -3 without text (see slot_result). Once stopped, a rendering stays
 * so until the next one begins (a library slot called while none of its
 * slots runs), which also counts its repeated bytes anew.
 */
struct rendering_state {
    std::size_t cap = KESTRANE_OUTPUT_CAP_BASE;
    /* The bytes of operand text the rendering may write more than once
     * (see repeat_within_budget), and those it has written so far. */
    std::size_t repeat_budget = KESTRANE_REPEAT_BUDGET_BASE;
    std::size_t repeated = 0;
    int stopped = 0;
    std::size_t slots = 0; /* the library's slot functions running now */
    /* The record a library slot handed out last, when its text does not
     * bind as an atom, that text and how it binds: a record passes through
     * the C interface, which has no place for the binding, and the slot
     * that takes the record over finds it here (and clears it). A record
     * handed out as an atom, or made anywhere else
     * (kestrane_build_result_create), clears it too, so a record that a
     * builder of the caller's makes or changes binds as an atom. */
    const void* handed_record = nullptr;
    const char* handed_text = nullptr;
    binding handed_binding;
};
inline thread_local rendering_state rendering;

/* The largest text the rendering under way may write: the cap of the
 * translation that runs it, else the cap's base. */
inline std::size_t max_text_size() { return rendering.cap; }

/* A limit of a translation of a statement of `statement_length` bytes:
 * `base` and `per_byte` bytes per byte of it, at most half the address
 * space, which no text reaches and which leaves room to add to the limit
 * without wrapping around. */
constexpr std::size_t scaled_limit(std::size_t base, std::size_t per_byte, std::size_t statement_length) {
    constexpr std::size_t largest = SIZE_MAX / 2;
    if (statement_length > (largest - base) / per_byte) return largest;
    return base + statement_length * per_byte;
}

/* The cap (KESTRANE_OUTPUT_CAP_BASE and _PER_BYTE) and the repeat budget
 * (KESTRANE_REPEAT_BUDGET_BASE and _PER_BYTE) of such a translation. */
constexpr std::size_t output_cap_for(std::size_t statement_length) {
    return scaled_limit(KESTRANE_OUTPUT_CAP_BASE, KESTRANE_OUTPUT_CAP_PER_BYTE, statement_length);
}
constexpr std::size_t repeat_budget_for(std::size_t statement_length) {
    return scaled_limit(KESTRANE_REPEAT_BUDGET_BASE, KESTRANE_REPEAT_BUDGET_PER_BYTE, statement_length);
}

/* Sets one of the rendering's limits for as long as it lives (a
 * translation's rendering). */
template <std::size_t rendering_state::*Limit>
class limit_scope {
public:
    explicit limit_scope(std::size_t limit) : previous_(rendering.*Limit) { rendering.*Limit = limit; }
    ~limit_scope() { rendering.*Limit = previous_; }
    limit_scope(const limit_scope&) = delete;
    limit_scope& operator=(const limit_scope&) = delete;

private:
    std::size_t previous_;
};
using output_cap_scope = limit_scope<&rendering_state::cap>;
using repeat_budget_scope = limit_scope<&rendering_state::repeat_budget>;

/*
 * Counts `bytes` of operand text about to be written once more (a form
 * that names an operand twice, a copy of a rendered text): false, and
 * nothing counted, when they would pass the rendering's repeat budget. The
 * caller then stops the rendering before it copies anything, so that the
 * work a nesting of such forms does before it is refused stays within the
 * budget too.
 */
inline bool repeat_within_budget(std::size_t bytes) {
    if (rendering.repeated > rendering.repeat_budget || bytes > rendering.repeat_budget - rendering.repeated)
        return false;
    rendering.repeated += bytes;
    return true;
}

/* Stops the rendering under way with `code`, unless it stopped already. */
inline void stop_rendering(int code) {
    if (rendering.stopped == 0) rendering.stopped = code;
}

/*
 * A heap text, or none: the rendered text of a node. Absent and empty are
 * different: an absent text drops out of a join entirely, an empty one is
 * still "a text" to the slots that ask whether a child produced one.
 *
 * The text knows its length, so appending to it costs the length of the
 * piece appended, not of the text: the joins below grow a text in place.
 * (The C joining functions cannot do that, as they must measure their
 * first input on every call.) The joins give exactly the texts of
 * kestrane_concat and kestrane_sconcat.
 *
 * Putting a piece in front moves the text once; a text that keeps being
 * put pieces in front of (a chain rendered in a loop, wrapped level after
 * level) keeps room in front of it as well, growing geometrically, so that
 * it is moved a bounded number of times per byte. Handing the text out
 * (release) moves it to the start of its block, where free() expects it.
 *
 * A text of an expression knows how it binds (`bound`), so that a form it
 * is written into can tell whether it needs parentheses there. A new text,
 * and one joined from others with + (a call, a clause, anything the joins
 * build), binds as an atom; the forms that write an operator set it.
 */
class text {
public:
    text() = default;
    text(const text&) = delete;
    text& operator=(const text&) = delete;
    text(text&& other) noexcept { take_over(other); }
    text& operator=(text&& other) noexcept {
        if (this != &other) {
            if (!borrowed_) std::free(block());
            take_over(other);
        }
        return *this;
    }
    ~text() {
        if (data_ != nullptr && !borrowed_) std::free(data_ - front_);
    }

    /* Takes a heap text over; absent for NULL. */
    static text adopt(char* owned);
    /* A new copy of a string; absent for NULL. */
    static text copy(const char* string);
    /* A text that shows `string` (absent for NULL) without copying it: the
     * string must outlive the text, as a node's own strings and fixed words
     * outlive the rendering. It is copied into a block of its own only when
     * it is changed or handed out, so a node's string that is joined into a
     * longer text is copied once, into that text. */
    static text borrow(const char* string) {
        text shown;
        if (string == nullptr) return shown;
        const std::size_t size = std::strlen(string);
        /* Too long to be written, as its copy would be. */
        if (size > max_text_size()) {
            shown.overflow();
            return shown;
        }
        shown.data_ = const_cast<char*>(string);
        shown.size_ = size;
        /* No room: every change takes the path that copies it first. */
        shown.capacity_ = size;
        shown.borrowed_ = true;
        return shown;
    }

    bool present() const { return data_ != nullptr; }
    /* Present and not empty: what the blank-joins put a blank beside. */
    bool filled() const { return size_ != 0; }
    std::string_view view() const { return {data_ == nullptr ? "" : data_, size_}; }
    /* The text passed the cap: it is absent and stays so. */
    bool overflowed() const { return overflowed_; }
    /* Shows a string it does not own (see borrow). */
    bool borrowed() const { return borrowed_; }

    /* How the text binds at its ends; atomic unless a form set it. */
    binding bound() const { return bound_; }
    text& bind(binding how) {
        bound_ = how;
        return *this;
    }
    /* Puts the text in parentheses; it then binds as an atom. */
    text& parenthesize() {
        prepend("(").append(")");
        bound_ = binding{};
        return *this;
    }

    /* Hands the heap text out (NULL when absent). */
    char* release() {
        if (borrowed_) make_own(0);
        if (front_ != 0) move_to_block_start();
        size_ = capacity_ = 0;
        prepended_ = false;
        return std::exchange(data_, nullptr);
    }

    /* Appends a piece; an absent text becomes present. */
    text& append(std::string_view piece) {
        /* The usual case, a short piece into room the text has, is done
         * here; anything else below. */
        const std::size_t length = piece.size();
        if (data_ != nullptr && length < capacity_ - size_) {
            if (length != 0) std::memcpy(data_ + size_, piece.data(), length);
            size_ += length;
            data_[size_] = '\0';
            return *this;
        }
        return append_growing(piece);
    }
    /* Puts a piece in front; an absent text becomes present. */
    text& prepend(std::string_view piece);

    /* Makes room for `more` bytes after the text, so that appending them
     * moves the text no more; an absent text becomes present, as appending
     * makes it. A text that would pass the cap with them overflows now,
     * before anything is copied. */
    text& reserve(std::size_t more);

private:
    char* block() const { return data_ == nullptr ? nullptr : data_ - front_; }
    void take_over(text& other) {
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        front_ = std::exchange(other.front_, 0);
        overflowed_ = std::exchange(other.overflowed_, false);
        prepended_ = std::exchange(other.prepended_, false);
        borrowed_ = std::exchange(other.borrowed_, false);
        bound_ = std::exchange(other.bound_, binding{});
    }
    /* False (and the text overflowed) when `more` bytes would pass the
     * largest size. */
    bool fits(std::size_t more) {
        const std::size_t cap = max_text_size();
        if (!overflowed_ && more <= cap && size_ <= cap - more) return true;
        overflow();
        return false;
    }
    void overflow();
    void move_to_block_start();
    /* Copies a borrowed text into a block of its own with room for `more`
     * bytes after it. */
    void make_own(std::size_t more);
    text& append_growing(std::string_view piece);
    void reserve_more(std::size_t more);

    char* data_ = nullptr;  /* the text's first byte */
    std::size_t size_ = 0;
    std::size_t capacity_ = 0; /* bytes of the block from data_ on */
    std::size_t front_ = 0;    /* bytes of the block before data_ */
    bool overflowed_ = false;
    bool prepended_ = false;   /* a piece has been put in front before */
    bool borrowed_ = false;    /* data_ is not ours (see borrow) */
    binding bound_;            /* how the text binds at its ends */
};

/* Joining without separator (kestrane_concat): an absent side drops out;
 * the result is absent only when both sides are. The shorter side is
 * copied into the longer one's block, so that a long text (a whole list, a
 * whole clause) keeps growing where it is instead of being copied into a
 * new block at every level that puts a keyword in front of it. */
inline text operator+(text first, text second) {
    if (!first.present()) return std::move((first.overflowed() ? first : second).bind({}));
    if (!second.present()) return std::move((second.overflowed() ? second : first).bind({}));
    /* A borrowed side would have to be copied into a block first: it is
     * the one copied into the other side's block instead. */
    const bool into_second = first.borrowed() != second.borrowed() ? first.borrowed()
                                                                    : first.view().size() < second.view().size();
    if (into_second) return std::move(second.prepend(first.view()).bind({}));
    return std::move(first.append(second.view()).bind({}));
}
inline text operator+(text first, const char* piece) {
    if (piece == nullptr) return first;
    return std::move(first.append(piece).bind({}));
}
inline text operator+(const char* piece, text second) {
    if (piece == nullptr) return second;
    return std::move(second.prepend(piece).bind({}));
}

/* Joining with one blank between two present, non-empty pieces
 * (kestrane_sconcat): empty or absent pieces drop out with their blank, and
 * the result is absent only when every piece is. Joining from the left
 * gives the same text as joining from the right. */
inline text blank_join(text first) { return first; }
template <typename... Rest>
text blank_join(text first, text second, Rest&&... rest) {
    if (first.filled() && second.filled()) first.append(" ");
    return blank_join(std::move(first) + std::move(second), std::forward<Rest>(rest)...);
}
inline text blank_join(const char* piece, text second) { return blank_join(text::copy(piece), std::move(second)); }

/* The list form: the earlier elements' text, ", " and the element's text;
 * the element's text alone when the earlier elements gave none. */
inline text list_form(text earlier, text element) {
    if (!earlier.present() && !earlier.overflowed()) return element;
    return std::move(earlier) + ", " + std::move(element);
}

/* The items of a list one blank apart (joins, WHEN items). */
inline text blank_form(text earlier, text element) { return blank_join(std::move(earlier), std::move(element)); }

}  // namespace kestrane

#endif
