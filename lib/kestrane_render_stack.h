/*
 * The stack that rendering runs on (C++ only, not exported): the guard that
 * tells whether the running thread's stack has room for one more level of
 * the tree, and the switch to a private stack for a nesting deeper than the
 * thread's own stack can hold.
 */
#ifndef KESTRANE_RENDER_STACK_H
#define KESTRANE_RENDER_STACK_H

#include <cstddef>
#include <cstdint>

namespace kestrane {

/*
 * Whether the running stack still has room to render one more level of the
 * tree: at least `render_stack_reserve` bytes must remain below the
 * caller's frame. The bounds of the thread's own stack are looked up once
 * per thread; a private stack (below) is measured while the thread runs on
 * it. On a stack it knows nothing about (a caller's own, made with
 * makecontext or the like) the guard cannot tell how deep it may go, and
 * finds no room.
 */
inline constexpr std::size_t render_stack_reserve = 256 * 1024;

/* The addresses of the thread's own stack at which a frame certainly has
 * the reserve below it, as [room_low, room_low + room_span): checked inline
 * before every child, so the usual case costs a subtraction and a
 * comparison. Empty (span 0) until the guard has measured the thread's
 * stack, and while the thread renders on another stack, where every check
 * takes the full path. */
inline thread_local std::uintptr_t room_low = 0;
inline thread_local std::uintptr_t room_span = 0;
bool stack_has_room_measured();

/* The address of the calling frame: that of the real stack even where a
 * sanitizer moves local variables elsewhere. */
[[gnu::always_inline]] inline std::uintptr_t frame_address() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

inline bool stack_has_room() {
    const std::uintptr_t here = frame_address();
    if (here - room_low < room_span) return true;
    return stack_has_room_measured();
}

/* Makes the guard measure the stack [low, low + size) from now on in this
 * thread, as if the thread ran on it; a NULL `low` returns to the thread's
 * own stack. */
void use_render_stack(void* low, std::size_t size);

/*
 * Runs body(argument) on a new private stack, for a rendering that the
 * guard found short of stack where it runs: the rendering goes on there,
 * and on a further one when that runs short too. Each new stack is as
 * large as those already in use, so a nesting of any depth takes a number
 * of them that grows with the logarithm of its depth. Each stack is
 * reserved address space whose pages are committed only as deep as the
 * body goes, released before the call returns; no thread is started.
 * False, and nothing ran, when the private stacks of the thread would pass
 * their bound (see private_stack_limit) or no stack could be had.
 */
bool run_on_new_stack(void (*body)(void*), void* argument);
template <typename Body>
bool run_on_new_stack(Body& body) {
    return run_on_new_stack([](void* called) { (*static_cast<Body*>(called))(); }, &body);
}

/* The bound of the private stacks: the most bytes of them that the
 * renderings of this thread may use at the same time, far more than any
 * statement the grammar accepts needs, so that only a tree made by hand and
 * nested absurdly deep runs out. A scope of `private_stack_limit` lowers it
 * for as long as it lives. */
class private_stack_limit {
public:
    explicit private_stack_limit(std::size_t bytes);
    ~private_stack_limit();
    private_stack_limit(const private_stack_limit&) = delete;
    private_stack_limit& operator=(const private_stack_limit&) = delete;

private:
    std::size_t previous_;
};

}  // namespace kestrane

#endif
