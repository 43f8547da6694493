// Lists and expression spines (operator chains leaning either way,
// parentheses, prefix operators, casts, calls in any argument)
// render without one stack frame per element, so they translate at any
// length on any stack; every other nesting recurses, on private stacks
// once the thread's runs short, and a tree too deep even for those fails
// with code -2 instead of overflowing the stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kestrane.h"
#include "kestrane_builder.h"
#include "kestrane_mysql_builder.h"
#include "kestrane_parser.h"
#include "kestrane_render.h"
#include "kestrane_type_view_builder.h"
#include "tree_factory.h"
#include "thread_stack.h"

namespace {

using namespace tree;

// One long shape: its tree, and the text it must come back as.
struct Shape {
    const char* name;
    node_main* (*make)(int items);
    std::string (*expected)(int items);
};

std::string numbered(int i) { return std::to_string(i); }

node_main* long_select_list(int items) {
    node_select_list* list = nullptr;
    for (int i = 0; i < items; ++i)
        list = append(list, &node_select_list::select_list, &node_select_list::select_item, item(num(numbered(i).c_str())));
    return statement(select(list));
}
std::string select_list_text(int items) {
    std::string text = "SELECT 0";
    for (int i = 1; i < items; ++i) text += ", " + numbered(i);
    return text;
}

// a = 0 OR a = 1 OR ...: each OR holds the chain so far on its left.
node_main* long_or_chain(int items) {
    node_expression* chain = op("equal", col("a"), num("0"));
    for (int i = 1; i < items; ++i) chain = op("or", chain, op("equal", col("a"), num(numbered(i).c_str())));
    return statement(select(select_list({item(chain)})));
}
std::string or_chain_text(int items) {
    std::string text = "SELECT a = 0";
    for (int i = 1; i < items; ++i) text += " OR a = " + numbered(i);
    return text;
}

node_main* long_when_list(int items) {
    node_expression* made = case_of(col("a"), {when(num("0"), num("0"))});
    node_when_list*& whens = made->case_expression->when_list;
    for (int i = 1; i < items; ++i)
        whens = append(whens, &node_when_list::when_list, &node_when_list::when_item,
                       when(num(numbered(i).c_str()), num(numbered(i).c_str())));
    return statement(select(select_list({item(made)})));
}
std::string when_list_text(int items) {
    std::string text = "SELECT CASE a";
    for (int i = 0; i < items; ++i) text += " WHEN " + numbered(i) + " THEN " + numbered(i);
    return text + "  END";
}

node_main* long_argument_list(int items) {
    node_function_call* function = call_node("coalesce");
    for (int i = 0; i < items; ++i)
        function->expressions_list = append(function->expressions_list, &node_expressions_list::expressions_list,
                                            &node_expressions_list::expression, num(numbered(i).c_str()));
    return statement(select(select_list({item(call(function))})));
}
std::string argument_list_text(int items) {
    std::string text = "SELECT coalesce(0";
    for (int i = 1; i < items; ++i) text += ", " + numbered(i);
    return text + ")";
}

// ((a + 0) OR 1 AND 2 || 3) IS NULL ...: the forms that begin with their
// first operand, mixed in one left-leaning chain.
node_main* mixed_left_chain(int items) {
    static const char* const kinds[] = {"addition", "or", "and", "concatenate", "is_null"};
    node_expression* chain = col("a");
    for (int i = 0; i < items; ++i) {
        const char* kind = kinds[i % 5];
        chain = i % 5 == 4 ? op(kind, chain) : op(kind, chain, num(numbered(i).c_str()));
    }
    return statement(select(select_list({item(chain)})));
}
// AND after OR, and || after AND, bind tighter than the chain before them,
// which goes in parentheses; every opening one stands at the start.
std::string mixed_left_chain_text(int items) {
    static const char* const pieces[] = {" + ", " OR ", " AND ", " || ", " IS NULL"};
    auto wraps = [](int i) { return i % 5 == 2 || i % 5 == 3; };
    int opening = 0;
    for (int i = 0; i < items; ++i) opening += wraps(i) ? 1 : 0;
    std::string text = "SELECT " + std::string(static_cast<std::size_t>(opening), '(') + "a";
    for (int i = 0; i < items; ++i) {
        if (wraps(i)) text += ")";
        text += i % 5 == 4 ? std::string(pieces[4]) : pieces[i % 5] + numbered(i);
    }
    return text;
}

const Shape kLongShapes[] = {
    {"select_list", long_select_list, select_list_text},
    {"or_chain", long_or_chain, or_chain_text},
    {"mixed_left_chain", mixed_left_chain, mixed_left_chain_text},
    {"when_list", long_when_list, when_list_text},
    {"argument_list", long_argument_list, argument_list_text},
};

// Nestings, one level inside the other.
node_expression* nested(int depth, node_expression* (*wrap)(node_expression*, int)) {
    node_expression* made = col("a");
    for (int i = 0; i < depth; ++i) made = wrap(made, i);
    return made;
}
node_main* in_select(node_expression* expression) { return statement(select(select_list({item(expression)}))); }
std::string repeated(const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// f(f(a, 1), 1) ...
const Shape kFirstArgumentCalls = {
    "first_argument_calls",
    [](int depth) { return in_select(nested(depth, [](node_expression* e, int) { return call("f", {e, num("1")}); })); },
    [](int depth) { return "SELECT " + repeated("f(", depth) + "a" + repeated(", 1)", depth); }};

// Spines: each level holds the next in the one sub-expression the loop
// follows.
const Shape kSpineShapes[] = {
    {"parentheses", [](int depth) { return in_select(nested(depth, [](node_expression* e, int) { return paren(e); })); },
     [](int depth) { return "SELECT " + repeated("(", depth) + "a" + repeated(")", depth); }},
    {"right_leaning_chain",
     [](int depth) { return in_select(nested(depth, [](node_expression* e, int) { return op("equal", col("b"), e); })); },
     // PostgreSQL reads no comparison after another: each inner one is put
     // in parentheses.
     [](int depth) { return "SELECT b = " + repeated("(b = ", depth - 1) + "a" + repeated(")", depth - 1); }},
    {"prefix_chain", [](int depth) { return in_select(nested(depth, [](node_expression* e, int) { return op("not", e); })); },
     [](int depth) { return "SELECT " + repeated("NOT ", depth) + "a"; }},
    {"nested_calls", [](int depth) { return in_select(nested(depth, [](node_expression* e, int) { return call("f", {e}); })); },
     [](int depth) { return "SELECT " + repeated("f(", depth) + "a" + repeated(")", depth); }},
    kFirstArgumentCalls,
    {"middle_argument_calls",
     [](int depth) {
         return in_select(nested(depth, [](node_expression* e, int) { return call("f", {col("b"), e, num("1")}); }));
     },
     [](int depth) { return "SELECT " + repeated("f(b, ", depth) + "a" + repeated(", 1)", depth); }},
    {"cast_chain", [](int depth) { return in_select(nested(depth, [](node_expression* e, int) { return cast(e, "int"); })); },
     [](int depth) { return "SELECT " + repeated("CAST(", depth) + "a" + repeated(" AS INT4)", depth); }},
    {"mixed_spine",
     [](int depth) {
         return in_select(nested(depth, [](node_expression* e, int i) {
             switch (i % 4) {
                 case 0: return paren(e);
                 case 1: return op("uminus", e);
                 case 2: return call("f", {col("b"), e});
                 default: return op("addition", e, num("1"));
             }
         }));
     },
     [](int depth) {
         // The outermost level's piece in front comes first, the innermost
         // level's piece behind comes first.
         static const char* const in_front[] = {"(", "- ", "f(b, ", ""};
         static const char* const behind[] = {")", "", ")", " + 1"};
         std::string text = "SELECT ";
         for (int i = depth - 1; i >= 0; --i) text += in_front[i % 4];
         text += "a";
         for (int i = 0; i < depth; ++i) text += behind[i % 4];
         return text;
     }},
};

// Nestings that recurse through the builder: CASE inside CASE, and a call
// whose every argument nests, each level holding the next in its first.
const Shape kRecursiveShapes[] = {
    {"nested_case",
     [](int depth) {
         return in_select(nested(depth, [](node_expression* e, int) { return case_of(nullptr, {when(e, num("1"))}); }));
     },
     [](int depth) { return "SELECT " + repeated("CASE WHEN ", depth) + "a" + repeated(" THEN 1  END", depth); }},
    {"calls_nesting_in_every_argument",
     [](int depth) {
         return in_select(nested(depth, [](node_expression* e, int) { return call("f", {e, paren(col("b"))}); }));
     },
     [](int depth) { return "SELECT " + repeated("f(", depth) + "a" + repeated(", (b))", depth); }},
};

Output render(node_main* query) {
    builder* postgresql = kestrane_default_builder_create();
    build_result* result = kestrane_call_build_main(postgresql, query, nullptr);
    kestrane_builder_free(postgresql);
    release(query);
    return take(result);
}

using kestrane_test::on_stack_of;

constexpr std::size_t kSmallStack = 1024 * 1024;

template <std::size_t N>
void expect_translated(const Shape (&shapes)[N], int size) {
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Output out = render(shape.make(size));
        EXPECT_EQ(out.code, 0);
        EXPECT_TRUE(out.text == shape.expected(size)) << out.text.substr(0, 200);
    }
}

// A hundred thousand elements need no more stack than ten: they render on
// the thread's small stack alone, without a private one.
TEST(RenderDepth, ListsAndSpinesTranslateAtAnyLengthOnASmallStack) {
    on_stack_of(kSmallStack, [] {
        const kestrane::private_stack_limit none(0);
        expect_translated(kLongShapes, 100000);
        expect_translated(kSpineShapes, 100000);
    });
}

TEST(RenderDepth, RecursiveNestingsTranslateAtRealisticDepth) { expect_translated(kRecursiveShapes, 1000); }

// An everyday statement renders on a thread whose stack is small, smaller
// even than the guard's reserve: through the builder interface (which
// cannot start over on another stack as the translate call could) and the
// translate call alike, every builder gives the text and code it gives on
// the main thread.
struct SmallStackCase {
    int builder_id;
    Output expected, through_builder, through_translate;
};
SmallStackCase small_stack_cases[4];

Output translated(const char* query, int builder_id) {
    char* output = nullptr;
    Output out;
    out.code = kestrane_translate_query(const_cast<char*>(query), &output, builder_id);
    out.has_result = true;
    out.has_text = output != nullptr;
    if (output != nullptr) out.text = output;
    std::free(output);
    return out;
}

constexpr const char* kEverydayStatement = "SELECT a, b + 1 FROM t WHERE c = 2";

TEST(RenderDepth, EverydayStatementRendersOnASmallThreadStack) {
    kestrane_init();
    for (int id = 0; id < 4; ++id) small_stack_cases[id] = {id, translated(kEverydayStatement, id), {}, {}};
    for (std::size_t stack_size : {std::size_t{64} << 10, std::size_t{192} << 10, std::size_t{256} << 10}) {
        SCOPED_TRACE(stack_size);
        on_stack_of(stack_size, [] {
            for (SmallStackCase& c : small_stack_cases) {
                ASSERT_EQ(kestrane_parse(kEverydayStatement), 0);
                builder* made = kestrane_get_builder_info(c.builder_id)->constructor();
                c.through_builder = take(kestrane_call_build_main(made, kestrane_root, nullptr));
                kestrane_builder_free(made);
                kestrane_node_main_free(kestrane_root);
                kestrane_root = nullptr;
                c.through_translate = translated(kEverydayStatement, c.builder_id);
            }
        });
        for (const SmallStackCase& c : small_stack_cases) {
            SCOPED_TRACE(kestrane_get_builder_info(c.builder_id)->builder_name);
            EXPECT_EQ(c.expected.code, 0);
            for (const Output& out : {c.through_builder, c.through_translate}) {
                EXPECT_EQ(out.code, 0);
                EXPECT_TRUE(out.has_text);
                EXPECT_EQ(out.text, c.expected.text);
            }
        }
    }
}

// Deeper than the thread's stack can hold: the rendering goes on on
// private stacks, through the builder interface as through a translation.
TEST(RenderDepth, RecursiveNestingsGoOnOnPrivateStacks) {
    on_stack_of(kSmallStack, [] { expect_translated(kRecursiveShapes, 5000); });
}

// Deeper than even the private stacks may go: the rendering fails as a
// whole, with -2 and no text (no text with a hole in it), and the process
// lives on.
TEST(RenderDepth, TooDeepForTheStackFailsWithMissingPart) {
    on_stack_of(kSmallStack, [] {
        const kestrane::private_stack_limit limit(std::size_t{8} << 20);
        for (const Shape& shape : kRecursiveShapes) {
            SCOPED_TRACE(shape.name);
            const Output out = render(shape.make(100000));
            EXPECT_EQ(out.code, -2);
            EXPECT_FALSE(out.has_text) << out.text.substr(0, 100);
        }
    });
}

// A builder whose expression slot is replaced by a function the library
// does not know renders operator chains through that slot, one level
// inside the other, under the guard: on private stacks once the thread's
// runs short, and failing as a whole past their bound.
build_result* wrapped_expression(builder* self, node_expression* node, void* data) {
    return kestrane_call_parent_build_expression(self, node, data);
}

builder* with_wrapped_expression() {
    builder* derived = kestrane_default_builder_create();
    derived->parent = kestrane_default_builder_create();
    derived->build_expression = wrapped_expression;
    return derived;
}

Output render_with(builder* (*create)(), node_main* query) {
    builder* derived = create();
    Output out = take(kestrane_call_build_main(derived, query, nullptr));
    kestrane_builder_free(derived);
    release(query);
    return out;
}

TEST(RenderDepth, UnknownSlotsRecurseUnderTheGuard) {
    on_stack_of(kSmallStack, [] {
        for (int items : {100, 5000}) {
            SCOPED_TRACE(items);
            Output out = render_with(with_wrapped_expression, long_or_chain(items));
            EXPECT_EQ(out.code, 0);
            EXPECT_TRUE(out.text == or_chain_text(items));
        }
        const kestrane::private_stack_limit limit(std::size_t{8} << 20);
        Output out = render_with(with_wrapped_expression, long_or_chain(100000));
        EXPECT_EQ(out.code, -2);
        EXPECT_FALSE(out.has_text);
    });
}

// a + 0 + 1 + ...
node_main* long_addition_chain(int items) {
    node_expression* chain = col("a");
    for (int i = 0; i < items; ++i) chain = op("addition", chain, num(numbered(i).c_str()));
    return in_select(chain);
}
std::string addition_chain_text(int items) {
    std::string text = "SELECT a";
    for (int i = 0; i < items; ++i) text += " + " + numbered(i);
    return text;
}

// a || 0 || 1 || ...: MySQL writes CONCAT(CONCAT(a, 0), 1), each level
// around the one below.
node_main* long_concatenation(int items) {
    node_expression* chain = col("a");
    for (int i = 0; i < items; ++i) chain = op("concatenate", chain, num(numbered(i).c_str()));
    return in_select(chain);
}
std::string concat_text(int items) {
    std::string text = "SELECT " + repeated("CONCAT(", items) + "a";
    for (int i = 0; i < items; ++i) text += ", " + numbered(i) + ")";
    return text;
}

// The type view writes each expression's type around it, the chain's too.
std::string annotated_or_chain_text(int items) {
    auto equality = [](int i) { return "BOOL (  ( a )  = INT8 ( " + numbered(i) + " )  ) "; };
    std::string text = "SELECT " + repeated("BOOL ( ", items - 1) + equality(0);
    for (int i = 1; i < items; ++i) text += " OR " + equality(i) + " ) ";
    return text;
}

// f(f(a, 1), 1) ...: a call of unknown type, so an empty type name, around
// each level; the constant's type around each 1.
std::string annotated_first_argument_calls_text(int items) {
    return "SELECT " + repeated(" ( f(", items) + " ( a ) " + repeated(", INT8 ( 1 ) ) ) ", items);
}

// The builders derived from the standard one walk their own slots' spines
// in loops as well, on the thread's stack alone.
TEST(RenderDepth, DerivedBuildersTranslateLongChainsOnASmallStack) {
    on_stack_of(kSmallStack, [] {
        const kestrane::private_stack_limit none(0);
        const struct {
            const char* what;
            builder* (*create)();
            Shape shape;
        } cases[] = {
            {"mysql arithmetic", kestrane_mysql_builder_create, {"addition", long_addition_chain, addition_chain_text}},
            {"mysql concatenation", kestrane_mysql_builder_create, {"concatenation", long_concatenation, concat_text}},
            {"type view", kestrane_type_view_builder_create, {"or_chain", long_or_chain, annotated_or_chain_text}},
            {"type view",
             kestrane_type_view_builder_create,
             {"first_argument_calls", kFirstArgumentCalls.make, annotated_first_argument_calls_text}},
            {"mysql", kestrane_mysql_builder_create, kFirstArgumentCalls},
        };
        for (const auto& c : cases) {
            for (int items : {3, 100000}) {
                SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(items));
                Output out = render_with(c.create, c.shape.make(items));
                EXPECT_EQ(out.code, 0);
                EXPECT_TRUE(out.text == c.shape.expected(items)) << out.text.substr(0, 200);
            }
        }
    });
}

// The guard measures the stack it is told the render runs on: on a narrow
// one the rendering needs private stacks, and fails without them.
TEST(RenderDepth, GuardMeasuresTheAnnouncedStack) {
    const Shape& nested_case = kRecursiveShapes[0];
    char* here = static_cast<char*>(__builtin_frame_address(0));
    const std::size_t room = kestrane::render_stack_reserve + 16 * 1024;
    kestrane::use_render_stack(here - room, room + 4096);
    Output narrow = [&] {
        const kestrane::private_stack_limit none(0);
        return render(nested_case.make(500));
    }();
    Output moved = render(nested_case.make(500));
    kestrane::use_render_stack(nullptr, 0);
    Output own = render(nested_case.make(500));
    EXPECT_EQ(narrow.code, -2);
    EXPECT_FALSE(narrow.has_text);
    for (const Output& out : {moved, own}) {
        EXPECT_EQ(out.code, 0);
        EXPECT_TRUE(out.text == nested_case.expected(500));
    }
}

}  // namespace
