// Golden files: whole statements translated through the library, one case
// per line:
//
//   input => expected output          code 0 and exactly this text
//   input => !code                    the translation fails with this code
//   input => !code detail             ... and this detailed error code
//
// Everything after " => " is compared as it stands, blanks included; a line
// starting with '#' is a comment. Each builder has its own file in
// tests/data, run by one table-driven test.
#ifndef KESTRANE_TESTS_GOLDEN_H
#define KESTRANE_TESTS_GOLDEN_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kestrane.h"

namespace kestrane_test {

struct GoldenCase {
    int line = 0;
    std::string input;
    std::string expected; /* the text, when code is 0 */
    int code = 0;
    int detail = 0;
};

inline std::string golden_path(const std::string& file) { return std::string(KESTRANE_TEST_DATA_DIR) + "/" + file; }

/* Reads the cases of a golden file; a malformed line is reported as a
 * failure. */
inline std::vector<GoldenCase> read_golden(const std::string& path) {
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
            std::istringstream codes(golden.expected.substr(1));
            codes >> golden.code;
            if (!(codes >> golden.detail)) golden.detail = 0;
            std::string rest;
            if (golden.code == 0 || (codes >> rest))
                ADD_FAILURE() << path << ":" << number << ": a failure is `!code [detail]`: " << line;
            golden.expected.clear();
        }
        cases.push_back(golden);
    }
    return cases;
}

/* Translates every case of a golden file through the named builder and
 * checks its text or its codes. */
inline void run_golden(const std::string& file, const char* builder_name, std::size_t at_least = 1) {
    const std::string path = golden_path(file);
    kestrane_init();
    const int builder_id = kestrane_get_builder_id(const_cast<char*>(builder_name));
    ASSERT_GE(builder_id, 0) << builder_name;
    const std::vector<GoldenCase> cases = read_golden(path);
    EXPECT_GE(cases.size(), at_least) << path;
    for (const GoldenCase& golden : cases) {
        SCOPED_TRACE(path + ":" + std::to_string(golden.line) + ": " + golden.input);
        std::string input = golden.input;
        char* output = nullptr;
        const int code = kestrane_translate_query(input.data(), &output, builder_id);
        EXPECT_EQ(code, golden.code) << (output != nullptr ? output : "");
        if (code == 0 && golden.code == 0) {
            EXPECT_EQ(std::string(output), golden.expected);
        }
        if (golden.code != 0) {
            EXPECT_EQ(kestrane_get_detailed_error_code(), golden.detail);
        }
        std::free(code == 0 ? output : nullptr);
    }
}

}  // namespace kestrane_test

#endif
