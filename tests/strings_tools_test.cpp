// Text joining and extraction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrane_build_result.h"
#include "kestrane_strings_tools.h"

namespace {

// Owns a heap text returned by the functions under test.
struct Text {
    // The owned pointer may be null, which the destructor passes to std::free, where freeing null
    // does nothing.
    char* text;
    explicit Text(char* t) : text(t) {}
    ~Text() { std::free(text); }
    // Copying is deleted so that two owners never free the same text.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

// Copies the text onto the heap so the freeing forms can release it; a null input stays null, so
// the null cases reach the function unchanged.
char* heap(const char* text) { return text == nullptr ? nullptr : strdup(text); }

using Join = char* (*)(char*, char*);

// One joining function: spaced says whether a blank goes between two non-empty sides, and
// frees_first and frees_second name the inputs the function releases, so the test frees only the
// others.
struct JoinForm {
    const char* name;
    Join join;
    bool spaced;
    bool frees_first;
    bool frees_second;
};

// All eight combinations of spacing and freeing, each under its own name for failure messages.
const JoinForm kForms[] = {
    {"concat", kestrane_concat, false, false, false},
    {"concat_free_first", kestrane_concat_free_first, false, true, false},
    {"concat_free_second", kestrane_concat_free_second, false, false, true},
    {"concat_free_both", kestrane_concat_free_both, false, true, true},
    {"sconcat", kestrane_sconcat, true, false, false},
    {"sconcat_free_first", kestrane_sconcat_free_first, true, true, false},
    {"sconcat_free_second", kestrane_sconcat_free_second, true, false, true},
    {"sconcat_free_both", kestrane_sconcat_free_both, true, true, true},
};

// Every form gives the same joined text for the same inputs; under the leak
// checker the freeing forms must release exactly the sides they name (the
// test frees the others).
TEST(Join, EveryFormJoinsAndReleasesAsNamed) {
    // A null side joins like an empty one, except that two null sides give a null result.
    const struct {
        const char* first;
        const char* second;
        const char* joined;          // without separator
        const char* joined_spaced;   // with one blank between non-empty sides
    } cases[] = {
        {"ab", "cd", "abcd", "ab cd"},
        {"ab", "", "ab", "ab"},
        {"", "cd", "cd", "cd"},
        {"ab", nullptr, "ab", "ab"},
        {nullptr, "cd", "cd", "cd"},
        {"", "", "", ""},
        {"", nullptr, "", ""},
        {nullptr, "", "", ""},
        {nullptr, nullptr, nullptr, nullptr},
        {" a ", " b ", " a  b ", " a   b "},
    };
    // Every form meets every case with fresh heap copies, because a freeing form consumes the
    // copies it is given.
    for (const JoinForm& form : kForms) {
        for (const auto& c : cases) {
            char* first = heap(c.first);
            char* second = heap(c.second);
            Text joined(form.join(first, second));
            const char* expected = form.spaced ? c.joined_spaced : c.joined;
            // Only the case with both sides null expects a null result.
            if (expected == nullptr) {
                EXPECT_EQ(joined.text, nullptr) << form.name;
            } else {
                // ASSERT stops this case before EXPECT_STREQ would read a null text.
                ASSERT_NE(joined.text, nullptr) << form.name;
                EXPECT_STREQ(joined.text, expected) << form.name << " of '" << (c.first ? c.first : "NULL")
                                                    << "' and '" << (c.second ? c.second : "NULL") << "'";
            }
            // Frees the sides this form did not take; for a null side std::free does nothing.
            if (!form.frees_first) std::free(first);
            if (!form.frees_second) std::free(second);
        }
    }
}

// Any nonzero flag counts as spaced: 7 gives "a b" just as 1 would. The inputs are stack arrays
// because this joiner frees neither side.
TEST(Join, InnerJoinerTakesAnySpaceFlag) {
    char first[] = "a";
    char second[] = "b";
    Text plain(_kestrane_concat(first, second, 0));
    Text spaced(_kestrane_concat(first, second, 7));
    EXPECT_STREQ(plain.text, "ab");
    EXPECT_STREQ(spaced.text, "a b");
    EXPECT_EQ(_kestrane_concat(nullptr, nullptr, 1), nullptr);
}

// The non-freeing forms leave their inputs as they were.
TEST(Join, PlainFormsDoNotChangeTheirInputs) {
    // Writable arrays supply the char* parameters, and the checks after the call confirm they
    // still hold their text.
    char first[] = "left";
    char second[] = "right";
    Text joined(kestrane_sconcat(first, second));
    EXPECT_STREQ(first, "left");
    EXPECT_STREQ(second, "right");
}

// Appending to the text a builder holds, thousands of times, as rendering a
// long list does: the growing text stays exact.
TEST(Join, RepeatedAppendsBuildTheWholeText) {
    // Starts from null: joining null with "0" gives "0" with no blank, which is why expected adds
    // a blank only once it is non-empty.
    char* text = nullptr;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        std::string piece = std::to_string(i);
        // Only the first side is freed, so the piece's own buffer stays with the std::string; the
        // result replaces text.
        text = kestrane_sconcat_free_first(text, piece.data());
        // After round 0 expected ends in ",", so the blank lands after the comma: "0, 1, 2,".
        if (!expected.empty()) expected += ' ';
        expected += piece;
        // The comma is a heap copy because concat_free_both releases both sides.
        char* owned = heap(",");
        text = kestrane_concat_free_both(text, owned);
        expected += ',';
    }
    EXPECT_EQ(std::string(text), expected);
    std::free(text);
}

// A second side taken from inside the first stays valid while the first
// grows.
TEST(Join, AppendingPartOfTheFirstTextToItself) {
    std::string expected;
    char* text = heap("abcdefgh");
    for (int i = 0; i < 12; ++i) {
        // Copied before the call, since the call frees the text it is compared against.
        std::string before = text;
        // The second side points into the first, which the call frees, so it must be read before
        // the first is released: "abcdefgh" becomes "abcdefghcdefgh".
        text = kestrane_concat_free_first(text, text + 2);
        EXPECT_EQ(std::string(text), before + before.substr(2));
    }
    std::free(text);
}

// Drops begin bytes from the front and end bytes from the back; when they cover the whole text the
// result is empty, as "'" with 1 and 1 shows. "INTERVAL '" is 10 bytes, so 10 and 1 leave "1 day".
TEST(Extract, SkipsBytesAtBothEnds) {
    const struct {
        const char* text;
        int begin, end;
        const char* expected;
    } cases[] = {
        {"'abc'", 1, 1, "abc"},
        {"''", 1, 1, ""},
        {"'", 1, 1, ""},
        {"", 1, 1, ""},
        {"abc", 0, 0, "abc"},
        {"abc", 3, 0, ""},
        {"abc", 2, 2, ""},
        {"INTERVAL '1 day'", 10, 1, "1 day"},
        {"abc", -1, 0, "abc"},  // a negative skip counts as none
    };
    for (const auto& c : cases) {
        // A std::string copy gives a writable char*, and the check below proves the call left it
        // unchanged.
        std::string input = c.text;
        Text extracted(kestrane_extract_string(input.data(), c.begin, c.end));
        EXPECT_STREQ(extracted.text, c.expected) << c.text << " (" << c.begin << ", " << c.end << ")";
        EXPECT_EQ(input, c.text);
    }
    // A null input gives an empty text rather than null.
    Text from_null(kestrane_extract_string(nullptr, 1, 1));
    EXPECT_STREQ(from_null.text, "");
}

TEST(Extract, FreeingFormReleasesItsInput) {
    // The input is a heap copy because this form releases it; a null input still gives "".
    Text extracted(kestrane_extract_string_free(heap("'x'"), 1, 1));
    EXPECT_STREQ(extracted.text, "x");
    Text from_null(kestrane_extract_string_free(nullptr, 1, 1));
    EXPECT_STREQ(from_null.text, "");
}

TEST(BuildResult, StartsEmptyWithCodeZero) {
    build_result* result = kestrane_build_result_create();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->query, nullptr);
    EXPECT_EQ(result->build_result, 0);
    std::free(result);
}

}  // namespace
