#include "kestrane_render_stack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "kestrane_alloc.h"

#ifdef KESTRANE_ADDRESS_SANITIZER
#define KESTRANE_ASAN 1
#include <sanitizer/common_interface_defs.h>
#else
#define KESTRANE_ASAN 0
#endif

/* Under valgrind, a stack that the program switches to must be announced,
 * or every access to it reads as one below the stack pointer. The header
 * holds macros that do nothing outside valgrind; without it, nothing is
 * announced. */
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define KESTRANE_VALGRIND 1
#else
#define KESTRANE_VALGRIND 0
#endif

namespace kestrane {

namespace {

struct stack_window {
    bool resolved = false;
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
};

/* The library runs one translation at a time, but a caller may run
 * translations from different threads one after the other; each thread has
 * a stack of its own. */
thread_local stack_window window;
/* The deepest frame the guard has measured on a private stack. */
thread_local std::uintptr_t deepest = 0;

/* The inline check's window: on the thread's own stack the part above the
 * reserve; on any other stack nothing, so that the full check, which also
 * records the deepest frame, measures every frame there. */
void set_room_window(bool own_stack) {
    if (own_stack && window.high - window.low > render_stack_reserve) {
        room_low = window.low + render_stack_reserve;
        room_span = window.high - room_low;
    } else {
        room_low = room_span = 0;
    }
}

void resolve_own_stack(stack_window& into) {
    into = {true, 0, 0};
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* low = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
            into.low = reinterpret_cast<std::uintptr_t>(low);
            into.high = into.low + size;
        }
        pthread_attr_destroy(&attributes);
    }
    set_room_window(true);
}

}  // namespace

bool stack_has_room_measured() {
    const std::uintptr_t here = frame_address();
    if (!window.resolved) resolve_own_stack(window);
    if (here < window.low || here >= window.high) return false;
    if (here < deepest) deepest = here;
    return here - window.low >= render_stack_reserve;
}

void use_render_stack(void* low, std::size_t size) {
    if (low == nullptr) {
        resolve_own_stack(window);
        return;
    }
    window.resolved = true;
    window.low = reinterpret_cast<std::uintptr_t>(low);
    window.high = window.low + size;
    set_room_window(false);
}

/* ---- private stacks ------------------------------------------------------ */

namespace {

/* What the private stack runs, and the way back to the caller. */
struct private_call {
    void (*body)(void*);
    void* argument;
    ucontext_t caller;
    ucontext_t callee;
    /* The caller's stack, as the sanitizer knows it, while the body runs. */
    const void* caller_bottom = nullptr;
    std::size_t caller_size = 0;
};

/* makecontext passes only ints; the call travels in a thread variable,
 * read once as the private stack starts. */
thread_local private_call* starting = nullptr;

void run_private_call() {
    private_call* call = starting;
#if KESTRANE_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &call->caller_bottom, &call->caller_size);
#endif
    call->body(call->argument);
#if KESTRANE_ASAN
    /* This stack is never entered again. */
    __sanitizer_start_switch_fiber(nullptr, call->caller_bottom, call->caller_size);
#endif
    swapcontext(&call->callee, &call->caller);
}

/*
 * Runs body(argument) on a private stack of `requested` bytes (rounded up
 * to whole pages), which the guard measures while it runs, and returns
 * true; false when no such stack could be had, and then nothing ran.
 */
bool run_on_private_stack(std::size_t requested, void (*body)(void*), void* argument) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = (requested + page - 1) / page * page;
    /* Pages are committed only as deep as the render goes; the lowest page
     * stays inaccessible, so a frame that somehow passed the guard faults
     * rather than writing over other memory. */
    void* mapped = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (mapped == MAP_FAILED) return false;
    char* guard_page = static_cast<char*>(mapped);
    char* low = guard_page + page;
    if (mprotect(guard_page, page, PROT_NONE) != 0) {
        munmap(mapped, size + page);
        return false;
    }

    private_call call{body, argument, {}, {}};
    if (getcontext(&call.callee) != 0) {
        munmap(mapped, size + page);
        return false;
    }
    call.callee.uc_stack.ss_sp = low;
    call.callee.uc_stack.ss_size = size;
    call.callee.uc_link = nullptr;
    makecontext(&call.callee, run_private_call, 0);

    const stack_window own = window;
    const std::uintptr_t own_deepest = deepest;
    const std::uintptr_t own_room_low = room_low;
    const std::uintptr_t own_room_span = room_span;
    window = {true, reinterpret_cast<std::uintptr_t>(low), reinterpret_cast<std::uintptr_t>(low) + size};
    set_room_window(false);
    deepest = window.high;
    starting = &call;
#if KESTRANE_VALGRIND
    const unsigned valgrind_stack = VALGRIND_STACK_REGISTER(low, low + size);
#endif
#if KESTRANE_ASAN
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, low, size);
#endif
    swapcontext(&call.caller, &call.callee);
#if KESTRANE_VALGRIND
    VALGRIND_STACK_DEREGISTER(valgrind_stack);
#endif
#if KESTRANE_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
    {
        /* Frames that did not return (the first one) left their red zones
         * marked in the shadow of this stack, and the memory goes back to
         * the system to come back as anything. The frames below the deepest
         * the guard measured stay within its reserve. */
        const std::uintptr_t used_from = deepest - window.low > render_stack_reserve
                                             ? deepest - render_stack_reserve
                                             : window.low;
        __asan_unpoison_memory_region(reinterpret_cast<void*>(used_from), window.high - used_from);
    }
#endif
    starting = nullptr;
    window = own;
    room_low = own_room_low;
    room_span = own_room_span;
    deepest = own_deepest;
    munmap(mapped, size + page);
    return true;
}

}  // namespace

/* ---- stacks for a rendering that ran short ---------------------------------- */

namespace {

#if KESTRANE_ASAN
/* Sanitized frames are several times larger. */
constexpr std::size_t kDefaultBound = std::size_t{1} << 30;
#else
constexpr std::size_t kDefaultBound = std::size_t{256} << 20;
#endif
/* The first private stack: a few times the reserve, so that most of it is
 * room to render in. */
constexpr std::size_t kFirstStack = 4 * render_stack_reserve;

thread_local std::size_t bound = kDefaultBound;
/* The bytes of the private stacks that the thread runs on now, or that
 * it will return to. */
thread_local std::size_t in_use = 0;

}  // namespace

private_stack_limit::private_stack_limit(std::size_t bytes) : previous_(bound) { bound = bytes; }
private_stack_limit::~private_stack_limit() { bound = previous_; }

bool run_on_new_stack(void (*body)(void*), void* argument) {
    const std::size_t left = bound > in_use ? bound - in_use : 0;
    const std::size_t size = std::min(std::max(kFirstStack, in_use), left);
    /* A stack no larger than the reserve would leave no room to render. */
    if (size < 2 * render_stack_reserve) return false;
    in_use += size;
    const bool ran = run_on_private_stack(size, body, argument);
    in_use -= size;
    return ran;
}

}  // namespace kestrane
