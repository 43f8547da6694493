// The compile-time index of a table's names: every name found at its row,
// names that share a hash found past each other, absent names not found.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "kestrane_text.h"

namespace {

struct row {
    std::string_view name;
};

// Same length, first, middle and last byte: one hash for all, so each is
// found only by probing past the others.
constexpr std::array kColliding{row{"abxa"}, row{"acxa"}, row{"adxa"}, row{"a_xa"}, row{"a1xa"}};
constexpr kestrane::name_index<kColliding.size()> kExact{kColliding, &row::name};
constexpr kestrane::name_index<kColliding.size(), kestrane::letter_case::ignored> kFolded{kColliding, &row::name};

TEST(NameIndex, FindsEveryRowPastCollidingNames) {
    for (std::size_t i = 0; i < kColliding.size(); ++i) {
        EXPECT_EQ(kExact.find(kColliding[i].name), static_cast<int>(i)) << kColliding[i].name;
        EXPECT_EQ(kFolded.find(kColliding[i].name), static_cast<int>(i)) << kColliding[i].name;
    }
}

TEST(NameIndex, LetterCaseCountsOnlyWhereItShould) {
    EXPECT_EQ(kFolded.find("ACXA"), 1);
    EXPECT_EQ(kFolded.find("A_Xa"), 3);
    EXPECT_EQ(kExact.find("ACXA"), -1);
    // Folding is for letters only: bytes that differ from a listed one by
    // the case bit alone are other bytes.
    EXPECT_EQ(kFolded.find("a\x7fxa"), -1);  // '_' | 0x20
    EXPECT_EQ(kFolded.find("a\x11xa"), -1);  // '1' & ~0x20
}

TEST(NameIndex, AbsentNamesAreNotFound) {
    for (std::string_view absent : {"", "a", "aexa", "abxab", "abx", "zzzz"}) {
        EXPECT_EQ(kExact.find(absent), -1) << absent;
        EXPECT_EQ(kFolded.find(absent), -1) << absent;
    }
}

// Lookups are usable where the library is compiled, too.
static_assert(kFolded.find("ADXA") == 2 && kExact.find("adxa") == 2 && kExact.find("ADXA") == -1);

}  // namespace
