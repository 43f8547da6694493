// Whole statements through the parser and the mysql builder, from the
// golden file tests/data/mysql_output.txt.
#include "golden.h"

namespace {

TEST(MysqlGolden, StatementsRenderAsExpected) { kestrane_test::run_golden("mysql_output.txt", "mysql", 170); }

}  // namespace
