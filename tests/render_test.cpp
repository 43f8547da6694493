// The shared rendering mechanics: joins of texts that know their length.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kestrane.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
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
// empty sides included, whether the sides are copies or borrowed strings.
TEST(RenderText, JoinsAgreeWithTheJoiningFunctions) {
    const char* sides[] = {nullptr, "", "ab", "wxyz"};
    struct maker {
        const char* name;
        text (*make)(const char*);
    };
    const maker makers[] = {{"copy", text::copy}, {"borrow", text::borrow}};
    for (const maker& left_maker : makers) {
        for (const maker& right_maker : makers) {
            for (const char* first : sides) {
                for (const char* second : sides) {
                    SCOPED_TRACE(std::string(left_maker.name) + " " + (first ? first : "NULL") + " | " +
                                 right_maker.name + " " + (second ? second : "NULL"));
                    const auto left = [&] { return left_maker.make(first); };
                    const auto right = [&] { return right_maker.make(second); };
                    char* left_c = const_cast<char*>(first);
                    char* right_c = const_cast<char*>(second);
                    EXPECT_EQ(taken(left() + right()), taken(kestrane_concat(left_c, right_c)));
                    EXPECT_EQ(taken(kestrane::blank_join(left(), right())), taken(kestrane_sconcat(left_c, right_c)));
                    if (second != nullptr) {
                        EXPECT_EQ(taken(left() + second), taken(kestrane_concat(left_c, right_c)));
                    }
                    if (first != nullptr) {
                        EXPECT_EQ(taken(first + right()), taken(kestrane_concat(left_c, right_c)));
                        EXPECT_EQ(taken(kestrane::blank_join(first, right())), taken(kestrane_sconcat(left_c, right_c)));
                    }
                }
            }
        }
    }
    EXPECT_EQ(taken(kestrane::blank_join(text(), text::copy(""), text::copy("a"), text(), text::copy("b"))), "a b");
    EXPECT_EQ(taken(kestrane::blank_join(text(), text(), text())), std::nullopt);
}

// A borrowed string is never written to: changes and hand-outs work on a
// copy of their own, which the caller frees like any other text.
TEST(RenderText, BorrowedStringIsCopiedBeforeAnyChange) {
    const std::string source = "name";
    const auto borrowed = [&] { return text::borrow(source.c_str()); };

    EXPECT_EQ(taken(std::move(borrowed().append(" tail"))), "name tail");
    EXPECT_EQ(taken(std::move(borrowed().prepend("head "))), "head name");
    EXPECT_EQ(taken(std::move(borrowed().prepend("").prepend("x"))), "xname");
    EXPECT_EQ(taken(std::move(borrowed().append(""))), "name");
    EXPECT_EQ(taken("(" + (borrowed() + ")")), "(name)");
    {
        text shown = borrowed();
        EXPECT_TRUE(shown.borrowed());
        EXPECT_EQ(shown.view(), "name");
        char* released = shown.release();
        ASSERT_NE(released, nullptr);
        EXPECT_NE(released, source.c_str());
        EXPECT_STREQ(released, "name");
        std::free(released);
    }
    {  // moved and overwritten texts release nothing they do not own
        text first = borrowed();
        text second = std::move(first);
        first = text::copy("own");
        second = text::copy("own too");
        text third = borrowed();
        third = borrowed();
    }
    EXPECT_EQ(source, "name");

    EXPECT_FALSE(text::borrow(nullptr).present());
    text empty = text::borrow("");
    EXPECT_TRUE(empty.present());
    EXPECT_FALSE(empty.filled());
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

// A text that would pass the largest size stops growing and is absent from
// then on; the joins keep it so, and a slot during which any text passed
// the size hands out no text and code -3, whatever it joined afterwards.
text past_the_largest_size() {
    static const std::string too_long(kestrane::max_text_size() + 1, 'x');
    text grown = text::copy("a");
    grown.append(too_long);
    return grown;
}

TEST(RenderText, StopsAtTheLargestSize) {
    text stopped = past_the_largest_size();
    EXPECT_FALSE(stopped.present());
    stopped.append("more").prepend("more");
    EXPECT_FALSE(stopped.present());
    EXPECT_TRUE(stopped.overflowed());

    EXPECT_TRUE((text::copy("a") + past_the_largest_size()).overflowed());
    EXPECT_TRUE((past_the_largest_size() + text::copy("a")).overflowed());
    EXPECT_TRUE(("a" + past_the_largest_size()).overflowed());
    EXPECT_TRUE(kestrane::list_form(past_the_largest_size(), text::copy("b")).overflowed());
    EXPECT_TRUE(kestrane::blank_join(text::copy("a"), past_the_largest_size()).overflowed());

    // A string too long to copy is too long to borrow.
    {
        const std::string too_long(kestrane::max_text_size() + 1, 'x');
        EXPECT_TRUE(text::borrow(too_long.c_str()).overflowed());
        const std::string longest(kestrane::max_text_size(), 'x');
        EXPECT_EQ(text::borrow(longest.c_str()).view().size(), kestrane::max_text_size());
    }

    // Putting a piece in front passes the size as appending does; a text
    // of exactly the size is whole.
    for (const char* piece : {"zz", "z"}) {
        text grown;
        grown.append(std::string(kestrane::max_text_size() - 1, 'y'));
        grown.prepend(piece);
        EXPECT_EQ(grown.overflowed(), std::string_view(piece).size() == 2);
        if (grown.present()) {
            EXPECT_EQ(grown.view().size(), kestrane::max_text_size());
            EXPECT_TRUE(grown.view().starts_with("zyy"));
        }
    }
}

TEST(RenderText, SlotThatSawATextPassTheSizeFails) {
    {
        kestrane::slot_result result;
        text dropped = past_the_largest_size();
        build_result* handed = result.finish(text::copy("what was left"));
        EXPECT_EQ(handed->build_result, -3);
        EXPECT_EQ(handed->query, nullptr);
        std::free(handed);
    }
    {  // a slot that begins afterwards is not touched by it
        kestrane::slot_result result;
        build_result* handed = result.finish(text::copy("fine"));
        EXPECT_EQ(handed->build_result, 0);
        EXPECT_STREQ(handed->query, "fine");
        std::free(handed->query);
        std::free(handed);
    }
}

}  // namespace


