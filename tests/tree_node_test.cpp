// Node records: creation, ownership and freeing of whole subtrees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kestrane_build_result.h"
#include "kestrane_builder.h"
#include "kestrane_tree_node.h"

namespace {

// Every kind comes out of create zero-filled: sql_type, ints, children and
// texts alike.
TEST(TreeNode, EveryKindIsCreatedZeroFilled) {
    int kinds = 0;
#define KESTRANE_NODE(kind)                                                    \
    {                                                                          \
        ++kinds;                                                               \
        node_##kind* node = kestrane_node_##kind##_create();                   \
        ASSERT_NE(node, nullptr) << #kind;                                     \
        const auto* bytes = reinterpret_cast<const unsigned char*>(node);      \
        for (std::size_t i = 0; i < sizeof(node_##kind); ++i)                  \
            ASSERT_EQ(bytes[i], 0) << #kind << " byte " << i;                  \
        EXPECT_EQ(node->sql_type, 0) << #kind;                                 \
        kestrane_node_##kind##_free(node);                                     \
    }
#include "kestrane_structure.h"
    EXPECT_EQ(kinds, 55);
}

// A node made after nodes of its kind were freed, whose records may serve
// it again, is as clear as a new one, whatever the freed nodes held.
TEST(TreeNode, NodesMadeAfterFreedOnesAreZeroFilled) {
#define KESTRANE_NODE(kind)                                                    \
    {                                                                          \
        node_##kind* used[3];                                                  \
        for (node_##kind*& node : used) {                                      \
            node = kestrane_node_##kind##_create();                            \
            node->sql_type = 17;                                               \
        }                                                                      \
        for (node_##kind* node : used) kestrane_node_##kind##_free(node);      \
        for (int again = 0; again < 3; ++again) {                              \
            node_##kind* node = kestrane_node_##kind##_create();               \
            const auto* bytes = reinterpret_cast<const unsigned char*>(node);  \
            for (std::size_t i = 0; i < sizeof(node_##kind); ++i)              \
                ASSERT_EQ(bytes[i], 0) << #kind << " byte " << i;              \
            used[again] = node;                                                \
        }                                                                      \
        for (node_##kind* node : used) kestrane_node_##kind##_free(node);      \
    }
#include "kestrane_structure.h"
    // A parsed-like tree with texts, freed, then the same kinds again.
    node_identifier* name = kestrane_node_identifier_create();
    name->name = strdup("customer_name");
    node_column_reference* column = kestrane_node_column_reference_create();
    column->column_name = name;
    kestrane_node_column_reference_free(column);
    node_column_reference* again = kestrane_node_column_reference_create();
    EXPECT_EQ(again->column_name, nullptr);
    EXPECT_EQ(again->correlation_name, nullptr);
    node_identifier* other = kestrane_node_identifier_create();
    EXPECT_EQ(other->name, nullptr);
    kestrane_node_identifier_free(other);
    kestrane_node_column_reference_free(again);
}

// Each kind with every child field and text filled frees all of it: under
// the leak checker a field that free forgets is reported.
TEST(TreeNode, FreeReleasesEveryChildAndText) {
#define KESTRANE_NODE(kind) \
    {                       \
        node_##kind* node = kestrane_node_##kind##_create();
#define KESTRANE_CHILD(kind, field, child_kind) \
        node->KESTRANE_FIELD_NAME(field) = kestrane_node_##child_kind##_create();
#define KESTRANE_TEXT(kind, field) node->KESTRANE_FIELD_NAME(field) = strdup("text of " #kind);
#define KESTRANE_NODE_END(kind)          \
        kestrane_node_##kind##_free(node); \
    }
#include "kestrane_structure.h"
}

TEST(TreeNode, FreeIgnoresNull) {
#define KESTRANE_NODE(kind) kestrane_node_##kind##_free(nullptr);
#include "kestrane_structure.h"
}

// SELECT a, b FROM t WHERE a = 1, built by hand the way the grammar links
// it: lists are left-recursive chains whose head holds the last item.
TEST(TreeNode, FreesAStatementTreeWithListsAndTexts) {
    auto column = [](const char* name) {
        node_expression* expression = kestrane_node_expression_create();
        expression->column_reference = kestrane_node_column_reference_create();
        expression->column_reference->column_name = kestrane_node_identifier_create();
        expression->column_reference->column_name->name = strdup(name);
        return expression;
    };
    auto item = [&](const char* name) {
        node_select_item* select_item = kestrane_node_select_item_create();
        select_item->expression = column(name);
        return select_item;
    };

    node_main* main = kestrane_node_main_create();
    main->select = kestrane_node_select_create();
    main->select->distinct_select_list = kestrane_node_distinct_select_list_create();
    node_select_list* first = kestrane_node_select_list_create();
    first->select_item = item("a");
    node_select_list* head = kestrane_node_select_list_create();
    head->select_item = item("b");
    head->select_list = first;
    main->select->distinct_select_list->select_list = head;

    main->select->tables = kestrane_node_tables_create();
    main->select->tables->tables_list = kestrane_node_tables_list_create();
    main->select->tables->tables_list->table = kestrane_node_table_create();
    main->select->tables->tables_list->table->identifier = kestrane_node_identifier_create();
    main->select->tables->tables_list->table->identifier->name = strdup("t");

    node_expression* equal = kestrane_node_expression_create();
    equal->operator_ = strdup("operator_equal");
    equal->expression_1 = column("a");
    equal->expression_2 = kestrane_node_expression_create();
    equal->expression_2->const_generic = kestrane_node_const_generic_create();
    equal->expression_2->const_generic->const_integer = kestrane_node_const_integer_create();
    equal->expression_2->const_generic->const_integer->integer = strdup("1");
    main->select->where_clausule = kestrane_node_where_clausule_create();
    main->select->where_clausule->expression = equal;

    kestrane_node_main_free(main);
}

// Trees can be as deep as the query is long: a list of a million items and
// a left-leaning chain of a million operators (as a OR a OR ... builds) must
// free without exhausting the stack.
TEST(TreeNode, FreesAMillionItemListWithoutRecursing) {
    node_select_list* head = nullptr;
    for (int i = 0; i < 1000000; ++i) {
        node_select_list* list = kestrane_node_select_list_create();
        list->select_item = kestrane_node_select_item_create();
        list->select_list = head;
        head = list;
    }
    kestrane_node_select_list_free(head);
}

TEST(TreeNode, FreesAMillionLevelOperatorChainWithoutRecursing) {
    node_expression* chain = kestrane_node_expression_create();
    chain->column_reference = kestrane_node_column_reference_create();
    for (int i = 0; i < 1000000; ++i) {
        node_expression* parent = kestrane_node_expression_create();
        parent->operator_ = strdup("operator_or");
        parent->expression_1 = chain;
        parent->expression_2 = kestrane_node_expression_create();
        chain = parent;
    }
    kestrane_node_expression_free(chain);
}

// The records as C sees them: sql_type first, then the fields in declared
// order, keyword-named fields included.
TEST(TreeNode, RecordLayoutFollowsTheDeclaredOrder) {
    EXPECT_EQ(offsetof(node_main, sql_type), 0u);
    EXPECT_LT(offsetof(node_main, select), offsetof(node_main, insert));
    EXPECT_LT(offsetof(node_main, update), offsetof(node_main, delete_));
    EXPECT_LT(offsetof(node_expression, const_generic), offsetof(node_expression, operator_));
    EXPECT_LT(offsetof(node_expression, operator_), offsetof(node_expression, column_reference));
    EXPECT_LT(offsetof(node_tables_list, table), offsetof(node_tables_list, tables_list));
    EXPECT_LT(offsetof(node_select_list, select_list), offsetof(node_select_list, select_item));
    EXPECT_LT(offsetof(node_expression_or_default_list, count),
              offsetof(node_expression_or_default_list, expression_or_default_list));
    EXPECT_LT(offsetof(node_cast_expression, expression), offsetof(node_cast_expression, type));
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Records kept for reuse after their free stay out of reach: a use of a
// freed node, result or builder is still reported by AddressSanitizer,
// though the memory was not given back to the heap.
TEST(RecordReuseDeathTest, FreedRecordsAreStillReportedWhenUsed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            node_identifier* node = kestrane_node_identifier_create();
            kestrane_node_identifier_free(node);
            *reinterpret_cast<volatile char*>(node) = 1;
        },
        "use-after-poison|use-after-free");
    EXPECT_DEATH(
        {
            build_result* result = kestrane::make_result();
            kestrane::drop_result(result);
            *reinterpret_cast<volatile char*>(result) = 1;
        },
        "use-after-poison|use-after-free");
    EXPECT_DEATH(
        {
            builder* made = kestrane_default_builder_create();
            kestrane_builder_free(made);
            *reinterpret_cast<volatile char*>(made) = 1;
        },
        "use-after-poison|use-after-free");
}
#endif
