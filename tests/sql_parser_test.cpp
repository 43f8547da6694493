// The grammar and the parse entry: the tree of every statement form and
// operator grouping (a golden file), the moment the statement is stored,
// the stack limit, and what each parse leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kestrane_parser.h"
#include "parse_tree_dump.h"

namespace {

using kestrane_test::dump;

struct Outcome {
    int result;
    std::string printed;  // standard output during the parse
    bool stored;          // whether root held a statement
    std::string tree;     // dump of root, when asked for
};

// Parses one query and frees what it stored in root, as the library does.
// Trees nested thousands of levels deep are not dumped.
Outcome parse(const std::string& query, bool dump_tree = true) {
    EXPECT_EQ(kestrane_root, nullptr);
    testing::internal::CaptureStdout();
    const int result = kestrane_parse(query.c_str());
    Outcome outcome{result, testing::internal::GetCapturedStdout(), kestrane_root != nullptr,
                    kestrane_root != nullptr && dump_tree ? dump(kestrane_root) : ""};
    EXPECT_EQ(kestrane_query, nullptr);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    return outcome;
}

// The expression of SELECT <expression>, or the whole statement when the
// tree has any other shape.
std::string select_expression(const node_main* main) {
    const node_select* select = main->select;
    if (select == nullptr || main->insert || main->update || main->delete_ || select->tables ||
        select->where_clausule || select->group_by_clausule || select->order_by_clausule || select->limit_clausule)
        return "statement " + dump(main);
    const node_distinct_select_list* list = select->distinct_select_list;
    if (list == nullptr || list->distinct || list->select_list == nullptr || list->select_list->select_list ||
        list->select_list->select_item == nullptr || list->select_list->select_item->identifier ||
        list->select_list->select_item->expression == nullptr)
        return "statement " + dump(main);
    return dump(list->select_list->select_item->expression);
}

// Golden file: one case per line, "<form> <query> => <expected>", where form
// is "query" (the whole statement) or "expr" (SELECT is put before the
// query and the expected text is the expression alone). The expectation is
// the tree, "error" (a syntax error with nothing stored in root) or
// "error after <tree>" (a syntax error after root was stored).
TEST(SqlGrammar, GoldenTrees) {
    std::ifstream file(KESTRANE_TEST_DATA_DIR "/sql_parser_trees.txt");
    ASSERT_TRUE(file) << "missing tests/data/sql_parser_trees.txt";
    std::string line;
    int line_number = 0, cases = 0;
    while (std::getline(file, line)) {
        ++line_number;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t arrow = line.find(" => ");
        const std::size_t blank = line.find(' ');
        ASSERT_NE(arrow, std::string::npos) << "line " << line_number;
        const std::string form = line.substr(0, blank);
        ASSERT_TRUE(form == "query" || form == "expr") << "line " << line_number;
        const std::string text = line.substr(blank + 1, arrow - blank - 1);
        const std::string expected = line.substr(arrow + 4);
        const std::string query = form == "expr" ? "SELECT " + text : text;

        EXPECT_EQ(kestrane_root, nullptr);
        testing::internal::CaptureStdout();
        const int result = kestrane_parse(query.c_str());
        const std::string printed = testing::internal::GetCapturedStdout();
        std::string tree;
        if (kestrane_root != nullptr) tree = form == "expr" ? select_expression(kestrane_root) : dump(kestrane_root);
        kestrane_node_main_free(kestrane_root);
        kestrane_root = nullptr;

        std::string got;
        if (result == 0)
            got = tree;
        else if (result == 1)
            got = tree.empty() ? "error" : "error after " + tree;
        else
            got = "result " + std::to_string(result);
        EXPECT_EQ(got, expected) << "line " << line_number << ": " << query;
        EXPECT_EQ(printed, result == 0 ? "" : "Error: syntax error\n") << "line " << line_number << ": " << query;
        ++cases;
    }
    EXPECT_GT(cases, 200);
}

// A character that no token can hold fails the parse like a syntax error,
// with the tokenizer's message only, and the process goes on.
TEST(SqlParse, UnknownCharacterFailsTheParse) {
    Outcome outcome = parse("SELECT a ? b");
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, "Unknow character\n");
    EXPECT_FALSE(outcome.stored);

    outcome = parse("SELECT a FROM t; \xC3\xA9");
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.printed, "Unknow character\n");
    EXPECT_TRUE(outcome.stored);  // the statement was complete before the character

    outcome = parse("SELECT 'a?\xC3\xA9' AS \"b?\", c /* ? */");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.printed, "");
}

