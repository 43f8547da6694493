// The placing of ESCAPE parts while the grammar parses: the nodes its
// searches visit must grow with the statement and no faster, whatever the
// shape. Each shape is parsed at two sizes; the steps per byte of the larger
// may not exceed those of the smaller by more than a constant margin (a
// search that restarts from the top for every ESCAPE gives a ratio that
// grows with the size). The runs of ESCAPE parts are as long as the grammar
// reads; a longer one is refused, which the last test checks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "kestrane.h"
#include "kestrane_escape_parts.h"
#include "kestrane_parser.h"
#include "kestrane_tree_node.h"

namespace {

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;  // a statement with about n repeats
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

std::string repeat(std::size_t n, const std::function<std::string(std::size_t)>& piece, const char* between = "") {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += (i > 0 ? between : "") + piece(i);
    return text;
}

// A run of ESCAPE parts, one after another's literal, as long as the grammar
// reads.
std::string escapes(char letter = 'x') {
    return repeat(kestrane::escapes::kLongestRun, [letter](std::size_t) { return std::string(" ESCAPE '") + letter + "'"; });
}
std::string numbered(const char* text, std::size_t i) { return text + std::to_string(i); }

// Items of as many pattern operators `pattern` as the longest run has
// parts, each followed by such a run.
std::string runs(std::size_t n, const char* pattern) {
    return "SELECT " + repeat(n, [pattern](std::size_t i) {
               return "a" + repeat(kestrane::escapes::kLongestRun, [pattern, i](std::size_t j) {
                          return numbered(pattern, i) + numbered("_", j);
                      }) + escapes();
           }, " AND ");
}

const Shape kShapes[] = {
    {"conditions", [](std::size_t n) {
         return "SELECT " + repeat(n, [](std::size_t i) { return numbered("a", i) + " LIKE 'p' ESCAPE 'x'"; }, " AND ");
     }},
    {"comparisons", [](std::size_t n) {
         return "SELECT " + repeat(n, [](std::size_t i) { return numbered("a", i) + " LIKE b ESCAPE 'x'"; }, " = ");
     }},
    {"ranges", [](std::size_t n) {
         return "SELECT " +
                repeat(n, [](std::size_t i) { return "x BETWEEN " + numbered("a", i) + " ~~ b ESCAPE 'x' AND c"; }, " AND ");
     }},
    {"long_pattern", [](std::size_t n) {
         return "SELECT a LIKE " + repeat(n, [](std::size_t i) { return numbered("b", i); }, " || ") + " ESCAPE 'x'";
     }},
    {"symbols_in_a_pattern", [](std::size_t n) {
         return "SELECT a LIKE " + repeat(n, [](std::size_t i) { return numbered("b", i) + " ~~ c"; }, " || ") +
                " ESCAPE 'x'";
     }},
    // The runs of patterns and ESCAPE parts that PostgreSQL refuses but that
    // are read here: as many parts held at once as may be, each of which
    // searches the whole run.
    {"nested_patterns", [](std::size_t n) {
         return "SELECT a" + repeat(n, [](std::size_t i) { return numbered(" NOT LIKE b", i); }) + escapes();
     }},
    {"nested_similar", [](std::size_t n) {
         return "SELECT a" + repeat(n, [](std::size_t i) { return numbered(" SIMILAR TO b", i); }) + escapes();
     }},
    {"required_chains", [](std::size_t n) { return runs(n, " !~~ b"); }},
    {"required_over_conditions", [](std::size_t n) {
         return "SELECT a !~~ " + repeat(n, [](std::size_t i) { return numbered("b", i) + " LIKE c"; }, " OR ") + escapes();
     }},
    // ESCAPE parts that wait for the statement's end, one per item.
    {"parts_left_to_the_end", [](std::size_t n) {
         return "SELECT " + repeat(n, [](std::size_t i) { return numbered("a", i) + " !~~ b LIKE c ESCAPE 'x' ESCAPE 'y'"; }, ", ");
     }},
    {"parts_left_in_one_condition", [](std::size_t n) {
         return "SELECT " + repeat(n, [](std::size_t i) { return numbered("a", i) + " !~~ b LIKE c ESCAPE 'x' ESCAPE 'y'"; }, " AND ");
     }},
    {"groups_of_runs", [](std::size_t n) { return runs(n, " NOT LIKE b"); }},
};

double steps_per_byte(const std::string& query) {
    kestrane_init();
    testing::internal::CaptureStdout();  // a refused shape prints its message
    const int result = kestrane_parse(query.c_str());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0) << printed << query.substr(0, 200);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    return static_cast<double>(kestrane::escapes::steps_taken()) / static_cast<double>(query.size());
}

class EscapePartsCost : public testing::TestWithParam<Shape> {};

TEST_P(EscapePartsCost, GrowsWithTheStatementOnly) {
    const Shape& shape = GetParam();
    const double small = steps_per_byte(shape.make(200));
    const double large = steps_per_byte(shape.make(3200));
    EXPECT_LT(large, 2.0 * small + 1.0) << "steps per byte at 200 repeats: " << small << ", at 3200: " << large;
}

INSTANTIATE_TEST_SUITE_P(Shapes, EscapePartsCost, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// A run of ESCAPE parts longer than the bound is refused as a syntax error,
// in every builder, however it would have been placed; one as long as the
// bound is read.
TEST(EscapePartsRun, LongerThanTheBoundIsASyntaxError) {
    const int longest = kestrane::escapes::kLongestRun;
    const struct {
        int patterns, parts, code;
    } cases[] = {{longest, longest, 0}, {longest + 1, longest + 1, -2}, {1, longest + 1, -2}, {2 * longest, longest, 0}};
    for (const auto& c : cases) {
        const std::string query = "SELECT a" + repeat(static_cast<std::size_t>(c.patterns), [](std::size_t i) {
                                      return numbered(" NOT LIKE b", i);
                                  }) + repeat(static_cast<std::size_t>(c.parts), [](std::size_t) { return " ESCAPE 'x'"; });
        for (int builder = 0; builder < 4; ++builder) {
            kestrane_init();
            char* output = nullptr;
            testing::internal::CaptureStdout();
            const int code = kestrane_translate_query(const_cast<char*>(query.c_str()), &output, builder);
            const std::string printed = testing::internal::GetCapturedStdout();
            EXPECT_EQ(code, c.code) << "builder " << builder << ": " << query;
            EXPECT_EQ(output == nullptr, c.code != 0) << query;
            if (c.code != 0) {
                EXPECT_EQ(printed, "Error: syntax error\n") << query;
            }
            std::free(output);
        }
    }
}

}  // namespace