// ---- the output cap ----------------------------------------------------------------

namespace {

// The cap grows with the statement, and so does the repeat budget: a fixed
// base and a fixed number of bytes per byte of statement, without wrapping
// around for absurd lengths (they stop at half the address space).
// Outside a translation (the builder interface used directly) each is its
// base.
TEST(OutputCap, ScalesWithTheStatement) {
    const struct {
        const char* name;
        std::size_t (*limit_for)(std::size_t);
        std::size_t base;
        std::size_t per_byte;
        std::size_t outside;
    } limits[] = {
        {"cap", kestrane::output_cap_for, KESTRANE_OUTPUT_CAP_BASE, KESTRANE_OUTPUT_CAP_PER_BYTE,
         kestrane::max_text_size()},
        {"repeat budget", kestrane::repeat_budget_for, KESTRANE_REPEAT_BUDGET_BASE, KESTRANE_REPEAT_BUDGET_PER_BYTE,
         kestrane::rendering.repeat_budget},
    };
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.name);
        EXPECT_EQ(limit.limit_for(0), limit.base);
        EXPECT_EQ(limit.limit_for(1000), limit.base + 1000 * limit.per_byte);
        EXPECT_EQ(limit.limit_for(std::size_t{1} << 31), limit.base + (std::size_t{1} << 31) * limit.per_byte);
        EXPECT_EQ(limit.limit_for(SIZE_MAX / 4), SIZE_MAX / 2);
        EXPECT_EQ(limit.outside, limit.base);
    }
}

// Within a scope the cap is the scope's, to the byte, at either end of a
// text; it is the base again afterwards.
TEST(OutputCap, HoldsToTheByteOfTheScopesCap) {
    {
        kestrane::output_cap_scope scope(100);
        EXPECT_EQ(kestrane::max_text_size(), 100u);
        text whole;
        whole.append(std::string(99, 'x')).append("y");
        EXPECT_EQ(whole.view().size(), 100u);
        whole.append("z");
        EXPECT_TRUE(whole.overflowed());

        text front = text::copy(std::string(100, 'x').c_str());
        EXPECT_TRUE(front.present());
        front.prepend("z");
        EXPECT_TRUE(front.overflowed());
        EXPECT_TRUE(text::borrow(std::string(101, 'x').c_str()).overflowed());
    }
    EXPECT_EQ(kestrane::max_text_size(), std::size_t{KESTRANE_OUTPUT_CAP_BASE});
}

