// Whole statements through the parser and the postgresql builder, from the
// golden file tests/data/postgresql_output.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kestrane_builder.h"
#include "kestrane_postgresql_builder.h"

#if __has_include("kestrane_parser.h")
#include "kestrane_parser.h"
#define KESTRANE_HAS_PARSER 1
#endif

namespace {

struct GoldenCase {
    int line = 0;
    std::string input;
    std::string expected; /* the text, when code is 0 */
    int code = 0;
};

/* Reads `input => expected` and `input => !code` lines; '#' starts a
 * comment line. A malformed line is reported as a failure. */
std::vector<GoldenCase> read_golden(const std::string& path) {
    std::vector<GoldenCase> cases;
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << path;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t arrow = line.find(" => ");
        if (arrow == std::string::npos || arrow == 0 || arrow + 4 == line.size()) {
            ADD_FAILURE() << path << ":" << number << ": not `input => expected`: " << line;
            continue;
        }
        GoldenCase golden{number, line.substr(0, arrow), line.substr(arrow + 4)};
        if (golden.expected[0] == '!') {
            char* end = nullptr;
            golden.code = static_cast<int>(std::strtol(golden.expected.c_str() + 1, &end, 10));
            if (*end != '\0' || golden.code == 0)
                ADD_FAILURE() << path << ":" << number << ": a failure needs a non-zero code: " << line;
            golden.expected.clear();
        }
        cases.push_back(golden);
    }
    return cases;
}

const std::string kGoldenFile = std::string(KESTRANE_TEST_DATA_DIR) + "/postgresql_output.txt";

TEST(PostgresqlGolden, FileIsWellFormed) {
    const std::vector<GoldenCase> cases = read_golden(kGoldenFile);
    EXPECT_GT(cases.size(), 100u);
}

TEST(PostgresqlGolden, StatementsRenderAsExpected) {
#ifndef KESTRANE_HAS_PARSER
    GTEST_SKIP() << "needs the SQL parser";
#else
    for (const GoldenCase& golden : read_golden(kGoldenFile)) {
        SCOPED_TRACE(kGoldenFile + ":" + std::to_string(golden.line) + ": " + golden.input);
        std::string input = golden.input;
        const int parsed = kestrane_parse(input.data());
        if (parsed != 0 || root == nullptr) {
            ADD_FAILURE() << "does not parse (" << parsed << ")";
            kestrane_node_main_free(root);
            root = nullptr;
            continue;
        }
        builder* postgresql = kestrane_postgresql_builder_create();
        build_result* result = kestrane_call_build_main(postgresql, root, nullptr);
        kestrane_builder_free(postgresql);
        kestrane_node_main_free(root);
        root = nullptr;
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->build_result, golden.code);
        if (golden.code == 0) {
            EXPECT_NE(result->query, nullptr);
            if (result->query != nullptr) EXPECT_EQ(std::string(result->query), golden.expected);
        }
        std::free(result->query);
        std::free(result);
    }
#endif
}

}  // namespace
