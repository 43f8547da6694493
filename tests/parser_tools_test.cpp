// The tokenizers' in-memory input reader.
#include <gtest/gtest.h>

#include <string>

#include "kestrane_parser_tools.h"

namespace {

TEST(InputFromString, EmptyInputEndsAtOnce) {
    char text[] = "";
    parse_data input{text, 0, 0};
    char buffer[16];
    EXPECT_EQ(_kestrane_input_from_string(&input, buffer, sizeof buffer), 0);
    EXPECT_EQ(input.pos, 0);
}

// A text longer than one read arrives in several reads, each going on where
// the last stopped; the last one delivers the rest, then the input is used up.
TEST(InputFromString, DeliversLongTextInPieces) {
    std::string text(20000, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    parse_data input{text.data(), static_cast<int>(text.size()), 0};
    std::string received;
    char buffer[8192];
    const int expected_sizes[] = {8192, 8192, 3616, 0};
    for (int expected : expected_sizes) {
        const int got = _kestrane_input_from_string(&input, buffer, sizeof buffer);
        EXPECT_EQ(got, expected);
        received.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(received, text);
    EXPECT_EQ(input.pos, input.length);
}

TEST(InputFromString, CopiesExactlyTheBytesAsked) {
    char text[] = "SELECT";
    parse_data input{text, 6, 0};
    char buffer[8] = "-------";
    EXPECT_EQ(_kestrane_input_from_string(&input, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 3), "SE-");  // no terminating NUL written
    EXPECT_EQ(_kestrane_input_from_string(&input, buffer, 100), 4);
    EXPECT_EQ(std::string(buffer, 4), "LECT");
    EXPECT_EQ(_kestrane_input_from_string(&input, buffer, 100), 0);
}

}  // namespace