// Each parse reads its own query from the start, outside any comment,
// whatever the parse before it stopped at.
TEST(SqlParse, EachParseStartsAfresh) {
    const std::string expected = parse("SELECT b").tree;
    ASSERT_NE(expected, "");
    const char* before[] = {"SELECT a FROM WHERE x y z", "SELECT a /* open /* comment", "SELECT a -- open comment",
                            "SELECT ?", "SELECT 'open literal"};
    for (const char* first : before) {
        parse(first);
        const Outcome next = parse("SELECT b");
        EXPECT_EQ(next.result, 0) << "after " << first;
        EXPECT_EQ(next.tree, expected) << "after " << first;
        EXPECT_EQ(kestrane_comment_count, 0);
    }
    // NULL is taken as the empty query.
    EXPECT_EQ(kestrane_parse(nullptr), 1);
    EXPECT_EQ(kestrane_root, nullptr);
    EXPECT_EQ(kestrane_query, nullptr);
}

// A query longer than the tokenizer's reads parses exactly like a short one.
TEST(SqlParse, LongQueries) {
    std::string columns, expected;
    for (int i = 0; i < 3000; ++i) {
        columns += (i > 0 ? ", c" : "c") + std::to_string(i) + " + 1";
        expected += (i > 0 ? ", " : "") + std::string("select_item(expression=addition(c") + std::to_string(i) + ", 1))";
    }
    const std::string padding(20000, ' ');
    const Outcome outcome = parse(padding + "SELECT " + columns + padding + " FROM t" + padding);
    ASSERT_GT(columns.size(), 3u * 8192u);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.tree, "main(select=select(distinct_select_list=distinct_select_list(select_list=[" + expected +
                                "]), tables=tables(tables_list=[table(identifier=t)])))");

    const std::string name = "\"" + std::string(50000, 'n') + "\"";
    const std::string literal = "'" + std::string(50000, 's') + "'";
    EXPECT_EQ(parse("SELECT " + name + " FROM t WHERE a = " + literal).tree,
              "main(select=select(distinct_select_list=distinct_select_list(select_list=[select_item(expression=" + name +
                  ")]), tables=tables(tables_list=[table(identifier=t)]), where_clausule=where_clausule(expression=equal(a, " +
                  literal + "))))");
}

// The parser's stacks hold fewer than 10000 entries at once. SELECT (((a)))
// with n parentheses on each side needs n + 4 entries when the innermost
// closing parenthesis is shifted: the start state, SELECT, the n opening
// parentheses, the expression a and that closing parenthesis.
TEST(SqlParse, StackLimit) {
    auto nested = [](int depth) {
        return "SELECT " + std::string(static_cast<std::size_t>(depth), '(') + "a" +
               std::string(static_cast<std::size_t>(depth), ')');
    };
    Outcome outcome = parse(nested(9995), false);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.printed, "");
    EXPECT_TRUE(outcome.stored);

    outcome = parse(nested(9996), false);
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.printed, "Error: parser stack overflow\n");
    EXPECT_FALSE(outcome.stored);

    // Operands and operators already on the stack are reclaimed as well (the
    // leak checker of the sanitized build sees any that are not).
    std::string operands = "SELECT x FROM t WHERE ";
    for (int i = 0; i < 4000; ++i) operands += "'v" + std::to_string(i) + "' || (";
    outcome = parse(operands + "1" + std::string(4000, ')'), false);
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(outcome.printed, "Error: parser stack overflow\n");
}

// Operator chains and lists grow to the left and need no stack: they parse
// at any length, into a chain as long as the input.
TEST(SqlParse, LongChainsDoNotNeedTheStack) {
    constexpr int kTerms = 20000;
    std::string sum = "SELECT 1";
    for (int i = 0; i < kTerms; ++i) sum += " - " + std::to_string(i);
    ASSERT_EQ(kestrane_parse(sum.c_str()), 0);
    ASSERT_NE(kestrane_root, nullptr);
    const node_expression* expression = kestrane_root->select->distinct_select_list->select_list->select_item->expression;
    int depth = 0, misplaced = 0;
    for (; expression->operator_ != nullptr; expression = expression->expression_1, ++depth) {
        const node_const_integer* right = expression->expression_2->const_generic->const_integer;
        if (std::string(expression->operator_) != "operator_substraction" ||
            right->integer != std::to_string(kTerms - 1 - depth))
            ++misplaced;
    }
    EXPECT_EQ(depth, kTerms);
    EXPECT_EQ(misplaced, 0);
    EXPECT_STREQ(expression->const_generic->const_integer->integer, "1");
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
}

}  // namespace
