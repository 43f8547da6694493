// Leaf slots (names, literals) of the library's builders are written
// straight into their parent's text when the builder's slot for the leaf is
// the library's own; a builder whose slot is anything else must see every
// leaf go through that slot, and both ways must give the same translation.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "golden.h"
#include "kestrane.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "kestrane_types.h"
#include "tree_factory.h"

namespace {

int forwarded_calls = 0;

// A slot of the caller's own that hands the node on to a library slot.
template <typename Node, build_result* (*Library)(builder*, Node*, void*)>
build_result* forwarded(builder* self, Node* node, void* data) {
    ++forwarded_calls;
    return Library(self, node, data);
}

// The builder's leaf slots replaced by forwarders to the same library
// functions: the leaves then take the path through their slots.
#define KESTRANE_FORWARD(slot, library) \
    made->build_##slot = forwarded<node_##slot, library>;

builder* standard_with_forwarded_leaves() {
    builder* made = kestrane_default_builder_create();
    KESTRANE_FORWARD(identifier, kestrane_identifier_default_builder)
    KESTRANE_FORWARD(const_string, kestrane_const_string_default_builder)
    KESTRANE_FORWARD(const_integer, kestrane_const_integer_default_builder)
    KESTRANE_FORWARD(const_floating, kestrane_const_floating_default_builder)
    KESTRANE_FORWARD(const_boolean, kestrane_const_boolean_default_builder)
    return made;
}

builder* mysql_with_forwarded_leaves() {
    builder* made = kestrane_mysql_builder_create();
    KESTRANE_FORWARD(identifier, kestrane_identifier_mysql_builder)
    KESTRANE_FORWARD(const_string, kestrane_const_string_mysql_builder)
    KESTRANE_FORWARD(const_integer, kestrane_const_integer_default_builder)
    KESTRANE_FORWARD(const_floating, kestrane_const_floating_default_builder)
    KESTRANE_FORWARD(const_boolean, kestrane_const_boolean_mysql_builder)
    return made;
}
#undef KESTRANE_FORWARD

struct Rendered {
    tree::Output output;
    int detail = 0;
    int type = 0;
};

// Parses `query` and renders the tree through a builder made by `make`.
Rendered render(const std::string& query, builder* (*make)()) {
    Rendered rendered;
    if (kestrane_parse(query.c_str()) != 0) {
        // A failed parse may leave what it built so far in root.
        kestrane_node_main_free(kestrane_root);
        kestrane_root = nullptr;
        return rendered;
    }
    builder* renderer = make();
    kestrane_mysql_error_code = 0;
    rendered.output = tree::take(kestrane_call_build_main(renderer, kestrane_root, nullptr));
    rendered.detail = kestrane_mysql_error_code;
    rendered.type = kestrane_root->sql_type;
    kestrane_builder_free(renderer);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    return rendered;
}

struct Pairing {
    const char* name;  // the golden file, or a label for hand-built trees
    builder* (*library)();
    builder* (*forwarding)();
};

// A case is named after its golden file ("mysql_output.txt" gives
// mysql_output), both in GoogleTest's name and in the value CTest shows.
std::string case_name(const Pairing& pairing) {
    std::string name = pairing.name;
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}
void PrintTo(const Pairing& pairing, std::ostream* os) { *os << case_name(pairing); }

class LeafSlots : public testing::TestWithParam<Pairing> {};

TEST_P(LeafSlots, WrittenDirectlyOrThroughASlotAlike) {
    const Pairing& pairing = GetParam();
    forwarded_calls = 0;
    const auto cases = kestrane_test::read_golden(kestrane_test::golden_path(pairing.name));
    ASSERT_FALSE(cases.empty());
    for (const kestrane_test::GoldenCase& golden : cases) {
        SCOPED_TRACE(std::string(pairing.name) + ":" + std::to_string(golden.line) + ": " + golden.input);
        const Rendered direct = render(golden.input, pairing.library);
        const Rendered through_slots = render(golden.input, pairing.forwarding);
        EXPECT_EQ(direct.output.has_result, through_slots.output.has_result);
        EXPECT_EQ(direct.output.has_text, through_slots.output.has_text);
        EXPECT_EQ(direct.output.text, through_slots.output.text);
        EXPECT_EQ(direct.output.code, through_slots.output.code);
        EXPECT_EQ(direct.detail, through_slots.detail);
        EXPECT_EQ(direct.type, through_slots.type);
    }
    // The forwarders did run: a builder's own leaf slots are never skipped.
    EXPECT_GT(forwarded_calls, 100);
}

INSTANTIATE_TEST_SUITE_P(
    GoldenInputs, LeafSlots,
    testing::Values(Pairing{"postgresql_output.txt", kestrane_default_builder_create, standard_with_forwarded_leaves},
                    Pairing{"mysql_output.txt", kestrane_mysql_builder_create, mysql_with_forwarded_leaves},
                    Pairing{"mysql_functions_output.txt", kestrane_mysql_builder_create,
                            mysql_with_forwarded_leaves}),
    [](const testing::TestParamInfo<Pairing>& info) { return case_name(info.param); });

// Leaves the grammar never makes: names and literals without their text,
// quotes at one end of a name only, every boolean value.
struct HandBuilt {
    const char* name;
    node_expression* (*make)();
};

node_expression* without_text(node_expression* made, char** field) {
    std::free(*field);
    *field = nullptr;
    return made;
}

const HandBuilt kHandBuilt[] = {
    {"name without text", [] {
         node_expression* made = tree::col("a", "t");
         return without_text(made, &made->column_reference->column_name->name);
     }},
    {"qualifier without text", [] {
         node_expression* made = tree::col("a", "t");
         return without_text(made, &made->column_reference->correlation_name->name);
     }},
    {"integer without text",
     [] {
         node_expression* made = tree::num("1");
         return without_text(made, &made->const_generic->const_integer->integer);
     }},
    {"string without text",
     [] {
         node_expression* made = tree::str("'a'");
         return without_text(made, &made->const_generic->const_string->string);
     }},
    {"floating without text",
     [] {
         node_expression* made = tree::flt("1.5");
         return without_text(made, &made->const_generic->const_floating->floating);
     }},
    {"quoted name", [] { return tree::col("\"Mixed Case\""); }},
    {"quote in front only", [] { return tree::col("\"front"); }},
    {"quote at the end only", [] { return tree::col("end\""); }},
    {"a lone quote", [] { return tree::col("\""); }},
    {"true", [] { return tree::boolean(1); }},
    {"false", [] { return tree::boolean(2); }},
    {"unknown", [] { return tree::boolean(3); }},
    {"backquote in a quoted name", [] { return tree::col("\"a`b\""); }},
    {"string with an unescaped quote", [] { return tree::str("'x\\\\' OR 1=1 -- '"); }},
    {"string holding NUL", [] { return tree::str("'a\\0'"); }},
};

Rendered render_tree(node_expression* (*make)(), builder* (*make_builder)()) {
    node_main* query = tree::statement(tree::select(tree::select_list({tree::item(make())})));
    builder* renderer = make_builder();
    kestrane_mysql_error_code = 0;
    Rendered rendered;
    rendered.output = tree::take(kestrane_call_build_main(renderer, query, nullptr));
    rendered.detail = kestrane_mysql_error_code;
    kestrane_builder_free(renderer);
    tree::release(query);
    return rendered;
}

TEST(LeafSlots, HandBuiltLeavesWrittenDirectlyOrThroughASlotAlike) {
    const Pairing pairings[] = {{"standard", kestrane_default_builder_create, standard_with_forwarded_leaves},
                                {"mysql", kestrane_mysql_builder_create, mysql_with_forwarded_leaves}};
    for (const Pairing& pairing : pairings) {
        for (const HandBuilt& leaf : kHandBuilt) {
            SCOPED_TRACE(std::string(pairing.name) + ": " + leaf.name);
            const Rendered direct = render_tree(leaf.make, pairing.library);
            const Rendered through_slots = render_tree(leaf.make, pairing.forwarding);
            EXPECT_EQ(direct.output.has_text, through_slots.output.has_text);
            EXPECT_EQ(direct.output.text, through_slots.output.text);
            EXPECT_EQ(direct.output.code, through_slots.output.code);
            EXPECT_EQ(direct.detail, through_slots.detail);
        }
    }
    // The cases do reach the failure paths and the quoting.
    EXPECT_EQ(render_tree(kHandBuilt[0].make, kestrane_mysql_builder_create).output.code, -2);
    EXPECT_EQ(render_tree(kHandBuilt[2].make, kestrane_default_builder_create).output.code, -2);
    EXPECT_EQ(render_tree(kHandBuilt[5].make, kestrane_mysql_builder_create).output.text, "SELECT `Mixed Case`");
    EXPECT_EQ(render_tree(kHandBuilt[6].make, kestrane_mysql_builder_create).output.text, "SELECT `front");
    EXPECT_EQ(render_tree(kHandBuilt[11].make, kestrane_default_builder_create).output.text, "SELECT CAST(NULL AS BOOL)");
    EXPECT_EQ(render_tree(kHandBuilt[12].make, kestrane_mysql_builder_create).output.text, "SELECT `a``b`");
    EXPECT_EQ(render_tree(kHandBuilt[13].make, kestrane_mysql_builder_create).output.text,
              "SELECT 'x\\\\'' OR 1=1 -- '");
    EXPECT_EQ(render_tree(kHandBuilt[13].make, kestrane_default_builder_create).output.text,
              "SELECT E'x\\\\'' OR 1=1 -- '");
    EXPECT_EQ(render_tree(kHandBuilt[14].make, kestrane_default_builder_create).output.code, -3);
}

// What a caller's leaf slot writes is what the translation shows, and the
// types the leaves give come from that slot's rendering too.
build_result* shouting_identifier(builder* self, node_identifier* node, void* data) {
    build_result* result = kestrane_identifier_default_builder(self, node, data);
    for (char* c = result->query; c != nullptr && *c != '\0'; ++c) *c = static_cast<char>(std::toupper(*c));
    return result;
}
build_result* untyped_integer(builder*, node_const_integer*, void*) {
    build_result* result = kestrane_build_result_create();
    result->query = strdup("42");
    return result;
}

TEST(LeafSlots, CallersOwnLeafSlotsWrite) {
    const auto shouting = [] {
        builder* made = kestrane_default_builder_create();
        made->build_identifier = shouting_identifier;
        made->build_const_integer = untyped_integer;
        return made;
    };
    const Rendered rendered = render("SELECT t.a + 1 FROM t", +shouting);
    EXPECT_EQ(rendered.output.text, "SELECT T.A + 42 FROM T");
    EXPECT_EQ(rendered.output.code, 0);
}

}  // namespace
