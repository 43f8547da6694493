/*
 * The mechanics shared by every slot function that renders a node through
 * a builder (C++ only, not exported).
 *
 * A slot makes its result first, tests its required parts before anything
 * else (a missing part gives code -2 and no text, with nothing rendered),
 * renders its children in a fixed order through the builder's dispatch
 * functions, keeps the last non-zero code any child reported, and joins the
 * children's texts so that an absent piece simply drops out:
 *
 *   kestrane::slot_result result;
 *   if (!result.ready(node->expression)) return result.release();
 *   kestrane::text condition = result.render(self, node->expression);
 *   return result.finish("WHERE " + std::move(condition));
 *
 * Texts are owned by `kestrane::text` and joined with the freeing forms of
 * the joining functions, which grow the left-hand text in place; appending
 * to the text in hand (a list's earlier elements, an operator's left
 * operand) therefore keeps rendering linear in the size of the output.
 *
 * Rendering recurses as deep as the tree, and a list or a left-leaning
 * operator chain makes the tree as deep as it is long. Every child is
 * rendered through `slot_result::render`, which first makes sure that the
 * thread's stack still has room for a further level (see
 * `stack_has_room`); when it has not, the child is not rendered and the
 * result carries code -2, so an overly deep tree fails the translation
 * instead of overflowing the stack.
 */
#ifndef KESTRANE_RENDER_H
#define KESTRANE_RENDER_H

#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "kestrane_build_result.h"
#include "kestrane_builder.h"
#include "kestrane_strings_tools.h"

namespace kestrane {

/* The code of a result whose required part is missing or inconsistent. */
inline constexpr int missing_part = -2;

/* A heap text, or none: the rendered text of a node. Absent and empty are
 * different: an absent text drops out of a join entirely, an empty one is
 * still "a text" to the slots that ask whether a child produced one. */
class text {
public:
    text() = default;
    explicit text(char* owned) : owned_(owned) {}
    text(const text&) = delete;
    text& operator=(const text&) = delete;
    text(text&& other) noexcept : owned_(std::exchange(other.owned_, nullptr)) {}
    text& operator=(text&& other) noexcept {
        if (this != &other) {
            std::free(owned_);
            owned_ = std::exchange(other.owned_, nullptr);
        }
        return *this;
    }
    ~text() { std::free(owned_); }

    /* A new copy of a node's string; absent for NULL. */
    static text copy(const char* string) { return text(kestrane_concat(const_cast<char*>(string), nullptr)); }

    bool present() const { return owned_ != nullptr; }
    std::string_view view() const { return owned_ == nullptr ? std::string_view{} : std::string_view{owned_}; }
    char* release() { return std::exchange(owned_, nullptr); }

private:
    char* owned_ = nullptr;
};

/* Joining without separator (kestrane_concat): an absent side drops out;
 * the result is absent only when both sides are. The left-hand text grows
 * in place. */
inline text operator+(text first, text second) {
    return text(kestrane_concat_free_both(first.release(), second.release()));
}
inline text operator+(text first, const char* piece) {
    return text(kestrane_concat_free_first(first.release(), const_cast<char*>(piece)));
}
inline text operator+(const char* piece, text second) {
    return text(kestrane_concat_free_second(const_cast<char*>(piece), second.release()));
}

/* Joining with one blank between present, non-empty pieces
 * (kestrane_sconcat); pieces that are absent or empty drop out with their
 * blank. Joining from the left gives the same text as joining from the
 * right, and lets the first piece grow in place. */
inline text blank_join(text first) { return first; }
template <typename... Rest>
text blank_join(text first, text second, Rest&&... rest) {
    text joined(kestrane_sconcat_free_both(first.release(), second.release()));
    return blank_join(std::move(joined), std::forward<Rest>(rest)...);
}
inline text blank_join(const char* piece, text second) {
    return text(kestrane_sconcat_free_second(const_cast<char*>(piece), second.release()));
}

/* The list form: the earlier elements' text, ", " and the element's text;
 * the element's text alone when the earlier elements gave none. */
inline text list_form(text earlier, text element) {
    if (!earlier.present()) return element;
    return std::move(earlier) + ", " + std::move(element);
}

/* The dispatch function of a node kind, chosen by the child's record type;
 * the operator and function slots are called by name instead. */
#define KESTRANE_NODE(kind)                                                           \
    inline build_result* dispatch(builder* self, node_##kind* node, void* data) {    \
        return kestrane_call_build_##kind(self, node, data);                          \
    }
#include "kestrane_structure.h"

/*
 * Whether the running thread's stack still has room to render one more
 * level of the tree: at least `render_stack_reserve` bytes must remain
 * below the caller's frame. The bounds of the thread's stack are looked up
 * once per thread. A render that runs on a stack of its own (one the thread
 * switched to) must announce that stack with `use_render_stack` for the
 * guard to measure it; on a stack it knows nothing about the guard cannot
 * tell and lets rendering go on.
 */
inline constexpr std::size_t render_stack_reserve = 256 * 1024;
bool stack_has_room();

/* Makes the guard measure the stack [low, low + size) from now on in this
 * thread; a NULL `low` returns to the thread's own stack. */
void use_render_stack(void* low, std::size_t size);

/* The result a slot is building; freed with its text unless handed out. */
class slot_result {
public:
    slot_result() : result_(kestrane_build_result_create()) {}
    slot_result(const slot_result&) = delete;
    slot_result& operator=(const slot_result&) = delete;
    ~slot_result() {
        if (result_ != nullptr) {
            std::free(result_->query);
            std::free(result_);
        }
    }

    /* Tests the required parts: true when every one is present; otherwise
     * the code becomes -2 and the slot must return at once. */
    template <typename... Parts>
    bool ready(const Parts*... required) {
        if (((required != nullptr) && ...)) return true;
        result_->build_result = missing_part;
        return false;
    }

    /* Takes a child's result over: its text, its code when that is not 0;
     * frees the record. A NULL result (an empty slot) gives no text and no
     * code. */
    text take(build_result* child) {
        if (child == nullptr) return text();
        text taken(child->query);
        if (child->build_result != 0) result_->build_result = child->build_result;
        std::free(child);
        return taken;
    }

    /* Renders a child through its dispatch function on `self`; an absent
     * child gives no text. `type` receives the child's `sql_type` as its
     * rendering left it, or 0 when nothing was rendered. */
    template <typename Node>
    text render(builder* self, Node* child, void* data = nullptr) {
        int ignored;
        return render(self, child, ignored, data);
    }
    template <typename Node>
    text render(builder* self, Node* child, int& type, void* data = nullptr) {
        type = 0;
        if (child == nullptr) return text();
        if (!stack_has_room()) {
            result_->build_result = missing_part;
            return text();
        }
        build_result* rendered = dispatch(self, child, data);
        if (rendered != nullptr) type = child->sql_type;
        return take(rendered);
    }

    void fail() { result_->build_result = missing_part; }
    int code() const { return result_->build_result; }

    /* Hands the record out as it stands (no text unless finish gave one). */
    build_result* release() { return std::exchange(result_, nullptr); }

    /* Hands the record out with `rendered` as its text. */
    build_result* finish(text rendered) {
        result_->query = rendered.release();
        return release();
    }

private:
    build_result* result_;
};

}  // namespace kestrane

#endif
