// The tree view, through the library: golden cases and its output cap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kestrane.h"
#include "kestrane_parser.h"
#include "kestrane_render_text.h"
#include "kestrane_tree_view_builder.h"

namespace {

struct Case {
    int line;
    std::string query;
    std::string expected;
};

std::vector<Case> read_cases(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::vector<Case> cases;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.rfind("> ", 0) == 0) {
            cases.push_back({number, line.substr(2), {}});
        } else if (line.empty() || line[0] == '#') {
            continue;
        } else if (!cases.empty()) {
            cases.back().expected += line + "\n";
        }
    }
    return cases;
}

int tree_id() {
    kestrane_init();
    return kestrane_get_builder_id(const_cast<char*>("tree"));
}

TEST(TreeView, GoldenCases) {
    const std::vector<Case> cases = read_cases(KESTRANE_TEST_DATA_DIR "/tree_view.golden");
    ASSERT_GT(cases.size(), 5u);
    for (const Case& c : cases) {
        char* output = nullptr;
        ASSERT_EQ(kestrane_translate_query(const_cast<char*>(c.query.c_str()), &output, tree_id()), 0)
            << "line " << c.line << ": " << c.query;
        EXPECT_EQ(std::string(output), c.expected) << "line " << c.line << ": " << c.query;
        std::free(output);
        EXPECT_EQ(kestrane_get_detailed_error_code(), 0);
    }
}

TEST(TreeView, PrintMakesOneLine) {
    char* line = kestrane_print(reinterpret_cast<void*>(4), const_cast<char*>("select"), 0);
    EXPECT_STREQ(line, "    select [0]\n");
    std::free(line);
    line = kestrane_print(nullptr, const_cast<char*>("x"), -3);
    EXPECT_STREQ(line, "x [-3]\n");
    std::free(line);
    // Every digit of the widest results, the sign of the smallest included.
    const std::pair<int, const char*> widest[] = {
        {2147483647, "x [2147483647]\n"}, {-2147483647 - 1, "x [-2147483648]\n"}, {10, "x [10]\n"}};
    for (const auto& [result, expected] : widest) {
        line = kestrane_print(nullptr, const_cast<char*>("x"), result);
        EXPECT_STREQ(line, expected);
        std::free(line);
    }
}

// Every level of the tree indents two blanks more, so a long list (a deep
// chain) would give a view of quadratic size; past the cap the
// translation fails cleanly instead.
TEST(TreeView, OutputIsCapped) {
    std::string moderate = "SELECT a";
    for (int i = 0; i < 1000; ++i) moderate += ", a";
    char* output = nullptr;
    ASSERT_EQ(kestrane_translate_query(moderate.data(), &output, tree_id()), 0);
    EXPECT_LT(std::string(output).size(), std::size_t{KESTRANE_OUTPUT_CAP_BASE});
    std::free(output);

    std::string huge = "SELECT a";
    for (int i = 0; i < 20000; ++i) huge += ", a";
    output = nullptr;
    EXPECT_EQ(kestrane_translate_query(huge.data(), &output, tree_id()), -3);
    EXPECT_EQ(output, nullptr);
}

// A view that would pass the cap is refused before it is written, by
// counting its size first: the count must be the size the view has. It is
// counted under the cap of a translation of the query.
std::size_t counted(const std::string& query) {
    const kestrane::output_cap_scope cap(kestrane::output_cap_for(query.size()));
    EXPECT_EQ(kestrane_parse(query.c_str()), 0) << query;
    const std::size_t size = kestrane::tree_view_size(kestrane_root);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    return size;
}

TEST(TreeView, SizeIsCountedAsWritten) {
    for (const Case& c : read_cases(KESTRANE_TEST_DATA_DIR "/tree_view.golden"))
        EXPECT_EQ(counted(c.query), c.expected.size()) << "line " << c.line << ": " << c.query;
}

// The longest select list whose view fits: it is written whole, the cap's
// size or just below it, and one item more is refused.
TEST(TreeView, CapHoldsToTheByte) {
    auto list_of = [](int items) {
        std::string query = "SELECT a";
        for (int i = 1; i < items; ++i) query += ", a";
        return query;
    };
    // The cap of a translation grows with its statement.
    auto cap_of = [](const std::string& query) {
        return std::size_t{KESTRANE_OUTPUT_CAP_BASE} + std::size_t{KESTRANE_OUTPUT_CAP_PER_BYTE} * query.size();
    };
    int fits = 1, passes = 20000;
    while (passes - fits > 1) {
        const int middle = (fits + passes) / 2;
        const std::string query = list_of(middle);
        (counted(query) <= cap_of(query) ? fits : passes) = middle;
    }
    char* output = nullptr;
    std::string query = list_of(fits);
    ASSERT_EQ(kestrane_translate_query(query.data(), &output, tree_id()), 0);
    const std::size_t written = std::string(output).size();
    std::free(output);
    EXPECT_EQ(written, counted(query));
    EXPECT_GT(written, cap_of(query) - 2u * static_cast<unsigned>(fits) * 40u);

    query = list_of(passes);
    output = nullptr;
    EXPECT_EQ(kestrane_translate_query(query.data(), &output, tree_id()), -3);
    EXPECT_EQ(output, nullptr);
}

}  // namespace

