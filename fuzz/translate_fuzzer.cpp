// Translates arbitrary bytes through the library's C interface.
//
// The first byte picks the builder (its value modulo 4: postgresql, mysql,
// tree, type_view; the digits '0' to '3' pick them in that order), the rest
// is the query, handed over as a NUL-terminated copy (a NUL inside the bytes
// ends the query there, as it would for any C caller).
//
// Besides the sanitizers' findings, the target stops on any broken promise of
// the interface: a code other than 0, -2 or -3, a success without text, an
// output pointer written on failure, a description that does not match the
// code, a detailed error from a builder that keeps none, global parse state
// left behind, or a second translation of the same query, with a blank put
// in front, that differs from the first (state carried over from one call
// to the next, or a blank that changed a token).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrane.h"
#include "kestrane_date_format_parser.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "kestrane_plain_names.h"

namespace {

const char* const kBuilderNames[] = {"postgresql", "mysql", "tree", "type_view"};
constexpr int kBuilders = sizeof kBuilderNames / sizeof kBuilderNames[0];
int builder_ids[kBuilders];
int mysql_id = -1;

[[noreturn]] void broken(const char* what, const std::string& query) {
    std::fprintf(stderr, "translate_fuzzer: %s\nquery: %s\n", what, query.c_str());
    std::abort();
}

struct Outcome {
    int code = 0;
    std::string text;
    int detail = 0;
};

Outcome translate(std::string& query, int builder_id) {
    char sentinel = 0;
    char* output = &sentinel;
    Outcome outcome;
    outcome.code = kestrane_translate_query(query.data(), &output, builder_id);

    if (outcome.code == 0) {
        if (output == &sentinel || output == nullptr) broken("success without output", query);
        outcome.text = output;  // reads the whole text: the sanitizer checks its terminator
        std::free(output);
    } else {
        if (outcome.code != -2 && outcome.code != -3) broken("unexpected error code", query);
        if (output != &sentinel) broken("output written on failure", query);
    }

    const char* description = kestrane_get_error_description();
    if (description == nullptr || std::strcmp(description, kestrane_error_descriptions[-outcome.code]) != 0)
        broken("description does not match the code", query);

    outcome.detail = kestrane_get_detailed_error_code();
    const char* detailed = kestrane_get_detailed_error_description();
    if (builder_id == mysql_id) {
        if (outcome.detail > 0 || outcome.detail <= -KESTRANE_MYSQL_ERROR_COUNT)
            broken("detailed code out of range", query);
        if (outcome.detail != 0 && (detailed == nullptr || *detailed == '\0'))
            broken("detailed code without description", query);
    } else if (outcome.detail != 0 || detailed != nullptr) {
        broken("detailed error from a builder without one", query);
    }

    if (kestrane_root != nullptr) broken("tree left in root", query);
    if (kestrane_query != nullptr) broken("parse input left installed", query);
    if (kestrane_date_format != nullptr || kestrane_format_string != nullptr)
        broken("date-format state left behind", query);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kestrane_init();
    for (int i = 0; i < kBuilders; ++i) {
        builder_ids[i] = kestrane_get_builder_id(const_cast<char*>(kBuilderNames[i]));
        if (builder_ids[i] < 0) {
            std::fprintf(stderr, "translate_fuzzer: no builder %s\n", kBuilderNames[i]);
            std::abort();
        }
    }
    mysql_id = builder_ids[1];
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int builder_id = builder_ids[data[0] % kBuilders];
    const std::string typed(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string query = typed;
    const Outcome first = translate(query, builder_id);
    if (query != typed) broken("the query was written to", typed);
    std::string blanked = " " + typed;
    const Outcome second = translate(blanked, builder_id);
    if (first.code != second.code || first.text != second.text || first.detail != second.detail)
        broken("a second translation, with a blank in front, differs from the first", typed);
    return 0;
}
