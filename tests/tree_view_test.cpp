// The tree view, through the library: golden cases and its output cap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kestrane.h"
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
    EXPECT_LT(std::string(output).size(), std::size_t{KESTRANE_TREE_VIEW_MAX_OUTPUT});
    std::free(output);

    std::string huge = "SELECT a";
    for (int i = 0; i < 20000; ++i) huge += ", a";
    output = nullptr;
    EXPECT_EQ(kestrane_translate_query(huge.data(), &output, tree_id()), -3);
    EXPECT_EQ(output, nullptr);
}

}  // namespace
