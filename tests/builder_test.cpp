// The builder record and its dispatch functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kestrane_builder.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_postgresql_builder.h"
#include "kestrane_tree_view_builder.h"

namespace {

TEST(Builder, FamiliesFollowTheSchemaLists) {
    int nodes = 0, operators = 0, functions = 0, slots = 0;
#define KESTRANE_NODE(kind) ++nodes;
#include "kestrane_structure.h"
#define KESTRANE_OPERATOR(name, form, piece, rule, role) ++operators;
#include "kestrane_structure_operators.h"
#define KESTRANE_FUNCTION(name, rule) ++functions;
#include "kestrane_structure_functions.h"
#define KESTRANE_SLOT(slot, node_type) ++slots;
#include "kestrane_builder_slots.h"
    EXPECT_EQ(nodes, 55);
    EXPECT_EQ(operators, 45);
    EXPECT_EQ(functions, 93);
    EXPECT_EQ(slots, 193);
    EXPECT_EQ(sizeof(builder), 194 * sizeof(void*));
    EXPECT_EQ(offsetof(builder, parent), 0u);
    EXPECT_EQ(offsetof(builder, build_main), sizeof(void*));
    EXPECT_EQ(offsetof(builder, build_operator_multiplicity), 56 * sizeof(void*));
    EXPECT_EQ(offsetof(builder, build_function_abs), 101 * sizeof(void*));
    EXPECT_EQ(offsetof(builder, build_function_to_number), 193 * sizeof(void*));
}

// The default builder fills the node and operator slots with the standard
// functions and leaves every function slot empty.
TEST(Builder, DefaultBuilderFillsNodeAndOperatorSlots) {
    for (builder* made : {kestrane_default_builder_create(), kestrane_postgresql_builder_create()}) {
        EXPECT_EQ(made->parent, nullptr);
#define KESTRANE_NODE_SLOT(kind) EXPECT_EQ(kestrane_implements_##kind(made), 1) << #kind;
#define KESTRANE_OPERATOR_SLOT(op) EXPECT_EQ(kestrane_implements_operator_##op(made), 1) << #op;
#define KESTRANE_FUNCTION_SLOT(name) EXPECT_EQ(kestrane_implements_function_##name(made), 0) << #name;
#include "kestrane_builder_slots.h"
        EXPECT_EQ(made->build_main, kestrane_main_default_builder);
        EXPECT_EQ(made->build_operator_overlaps, kestrane_operator_overlaps_default_builder);
        kestrane_builder_free(made);
    }
}

// Freed builder records serve later builders: whatever a freed builder
// held (a parent, MySQL function slots, a tree view's state), the next
// builder made from its record starts from a cleared one.
TEST(Builder, BuildersMadeAfterOthersWereFreedStartCleared) {
    for (int round = 0; round < 3; ++round) {
        kestrane_builder_free(kestrane_mysql_builder_create());
        kestrane_builder_free(kestrane_tree_view_builder_create());
        builder* made = kestrane_default_builder_create();
        builder* second = kestrane_postgresql_builder_create();
        for (builder* fresh : {made, second}) {
            EXPECT_EQ(fresh->parent, nullptr);
#define KESTRANE_NODE_SLOT(kind) EXPECT_EQ(fresh->build_##kind, kestrane_##kind##_default_builder) << #kind;
#define KESTRANE_OPERATOR_SLOT(op) EXPECT_EQ(fresh->build_operator_##op, kestrane_operator_##op##_default_builder) << #op;
#define KESTRANE_FUNCTION_SLOT(name) EXPECT_EQ(kestrane_implements_function_##name(fresh), 0) << #name;
#include "kestrane_builder_slots.h"
        }
        kestrane_builder_free(made);
        kestrane_builder_free(second);
        // A tree view made from a smaller freed record is still whole: only
        // its node slots are filled, and it renders.
        builder* tree = kestrane_tree_view_builder_create();
        EXPECT_EQ(tree->parent, nullptr);
        EXPECT_EQ(kestrane_implements_operator_addition(tree), 0);
        EXPECT_EQ(kestrane_implements_function_abs(tree), 0);
        EXPECT_EQ(kestrane_implements_main(tree), 1);
        node_main* statement = kestrane_node_main_create();
        build_result* rendered = kestrane_call_build_main(tree, statement, nullptr);
        ASSERT_NE(rendered, nullptr);
        ASSERT_NE(rendered->query, nullptr);
        EXPECT_STREQ(rendered->query, "main [0]\n");
        std::free(rendered->query);
        std::free(rendered);
        kestrane_node_main_free(statement);
        kestrane_builder_free(tree);
    }
}

// Result records handed back by slots serve later slots: a record made
// after others were dropped starts without text and with code 0, whatever
// the dropped ones carried.
TEST(Builder, ResultRecordsMadeAfterDroppedOnesStartEmpty) {
    build_result* dropped[40];
    for (build_result*& record : dropped) {
        record = kestrane::make_result();
        record->build_result = -3;
    }
    for (build_result* record : dropped) kestrane::drop_result(record);
    kestrane::drop_result(nullptr);
    for (build_result*& record : dropped) {
        record = kestrane::make_result();
        EXPECT_EQ(record->query, nullptr);
        EXPECT_EQ(record->build_result, 0);
    }
    for (build_result* record : dropped) std::free(record);
}

// Records what the last slot function received.
struct Seen {
    const char* who = nullptr;
    builder* self = nullptr;
    const void* node = nullptr;
    void* data = nullptr;
    int calls = 0;
};
Seen seen;

template <const char* Who>
build_result* recording(builder* self, node_expression* node, void* data) {
    seen = {Who, self, node, data, seen.calls + 1};
    build_result* result = kestrane_build_result_create();
    result->query = strdup(Who);
    return result;
}
constexpr char kOwn[] = "own";
constexpr char kParent[] = "parent";

builder* cleared() { return static_cast<builder*>(std::calloc(1, sizeof(builder))); }

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { seen = {}; }
    node_expression node{};
    int payload = 0;

