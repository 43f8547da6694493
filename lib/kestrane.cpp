#include "kestrane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "kestrane_postgresql_builder.h"
#include "kestrane_render.h"
#include "kestrane_text.h"
#include "kestrane_tree_view_builder.h"
#include "kestrane_type_view_builder.h"

namespace {

using get_info_function = kestrane_builder_info* (*)(void);

/* The registered builders in id order. */
constexpr get_info_function kRegistered[KESTRANE_BUILDER_COUNT] = {
    kestrane_postgresql_builder_get_info,
    kestrane_mysql_builder_get_info,
    kestrane_tree_view_builder_get_info,
    kestrane_type_view_builder_get_info,
};

bool initialised = false;

void ensure_initialised() {
    if (!initialised) kestrane_init();
}

/* The registry record whose hooks describe the last translation's detailed
 * error. A builder kind keeps its detailed error until one of its builders
 * is made again, so a translation that failed before making its builder (a
 * parse error, a NULL argument) leaves that kind's last error in view. */
kestrane_builder_info* last_builder() {
    if (last_builder_id < 0 || last_builder_id >= KESTRANE_BUILDER_COUNT) return nullptr;
    return kestrane_builders[last_builder_id];
}

int fail(int code) {
    error_code = code;
    return code;
}

void free_root() {
    kestrane_node_main_free(root);
    root = nullptr;
}

/*
 * Stack for rendering. Lists and expression spines render in loops, but
 * every other nesting (CASE in CASE, calls in a first argument, MySQL's
 * function rewrites, every level of the tree view) recurses through the
 * builder, as deep as the statement nests. A translation renders on the
 * caller's stack when that has some room; when the stack guard refused a
 * child there, or the guard cannot see the caller's stack, it renders again
 * from scratch on a private stack sized for the statement's length, four
 * times larger on each further refusal, up to a bound. Past the bound the
 * guard's -2 stands.
 *
 * One byte of statement costs at most a few hundred bytes of stack (a
 * level of nested calls or CASE takes a few bytes of text and one to two
 * kilobytes of frames), and the grammar nests no deeper than its stack of
 * 10000 entries: about 20 MB of frames, three times that in sanitized
 * builds, whose frames are larger. The first private stack holds that
 * deepest nesting with room to spare, the bound four times more. Both are
 * address space only: pages are committed as deep as the render goes.
 */
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackPerByte = 4096;
constexpr std::size_t kFirstPrivateStackBound = std::size_t{256} << 20;
#else
constexpr std::size_t kStackPerByte = 1024;
constexpr std::size_t kFirstPrivateStackBound = std::size_t{64} << 20;
#endif
constexpr std::size_t kPrivateStackBound = 4 * kFirstPrivateStackBound;
constexpr std::size_t kPrivateStackLeast = std::size_t{1} << 20;
/* Less room than this on the caller's stack is not worth a first try. */
constexpr std::size_t kCallerStackLeast = std::size_t{256} << 10;

struct render_job {
    kestrane_builder_info* info;
    build_result* result;
};

void discard(build_result* result) {
    if (result == nullptr) return;
    std::free(result->query);
    std::free(result);
}

/* One rendering of the tree at root by a new builder of the job's kind
 * (a new builder starts without the detailed error of an earlier try). */
void render(void* argument) {
    auto* job = static_cast<render_job*>(argument);
    discard(job->result);
    builder* renderer = job->info->constructor();
    kestrane::forget_stack_shortage();
    job->result = kestrane_call_build_main(renderer, root, nullptr);
    kestrane_builder_free(renderer);
}

build_result* render_with_enough_stack(kestrane_builder_info* info, std::size_t query_length) {
    render_job job{info, nullptr};
    if (kestrane::stack_room() >= kCallerStackLeast) {
        render(&job);
        if (!kestrane::stack_ran_short()) return job.result;
    }
    std::size_t size = query_length > kFirstPrivateStackBound / kStackPerByte ? kFirstPrivateStackBound
                                                                               : query_length * kStackPerByte;
    for (size = std::max(size, kPrivateStackLeast);; size = std::min(size * 4, kPrivateStackBound)) {
        if (!kestrane::run_on_private_stack(size, render, &job)) break;
        if (!kestrane::stack_ran_short() || size >= kPrivateStackBound) break;
    }
    /* Without a private stack, the caller's stack does what it can. */
    if (job.result == nullptr) render(&job);
    return job.result;
}

}  // namespace

extern "C" {

kestrane_builder_info* kestrane_builders[KESTRANE_BUILDER_COUNT] = {};
int error_code = 0;
int last_builder_id = -1;
char* error_descriptions[4] = {
    const_cast<char*>(""),
    const_cast<char*>("no such builder"),
    const_cast<char*>("invalid query"),
    const_cast<char*>("can not translate"),
};

void kestrane_init(void) {
    for (int id = 0; id < KESTRANE_BUILDER_COUNT; ++id) {
        kestrane_builder_info* info = kRegistered[id] != nullptr ? kRegistered[id]() : nullptr;
        if (info != nullptr) info->builder_id = id;
        kestrane_builders[id] = info;
    }
    initialised = true;
}

void kestrane_done(void) {}

int kestrane_get_builder_count(void) { return KESTRANE_BUILDER_COUNT; }

/* The registry as it stands: before the registry is filled (by
 * kestrane_init, or by the first lookup or translation) it holds no record. */
kestrane_builder_info* kestrane_get_builder_info(int builder_id) {
    if (builder_id < 0 || builder_id >= KESTRANE_BUILDER_COUNT) return nullptr;
    return kestrane_builders[builder_id];
}

int kestrane_get_builder_id(char* name) {
    ensure_initialised();
    if (name == nullptr) return -1;
    for (int id = 0; id < KESTRANE_BUILDER_COUNT; ++id)
        if (kestrane_builders[id] != nullptr && kestrane::equals_ignore_case(name, kestrane_builders[id]->builder_name))
            return id;
    return -1;
}

int kestrane_translate_query(char* input, char** output, int builder_id) {
    ensure_initialised();
    error_code = 0;
    last_builder_id = builder_id;
    if (builder_id < 0 || builder_id >= KESTRANE_BUILDER_COUNT || kestrane_builders[builder_id] == nullptr)
        return fail(-1);
    if (output == nullptr) return fail(-3);
    if (input == nullptr) return fail(-2);

    if (kestrane_parse(input) != 0) {
        /* A statement completed before trailing tokens is left in root. */
        free_root();
        return fail(-2);
    }

    build_result* result = render_with_enough_stack(kestrane_builders[builder_id], std::strlen(input));
    free_root();

    if (result != nullptr && result->query != nullptr && result->build_result == 0) {
        *output = result->query;
        std::free(result);
        return 0;
    }
    const int code = result != nullptr && result->build_result != 0 ? result->build_result : -3;
    if (result != nullptr) std::free(result->query);
    std::free(result);
    return fail(code);
}

char* kestrane_get_error_description(void) {
    if (error_code > 0 || error_code < -3) return error_descriptions[0];
    return error_descriptions[-error_code];
}

int kestrane_get_detailed_error_code(void) {
    kestrane_builder_info* info = last_builder();
    return info != nullptr && info->get_error_code != nullptr ? info->get_error_code() : 0;
}

char* kestrane_get_detailed_error_description(void) {
    kestrane_builder_info* info = last_builder();
    return info != nullptr && info->get_error_description != nullptr ? info->get_error_description() : nullptr;
}

}  // extern "C"
