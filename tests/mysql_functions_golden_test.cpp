// Function calls through the parser and the mysql builder, from the golden
// file tests/data/mysql_functions_output.txt.
#include "golden.h"

namespace {

TEST(MysqlFunctionsGolden, CallsRenderAsExpected) {
    kestrane_test::run_golden("mysql_functions_output.txt", "mysql", 160);
}

}  // namespace
