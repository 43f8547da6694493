// Whole statements through the parser and the postgresql builder, from the
// golden file tests/data/postgresql_output.txt.
#include "golden.h"

namespace {

TEST(PostgresqlGolden, StatementsRenderAsExpected) {
    kestrane_test::run_golden("postgresql_output.txt", "postgresql", 100);
}

}  // namespace