// ---- the renderers in other builder records ---------------------------------------

namespace {

// The view of SELECT a FROM t, with the line of each identifier given: the
// first names the column, the second the table.
std::string view_with_identifiers(const std::string& column, const std::string& table) {
    return "main [0]\n"
           "  select [0]\n"
           "    distinct_select_list [0]\n"
           "      select_list [0]\n"
           "        select_item [0]\n"
           "          expression [0]\n"
           "            column_reference [0]\n" +
           column +
           "    tables [0]\n"
           "      tables_list [0]\n"
           "        table [0]\n" +
           table;
}

// A caller's slots that wrap a renderer of the view: each calls it through
// its own function, as a caller's code may, and marks the text it returns.
build_result* marked(build_result* rendered, const char* before, const char* after) {
    std::string text = before;
    if (rendered->query != nullptr) text += rendered->query;
    text += after;
    std::free(rendered->query);
    rendered->query = strdup(text.c_str());
    return rendered;
}
build_result* wrapped_identifier(builder* self, node_identifier* node, void* spaces) {
    return marked(kestrane_identifier_tree_view(self, node, spaces), "<", ">");
}
build_result* wrapped_tables(builder* self, node_tables* node, void* spaces) {
    return marked(kestrane_tables_tree_view(self, node, spaces), "{\n", "}\n");
}

std::string rendered_text(build_result* rendered) {
    EXPECT_NE(rendered, nullptr);
    if (rendered == nullptr) return "(no result)";
    EXPECT_EQ(rendered->build_result, 0);
    std::string text = rendered->query != nullptr ? rendered->query : "(no text)";
    std::free(rendered->query);
    std::free(rendered);
    return text;
}

// A child rendered by a slot that is not the view's own renderer has its
// text at its place, and a renderer called on its own, from a caller's
// slot, returns its subtree's text.
TEST(TreeView, ChildrenOfOtherSlotsKeepTheirText) {
    const struct {
        const char* what;
        void (*change)(builder*);
        std::string expected;
    } cases[] = {
        {"the view's own slots", [](builder*) {},
         view_with_identifiers("              identifier [0]\n", "          identifier [0]\n")},
        {"the standard identifier slot",
         [](builder* made) { made->build_identifier = kestrane_identifier_default_builder; },
         view_with_identifiers("a", "t")},
        {"a caller's slot around the view's identifier renderer",
         [](builder* made) { made->build_identifier = wrapped_identifier; },
         view_with_identifiers("<              identifier [0]\n>", "<          identifier [0]\n>")},
        {"a caller's slot around a renderer with children",
         [](builder* made) { made->build_tables = wrapped_tables; },
         "main [0]\n"
         "  select [0]\n"
         "    distinct_select_list [0]\n"
         "      select_list [0]\n"
         "        select_item [0]\n"
         "          expression [0]\n"
         "            column_reference [0]\n"
         "              identifier [0]\n"
         "{\n"
         "    tables [0]\n"
         "      tables_list [0]\n"
         "        table [0]\n"
         "          identifier [0]\n"
         "}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(kestrane_parse("SELECT a FROM t"), 0);
        builder* made = kestrane_tree_view_builder_create();
        c.change(made);
        EXPECT_EQ(rendered_text(kestrane_call_build_main(made, kestrane_root, nullptr)), c.expected);
        kestrane_builder_free(made);
        kestrane_node_main_free(kestrane_root);
        kestrane_root = nullptr;
    }
}

// A renderer of the view put in another builder record uses nothing but
// what every record has: its children are rendered by that record's slots.
TEST(TreeView, RendererWorksInAnyBuilderRecord) {
    ASSERT_EQ(kestrane_parse("SELECT a FROM t AS u"), 0);
    builder* standard = kestrane_default_builder_create();
    standard->build_table = kestrane_table_tree_view;
    node_table* table = kestrane_root->select->tables->tables_list->table;
    EXPECT_EQ(rendered_text(kestrane_call_build_table(standard, table, reinterpret_cast<void*>(2))), "  table [0]\ntu");
    // In a whole statement, where the standard slots pass no indentation.
    EXPECT_EQ(rendered_text(kestrane_call_build_main(standard, kestrane_root, nullptr)), "SELECT a FROM table [0]\ntu");
    kestrane_builder_free(standard);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
}

}  // namespace
