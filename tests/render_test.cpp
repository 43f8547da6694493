// The shared rendering mechanics: joins of texts that know their length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "kestrane_render.h"
#include "kestrane_strings_tools.h"

namespace {

using kestrane::text;

std::optional<std::string> taken(text joined) {
    char* released = joined.release();
    if (released == nullptr) return std::nullopt;
    std::string copy = released;
    std::free(released);
    return copy;
}

std::optional<std::string> taken(char* joined) { return taken(text::adopt(joined)); }

// The joins give exactly what the C joining functions give, absent and
// empty sides included.
TEST(RenderText, JoinsAgreeWithTheJoiningFunctions) {
    const char* sides[] = {nullptr, "", "ab", "wxyz"};
    for (const char* first : sides) {
        for (const char* second : sides) {
            SCOPED_TRACE(std::string(first ? first : "NULL") + " | " + (second ? second : "NULL"));
            char* left = const_cast<char*>(first);
            char* right = const_cast<char*>(second);
            EXPECT_EQ(taken(text::copy(first) + text::copy(second)), taken(kestrane_concat(left, right)));
            EXPECT_EQ(taken(kestrane::blank_join(text::copy(first), text::copy(second))),
                      taken(kestrane_sconcat(left, right)));
            if (second != nullptr)
                EXPECT_EQ(taken(text::copy(first) + second), taken(kestrane_concat(left, right)));
            if (first != nullptr) {
                EXPECT_EQ(taken(first + text::copy(second)), taken(kestrane_concat(left, right)));
                EXPECT_EQ(taken(kestrane::blank_join(first, text::copy(second))), taken(kestrane_sconcat(left, right)));
            }
        }
    }
    EXPECT_EQ(taken(kestrane::blank_join(text(), text::copy(""), text::copy("a"), text(), text::copy("b"))), "a b");
    EXPECT_EQ(taken(kestrane::blank_join(text(), text(), text())), std::nullopt);
}

TEST(RenderText, ListFormsOfPresentAndAbsentParts) {
    EXPECT_EQ(taken(kestrane::list_form(text::copy("a"), text::copy("b"))), "a, b");
    EXPECT_EQ(taken(kestrane::list_form(text(), text::copy("b"))), "b");
    EXPECT_EQ(taken(kestrane::list_form(text::copy("a"), text())), "a, ");
    EXPECT_EQ(taken(kestrane::list_form(text(), text())), std::nullopt);
}

// A text grown piece by piece at both ends, across many reallocations,
// keeps every piece in its place.
TEST(RenderText, GrowsInPlaceAcrossReallocations) {
    text grown = text::adopt(strdup("x"));
    std::string expected = "x";
    for (int i = 0; i < 5000; ++i) {
        const std::string piece = std::to_string(i);
        grown = (piece + ", ").c_str() + (std::move(grown) + (", " + piece).c_str());
        expected = piece + ", " + expected + ", " + piece;
    }
    EXPECT_EQ(taken(std::move(grown)), expected);
}

}  // namespace