    std::string take(build_result* result) {
        EXPECT_NE(result, nullptr);
        if (result == nullptr) return {};
        std::string text = result->query;
        std::free(result->query);
        std::free(result);
        return text;
    }
};

TEST_F(Dispatch, EmptySlotCallsNothing) {
    builder* plain = cleared();
    EXPECT_EQ(kestrane_implements_operator_addition(plain), 0);
    EXPECT_EQ(kestrane_call_build_operator_addition(plain, &node, &payload), nullptr);
    EXPECT_EQ(kestrane_call_parent_build_operator_addition(plain, &node, &payload), nullptr);
    EXPECT_EQ(seen.calls, 0);
    kestrane_builder_free(plain);
}

TEST_F(Dispatch, FilledSlotReceivesExactlyItsArguments) {
    builder* plain = cleared();
    plain->build_operator_addition = recording<kOwn>;
    EXPECT_EQ(kestrane_implements_operator_addition(plain), 1);
    EXPECT_EQ(take(kestrane_call_build_operator_addition(plain, &node, &payload)), "own");
    EXPECT_EQ(seen.self, plain);
    EXPECT_EQ(seen.node, &node);
    EXPECT_EQ(seen.data, &payload);
    EXPECT_EQ(take(kestrane_call_build_operator_addition(plain, nullptr, nullptr)), "own");
    EXPECT_EQ(seen.node, nullptr);
    EXPECT_EQ(seen.data, nullptr);
    // Without a parent, the parent dispatch is the builder's own slot.
    EXPECT_EQ(take(kestrane_call_parent_build_operator_addition(plain, &node, &payload)), "own");
    EXPECT_EQ(seen.self, plain);
    kestrane_builder_free(plain);
}

// A derived builder's parent slot runs with the derived builder as `this`,
// so everything it renders goes back through the derived builder's slots.
TEST_F(Dispatch, ParentSlotRunsWithTheDerivedBuilder) {
    builder* derived = cleared();
    derived->parent = cleared();
    derived->build_operator_addition = recording<kOwn>;
    derived->parent->build_operator_addition = recording<kParent>;
    EXPECT_EQ(take(kestrane_call_parent_build_operator_addition(derived, &node, &payload)), "parent");
    EXPECT_EQ(seen.self, derived);
    EXPECT_EQ(seen.data, &payload);
    EXPECT_EQ(take(kestrane_call_build_operator_addition(derived, &node, nullptr)), "own");
    // implements looks at the builder's own slot only.
    EXPECT_EQ(kestrane_implements_operator_uminus(derived), 0);
    derived->parent->build_operator_uminus = recording<kParent>;
    EXPECT_EQ(kestrane_implements_operator_uminus(derived), 0);
    kestrane_builder_free(derived);
}

TEST_F(Dispatch, ParentWithEmptySlotFallsBackToOwnSlot) {
    builder* derived = cleared();
    derived->parent = cleared();
    derived->build_operator_addition = recording<kOwn>;
    EXPECT_EQ(take(kestrane_call_parent_build_operator_addition(derived, &node, &payload)), "own");
    EXPECT_EQ(seen.self, derived);
    derived->build_operator_addition = nullptr;
    EXPECT_EQ(kestrane_call_parent_build_operator_addition(derived, &node, &payload), nullptr);
    kestrane_builder_free(derived);
}

// Freeing goes through the whole parent chain (the leak checker watches).
TEST(Builder, FreeReleasesTheParentChain) {
    builder* chain = kestrane_default_builder_create();
    chain->parent = kestrane_default_builder_create();
    chain->parent->parent = kestrane_default_builder_create();
    kestrane_builder_free(chain);
    kestrane_builder_free(nullptr);
}

}  // namespace
