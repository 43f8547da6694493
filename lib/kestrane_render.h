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
 * Texts are owned by `kestrane::text` (kestrane_render_text.h), which knows
 * its length and grows in place as pieces are appended to it; the stack
 * guard and the private stacks are in kestrane_render_stack.h.
 *
 * Depth. Lists and expression spines (operator chains, parentheses,
 * casts, calls in an argument that nests, prefix operators), the nestings
 * that grow with the statement, are rendered in loops (render_list, and
 * kestrane_render_spine.h), so they cost no stack. Every other nesting (CASE
 * in CASE, MySQL's function rewrites, slots this library does not know)
 * recurses through the builder, one to two kilobytes of stack per level.
 * Every child but a leaf (a name or a literal, which renders nothing below
 * it) is rendered through `slot_result::render`, which first checks that
 * the stack still has `render_stack_reserve` bytes left (`stack_has_room`);
 * when it has not, the child is rendered on a private stack, where the
 * rendering goes on (on_stack_with_room). So a statement renders on a
 * thread's stack of any size, through the translate call and the builder
 * interface alike, and only a nesting that even the largest private stacks
 * cannot hold fails, as a whole, with -2.
 */
#ifndef KESTRANE_RENDER_H
#define KESTRANE_RENDER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrane_alloc.h"
#include "kestrane_build_result.h"
#include "kestrane_builder.h"
#include "kestrane_render_stack.h"
#include "kestrane_render_text.h"

namespace kestrane {

/* The code of a result whose required part is missing or inconsistent. */
inline constexpr int missing_part = -2;

/* The dispatch function of a node kind, chosen by the child's record type;
 * the operator and function slots are called by name instead. */
#define KESTRANE_NODE(kind)                                                           \
    inline build_result* dispatch(builder* self, node_##kind* node, void* data) {    \
        return kestrane_call_build_##kind(self, node, data);                          \
    }                                                                                 \
    inline auto slot_of(const builder* self, const node_##kind*) { return self->build_##kind; }
#include "kestrane_structure.h"

/*
 * Leaves. A leaf slot (a name, a literal) renders no child: all it does is
 * write its node's string, and its record and text would cost more than
 * the writing. The library's own leaf slots are therefore written as a
 * `write` function wrapped in a record (render_leaf), and where a builder's
 * slot for a leaf is one of them, slot_result::render calls the `write`
 * directly: the same text, code and type, no record, and the node's string
 * borrowed until it is joined into the parent's text.
 */
struct leaf_text;
template <typename Node>
struct leaf_slot {
    build_result* (*slot)(builder*, Node*, void*);
    leaf_text (*write)(Node*);
};
/* The library's slots of a node kind that are leaves; specialised in
 * kestrane_render_leaves.h for the kinds that have such slots. */
template <typename Node>
struct leaf_slots {
    static constexpr std::array<leaf_slot<Node>, 0> all{};
};

/*
 * Runs `body`, the rendering of one child, where the stack has room for it:
 * here, or on a new private stack when the guard finds too little here.
 * Where no private stack may be had either, the rendering stops with -2 and
 * false is returned: a nesting too deep for any stack fails as a whole
 * rather than overflow the stack or leave a text with a hole in it.
 */
template <typename Body>
[[gnu::noinline, gnu::cold]] bool on_new_stack(Body& body) {
    if (run_on_new_stack(body)) return true;
    stop_rendering(missing_part);
    return false;
}
template <typename Body>
bool on_stack_with_room(Body&& body) {
    if (stack_has_room()) [[likely]] {
        body();
        return true;
    }
    return on_new_stack(body);
}

/* The same for a child's dispatch, which every child but a leaf passes
 * through: the usual case is the bare call, and the call's record for the
 * switch is only made apart from it. */
template <typename Node>
[[gnu::noinline, gnu::cold]] bool dispatch_on_new_stack(builder* self, Node* child, void* data,
                                                         build_result*& rendered) {
    auto body = [&] { rendered = dispatch(self, child, data); };
    return on_new_stack(body);
}
template <typename Node>
[[gnu::always_inline]] inline bool dispatch_with_room(builder* self, Node* child, void* data,
                                                      build_result*& rendered) {
    if (stack_has_room()) [[likely]] {
        rendered = dispatch(self, child, data);
        return true;
    }
    return dispatch_on_new_stack(self, child, data, rendered);
}

/*
 * One of the library's slot functions running, for as long as it lives:
 * the first to begin in the thread starts a new rendering, which nothing
 * has stopped yet (see rendering_state).
 */
class slot_scope {
public:
    slot_scope() {
        if (rendering.slots++ == 0) {
            rendering.stopped = 0;
            rendering.repeated = 0;
        }
    }
    ~slot_scope() { --rendering.slots; }
    slot_scope(const slot_scope&) = delete;
    slot_scope& operator=(const slot_scope&) = delete;
};

/*
 * The result a slot is building; freed with its text unless handed out.
 *
 * Once the rendering is stopped (a text passed the output cap, or the
 * stack could not be had), the slot renders no child any more and hands
 * out the code the rendering stopped with and no text, whatever it joined
 * from the pieces it had.
 */
class slot_result {
public:
    slot_result() : result_(make_result()) {}
    slot_result(const slot_result&) = delete;
    slot_result& operator=(const slot_result&) = delete;
    ~slot_result() {
        if (result_ != nullptr) {
            std::free(result_->query);
            drop_result(result_);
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
        text taken = text::adopt(child->query);
        if (child == rendering.handed_record) {
            if (child->query == rendering.handed_text) taken.bind(rendering.handed_binding);
            rendering.handed_record = nullptr;
        }
        if (child->build_result != 0) fail(child->build_result);
        drop_result(child);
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
        if (child == nullptr || rendering.stopped != 0) return text();
        for (const leaf_slot<Node>& leaf : leaf_slots<Node>::all)
            if (slot_of(self, child) == leaf.slot) return take(leaf.write(child), child, type);
        build_result* rendered = nullptr;
        if (!dispatch_with_room(self, child, data, rendered)) return text();
        if (rendered != nullptr) type = child->sql_type;
        return take(rendered);
    }

    /* Takes over what `call` returns, a slot's record, run where the stack
     * has room for it; nothing is called once the rendering is stopped. */
    template <typename Call>
    text take_call(Call&& call) {
        if (rendering.stopped != 0) return text();
        build_result* rendered = nullptr;
        if (!on_stack_with_room([&] { rendered = call(); })) return text();
        return take(rendered);
    }

    /* Takes over what a leaf's write gave, as take() takes the record its
     * slot would have made of it. */
    template <typename Node>
    text take(leaf_text written, const Node* child, int& type);

    /* Sets the result's code: -2 by default, or another failure code such
     * as a dialect's -3 for what its target cannot express. */
    void fail(int code = missing_part) {
        result_->build_result = code;
        ++codes_;
    }
    int code() const { return result_->build_result; }
    /* How many codes have been set so far (by fail, or taken from a
     * child): whether a part of the rendering reported one. */
    std::size_t codes() const { return codes_; }

    /* Hands the record out as it stands (no text unless finish gave one). */
    build_result* release() {
        if (rendering.stopped != 0) {
            std::free(std::exchange(result_->query, nullptr));
            result_->build_result = rendering.stopped;
        }
        return std::exchange(result_, nullptr);
    }

    /* Hands the record out with `rendered` as its text, telling the slot
     * that takes it over how the text binds. */
    build_result* finish(text rendered) {
        const binding bound = rendered.bound();
        result_->query = rendered.release();
        build_result* handed = release();
        /* Most texts bind as atoms, which any text taken over without a
         * word here does. */
        if (bound.left != atomic || bound.right != atomic) {
            rendering.handed_record = handed;
            rendering.handed_text = handed->query;
            rendering.handed_binding = bound;
        } else {
            rendering.handed_record = nullptr;
        }
        return handed;
    }

private:
    slot_scope scope_;
    build_result* result_;
    std::size_t codes_ = 0;
};

/* What a leaf slot writes: its text and its code. */
struct leaf_text {
    text written;
    int code = 0;
};

template <typename Node>
text slot_result::take(leaf_text written, const Node* child, int& type) {
    /* A text too long to write fails as the slot's record would. */
    if (written.written.overflowed()) written.code = untranslatable;
    type = child->sql_type;
    if (written.code != 0) fail(written.code);
    return std::move(written.written);
}

/* A leaf slot's record: its write's text and code. */
template <typename Node>
build_result* render_leaf(Node* node, leaf_text (*write)(Node*)) {
    slot_result result;
    leaf_text written = write(node);
    if (written.code != 0) result.fail(written.code);
    return result.finish(std::move(written.written));
}

/*
 * A stack of records, for the loops that walk a list or a chain as long as
 * the statement. The first few records sit in the stack object itself, so
 * the short lists and chains of everyday statements allocate nothing; the
 * rest go in blocks of a fixed size, each small enough to come from memory
 * the heap reuses from one translation to the next rather than from pages
 * mapped afresh. Records never move once pushed, so the stack grows without
 * copying what it holds.
 */
template <typename T>
class block_stack {
public:
    block_stack() = default;
    block_stack(const block_stack&) = delete;
    block_stack& operator=(const block_stack&) = delete;
    ~block_stack() {
        for (std::size_t i = 0; i < size_; ++i) (*this)[i].~T();
        for (T* block : blocks_) std::free(block);
    }

    void push(T record) {
        if (size_ >= kInline && (size_ - kInline) == blocks_.size() * kPerBlock)
            blocks_.push_back(static_cast<T*>(checked_malloc(kPerBlock * sizeof(T))));
        new (&(*this)[size_]) T(std::move(record));
        ++size_;
    }
    T& operator[](std::size_t index) {
        if (index < kInline) return reinterpret_cast<T*>(inline_)[index];
        index -= kInline;
        return blocks_[index / kPerBlock][index % kPerBlock];
    }
    T& back() { return (*this)[size_ - 1]; }
    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kInline = 8;
    static constexpr std::size_t kPerBlock = sizeof(T) < 16 * 1024 ? 16 * 1024 / sizeof(T) : 1;
    alignas(T) unsigned char inline_[kInline * sizeof(T)];
    std::vector<T*, checked_allocator<T*>> blocks_;
    std::size_t size_ = 0;
};

/* What a list slot needs to know of its list kind: the chain and item
 * fields, the builder's slot for the kind and the standard function of that
 * slot. */
template <typename List, typename Item>
struct list_kind {
    List* List::*chain;
    Item* List::*item;
    build_result* (*builder::*slot)(builder*, List*, void*);
    build_result* (*standard)(builder*, List*, void*);
};

/* The list kind `list`, whose chain field bears its name and whose element
 * field `item` bears the name of its kind. */
#define KESTRANE_LIST_KIND(list, item)                                                                \
    kestrane::list_kind<node_##list, node_##item> {                                                   \
        &node_##list::list, &node_##list::item, &builder::build_##list, kestrane_##list##_default_builder \
    }

/* How a list hands its `data` on: to the chain of earlier elements and to
 * its own element. Lists other than an INSERT's values pass nothing. */
struct list_data {
    void* chain;
    void* item;
};
inline list_data no_list_data(void*) { return {nullptr, nullptr}; }

/*
 * The standard rendering of one list node: its required element tested
 * first, then the chain of earlier elements rendered through the builder,
 * then its own element, the two texts joined by `join`, and for the kinds
 * that carry one, `count` written as one more than the chain's count when
 * the chain gave text, else 1.
 *
 * Where the builder's slot for the chain is this same standard function,
 * dispatching the chain would only run this rendering again on the next
 * node; the chain is then walked in a loop instead. The loop renders the
 * same children in the same order with the same data, keeps the same last
 * non-zero code and writes the same counts as the recursion would, but
 * needs no stack frame per element and grows the text of the whole list in
 * one place, so a list of any length renders in time linear in its text.
 */
template <typename List, typename Item>
build_result* render_list(builder* self, List* head, void* data, const list_kind<List, Item>& kind,
                          text (*join)(text, text), list_data (*split)(void*) = no_list_data) {
    struct level {
        List* node;
        void* data;
    };
    block_stack<level> levels;
    for (List* node = head;;) {
        levels.push({node, data});
        if (node->*kind.item == nullptr) break;
        List* next = node->*kind.chain;
        if (next == nullptr || self->*kind.slot != kind.standard) break;
        data = split(data).chain;
        node = next;
    }

    slot_result result;
    text earlier;
    List* below = nullptr; /* the node whose rendering gave `earlier` */
    std::size_t remaining = levels.size();
    const level deepest = levels.back();
    if (deepest.node->*kind.item == nullptr) {
        /* That node fails its test and renders nothing; the nodes above it
         * see a chain without text. */
        result.fail();
        --remaining;
    } else {
        below = deepest.node->*kind.chain;
        earlier = result.render(self, below, split(deepest.data).chain);
    }
    while (remaining > 0) {
        const level current = levels[--remaining];
        text element = result.render(self, current.node->*kind.item, split(current.data).item);
        if constexpr (requires { current.node->count; })
            current.node->count = earlier.present() && below != nullptr ? below->count + 1 : 1;
        earlier = join(std::move(earlier), std::move(element));
        below = current.node;
    }
    return result.finish(std::move(earlier));
}

}  // namespace kestrane

#include "kestrane_render_leaves.h"

#endif
