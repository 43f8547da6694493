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

/* Whether the last translation got as far as making its builder. A
 * builder's detailed error describes the rendering of that builder; after
 * a translation that failed earlier (no such builder, a parse error) it
 * would still describe an older one, so it is not reported then. */
bool last_translation_built = false;

void ensure_initialised() {
    if (!initialised) kestrane_init();
}

kestrane_builder_info* last_builder() {
    if (!last_translation_built) return nullptr;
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
 * Stack for rendering. Lists and chains render in loops, but every other
 * nesting (parentheses, calls, CASE, and the tree view's every level)
 * recurses through the builder, and the deepest nesting grows with the
 * length of the statement. A translation renders on the caller's stack when
 * that has room for the deepest tree a statement of its length can make;
 * otherwise, or when the stack guard still refused a child there, it
 * renders again from scratch on a private stack sized for the statement,
 * four times larger on each further refusal, up to a bound. Past the bound
 * the guard's -2 stands.
 *
 * The sizes allow for the stack one byte of statement can cost at most,
 * which sanitized builds multiply by their larger frames. The bound takes
 * address space only: pages are committed as deep as the render goes.
 */
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackPerByte = 4096;
constexpr std::size_t kPrivateStackBound = std::size_t{4} << 30;
#else
constexpr std::size_t kStackPerByte = 1024;
constexpr std::size_t kPrivateStackBound = std::size_t{1} << 30;
#endif
constexpr std::size_t kPrivateStackLeast = std::size_t{1} << 20;

struct render_job {
    kestrane_builder_info* info;
    build_result* result;
};

void discard(build_result* result) {
    if (result == nullptr) return;
    std::free(result->query);
    std::free(result);
}

/* One rendering of the tree at root by a new builder of the job's kind. */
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
    const std::size_t needed =
        query_length > kPrivateStackBound / kStackPerByte ? kPrivateStackBound : query_length * kStackPerByte;
    if (kestrane::stack_room() >= needed) {
        render(&job);
        if (!kestrane::stack_ran_short()) return job.result;
    }
    for (std::size_t size = std::max(needed, kPrivateStackLeast);; size = std::min(size * 4, kPrivateStackBound)) {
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

kestrane_builder_info* kestrane_get_builder_info(int builder_id) {
    ensure_initialised();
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
    last_translation_built = false;
    if (builder_id < 0 || builder_id >= KESTRANE_BUILDER_COUNT || kestrane_builders[builder_id] == nullptr)
        return fail(-1);
    if (output == nullptr) return fail(-3);
    if (input == nullptr) return fail(-2);

    if (kestrane_parse(input) != 0) {
        /* A statement completed before trailing tokens is left in root. */
        free_root();
        return fail(-2);
    }

    last_translation_built = true;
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
