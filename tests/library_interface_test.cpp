// Drives the C checks of the library interface (library_interface_checks.c).
#include <gtest/gtest.h>

extern "C" {
const char* check_state_before_any_translation(void);
const char* check_registry(void);
const char* check_builder_lookup(void);
const char* check_unknown_builder_ids(void);
const char* check_translation_and_errors(void);
const char* check_parser_stack_limit(void);
const char* check_null_arguments(void);
const char* check_descriptions_of_odd_codes(void);
const char* check_detailed_error_outlives_failures_before_the_builder(void);
}

namespace {

// The state before any translation, and before the registry is filled, can
// only be seen before the first test of the process runs, so it is taken
// once, up front.
const char* state_before_any_translation = "not taken";

class FreshState : public ::testing::Environment {
public:
    void SetUp() override { state_before_any_translation = check_state_before_any_translation(); }
};
const auto* const fresh_state = ::testing::AddGlobalTestEnvironment(new FreshState);

#define C_CHECK(name) \
    TEST(LibraryInterface, name) { EXPECT_EQ(check_##name(), nullptr) << check_##name(); }

TEST(LibraryInterface, state_before_any_translation) { EXPECT_EQ(state_before_any_translation, nullptr); }
C_CHECK(registry)
C_CHECK(builder_lookup)
C_CHECK(unknown_builder_ids)
C_CHECK(translation_and_errors)
C_CHECK(parser_stack_limit)
C_CHECK(null_arguments)
C_CHECK(descriptions_of_odd_codes)
C_CHECK(detailed_error_outlives_failures_before_the_builder)

}  // namespace
