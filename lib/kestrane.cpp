#include "kestrane.h"

#include <cstdlib>
#include <cstring>

#include "kestrane_alloc.h"
#include "kestrane_build_result.h"
#include "kestrane_date_format_parser.h"
#include "kestrane_escape_parts.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "kestrane_plain_names.h"
#include "kestrane_postgresql_builder.h"
#include "kestrane_render.h"
#include "kestrane_text.h"
#include "kestrane_tree_view_builder.h"
#include "kestrane_type_view_builder.h"

extern "C" {
KESTRANE_INTERNAL int kestrane_error_code = 0;
KESTRANE_INTERNAL int kestrane_last_builder_id = -1;
KESTRANE_INTERNAL char* kestrane_error_descriptions[4] = {
    const_cast<char*>(""),
    const_cast<char*>("no such builder"),
    const_cast<char*>("invalid query"),
    const_cast<char*>("can not translate"),
};
KESTRANE_PLAIN_NAME(int, error_code, kestrane_error_code);
KESTRANE_PLAIN_NAME(int, last_builder_id, kestrane_last_builder_id);
KESTRANE_PLAIN_NAME(char*, error_descriptions[4], kestrane_error_descriptions);
}  // extern "C"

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
    if (kestrane_last_builder_id < 0 || kestrane_last_builder_id >= KESTRANE_BUILDER_COUNT) return nullptr;
    return kestrane_builders[kestrane_last_builder_id];
}

int fail(int code) {
    kestrane_error_code = code;
    return code;
}

void free_root() {
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
}

/* One rendering of the tree at root by a new builder of the kind `info`,
 * under the output cap and the repeat budget of a statement of
 * `query_length` bytes. */
build_result* render(kestrane_builder_info* info, std::size_t query_length) {
    const kestrane::output_cap_scope cap(kestrane::output_cap_for(query_length));
    const kestrane::repeat_budget_scope budget(kestrane::repeat_budget_for(query_length));
    builder* renderer = info->constructor();
    build_result* result = kestrane_call_build_main(renderer, kestrane_root, nullptr);
    kestrane_builder_free(renderer);
    return result;
}

}  // namespace

extern "C" {

kestrane_builder_info* kestrane_builders[KESTRANE_BUILDER_COUNT] = {};

void kestrane_init(void) {
    for (int id = 0; id < KESTRANE_BUILDER_COUNT; ++id) {
        kestrane_builder_info* info = kRegistered[id] != nullptr ? kRegistered[id]() : nullptr;
        if (info != nullptr) info->builder_id = id;
        kestrane_builders[id] = info;
    }
    initialised = true;
}

/* A host may go on long after it is done with the library, so nothing
 * kept for the next translation stays behind: the tokenizers' buffers and
 * the records kept for reuse (the calling thread's; other threads free
 * theirs when they end). The registry is static data and stays filled. */
void kestrane_done(void) {
    yy_kestrane_release();
    yy_kestrane_date_format_release();
    kestrane::release_kept_builder_records();
    kestrane::release_kept_results();
    kestrane::release_kept_nodes();
    kestrane::escapes::release();
}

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
    kestrane_error_code = 0;
    kestrane_last_builder_id = builder_id;
    if (builder_id < 0 || builder_id >= KESTRANE_BUILDER_COUNT || kestrane_builders[builder_id] == nullptr)
        return fail(-1);
    if (output == nullptr) return fail(-3);
    if (input == nullptr) return fail(-2);

    if (kestrane_parse(input) != 0) {
        /* A statement completed before trailing tokens is left in root. */
        free_root();
        return fail(-2);
    }

    build_result* result = render(kestrane_builders[builder_id], std::strlen(input));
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
    if (kestrane_error_code > 0 || kestrane_error_code < -3) return kestrane_error_descriptions[0];
    return kestrane_error_descriptions[-kestrane_error_code];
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