// Column references as the rendering reaches them, by name.
std::string columns_rendered;
build_result* recording_column(builder* self, node_column_reference* node, void* data) {
    columns_rendered += node->column_name->name;
    return kestrane_column_reference_default_builder(self, node, data);
}

// Forty cube roots around a, then the columns b and c, rendered through
// the mysql builder directly: the code, and whether the text is absent.
std::pair<int, bool> render_roots_then_columns() {
    std::string query = "SELECT ";
    for (int i = 0; i < 40; ++i) query += "||/ ";
    query += "a, b, c FROM t";
    EXPECT_EQ(kestrane_parse(query.c_str()), 0);
    builder* mysql = kestrane_mysql_builder_create();
    mysql->build_column_reference = recording_column;
    columns_rendered.clear();
    build_result* rendered = kestrane_call_build_main(mysql, kestrane_root, nullptr);
    kestrane_builder_free(mysql);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    if (rendered == nullptr) return {0, true};
    const std::pair<int, bool> got{rendered->build_result, rendered->query == nullptr};
    std::free(rendered->query);
    std::free(rendered);
    return got;
}

// Once a text passes the cap nothing more is rendered: the select items
// after the one that passed it are never reached, and the whole rendering
// fails with -3 and no text, whichever slot is asked first. (The repeat
// budget, which would stop the cube roots first, is lifted.)
TEST(OutputCap, RenderingStopsAtTheFirstTextPastIt) {
    const kestrane::repeat_budget_scope unlimited(SIZE_MAX / 2);
    EXPECT_EQ(render_roots_then_columns(), std::make_pair(-3, true));
    EXPECT_EQ(columns_rendered.find_first_of("bc"), std::string::npos) << columns_rendered;
    EXPECT_NE(columns_rendered.find('a'), std::string::npos);
    EXPECT_EQ(kestrane_mysql_error_code, 0);
}

}  // namespace

// ---- the repeat budget ---------------------------------------------------------------

namespace {

// Repeated bytes are counted to the byte of the budget; a count that would
// pass it is refused and not counted.
TEST(RepeatBudget, CountsToTheByteOfTheBudget) {
    const kestrane::repeat_budget_scope scope(100);
    kestrane::rendering.repeated = 0;
    EXPECT_TRUE(kestrane::repeat_within_budget(60));
    EXPECT_FALSE(kestrane::repeat_within_budget(41));
    EXPECT_EQ(kestrane::rendering.repeated, 60u);
    EXPECT_TRUE(kestrane::repeat_within_budget(40));
    EXPECT_FALSE(kestrane::repeat_within_budget(1));
    EXPECT_TRUE(kestrane::repeat_within_budget(0));
    kestrane::rendering.repeated = 0;
}

// The cube roots pass the budget long before the cap: the rendering stops
// there, before the columns after them, with -3 and the reason that the
// statement is too large; and the next rendering counts anew.
TEST(RepeatBudget, RenderingStopsBeforeTheRepeatPastIt) {
    EXPECT_EQ(render_roots_then_columns(), std::make_pair(-3, true));
    EXPECT_EQ(columns_rendered.find_first_of("bc"), std::string::npos) << columns_rendered;
    EXPECT_EQ(kestrane_mysql_error_code, KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_too_large);
    EXPECT_LE(kestrane::rendering.repeated, std::size_t{KESTRANE_REPEAT_BUDGET_BASE});

    ASSERT_EQ(kestrane_parse("SELECT ||/ a FROM t"), 0);
    builder* mysql = kestrane_mysql_builder_create();
    build_result* rendered = kestrane_call_build_main(mysql, kestrane_root, nullptr);
    kestrane_builder_free(mysql);
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(rendered->build_result, 0);
    EXPECT_EQ(kestrane::rendering.repeated, 1u);
    std::free(rendered->query);
    std::free(rendered);
}

}  // namespace
