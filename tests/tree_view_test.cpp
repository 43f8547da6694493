// The tree view, through the library: golden cases and its output cap.
#include <gtest/gtest.h>

#include <cstdlib>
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
    const std::size_t size = kestrane::tree_view_size(root);
    kestrane_node_main_free(root);
    root = nullptr;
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
