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
 * Whether the running thread's stack still has room to render one more
 * level of the tree: at least `render_stack_reserve` bytes must remain
 * below the caller's frame. The bounds of the thread's stack are looked up
 * once per thread. A render that runs on a stack of its own (one the thread
 * switched to) must announce that stack with `use_render_stack` for the
 * guard to measure it; on a stack it knows nothing about the guard cannot
 * tell and lets rendering go on.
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

inline bool stack_has_room() {
    /* The frame address is that of the real stack even where a sanitizer
     * moves local variables elsewhere. */
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (here - room_low < room_span) return true;
    return stack_has_room_measured();
}

/* Makes the guard measure the stack [low, low + size) from now on in this
 * thread; a NULL `low` returns to the thread's own stack. */
void use_render_stack(void* low, std::size_t size);

/* The bytes the guard would still let rendering use below the caller's
 * frame; 0 on a stack it knows nothing about. */
std::size_t stack_room();

/* Whether the guard has refused to render a child in this thread since
 * forget_stack_shortage was last called. */
bool stack_ran_short();
void forget_stack_shortage();

/*
 * Runs body(argument) on a private stack of `size` bytes (rounded up to
 * whole pages), which the guard measures while it runs, and returns true;
 * false when no such stack could be had, and then nothing ran. The stack
 * is reserved address space whose pages are committed only as deep as the
 * body goes, and it is released before the call returns. No thread is
 * started: the thread switches to the stack and back.
 */
bool run_on_private_stack(std::size_t size, void (*body)(void*), void* argument);

}  // namespace kestrane

#endif
