// Rendering recurses as deep as the tree: long lists and long left-leaning
// operator chains must translate, and a tree too deep for the thread's stack
// must fail with code -2 instead of overflowing it.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <string>

#include "kestrane_builder.h"
#include "kestrane_render.h"
#include "tree_factory.h"

namespace {

using namespace tree;

struct Rendered {
    bool has_text = false;
    std::string text;
    int code = 0;
};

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

const Shape kShapes[] = {
    {"select_list", long_select_list, select_list_text},
    {"or_chain", long_or_chain, or_chain_text},
    {"when_list", long_when_list, when_list_text},
    {"argument_list", long_argument_list, argument_list_text},
};

Rendered render(node_main* query) {
    builder* postgresql = kestrane_default_builder_create();
    build_result* result = kestrane_call_build_main(postgresql, query, nullptr);
    kestrane_builder_free(postgresql);
    release(query);
    Rendered out;
    if (result == nullptr) return out;
    out.code = result->build_result;
    out.has_text = result->query != nullptr;
    if (out.has_text) out.text = result->query;
    std::free(result->query);
    std::free(result);
    return out;
}

// Queries of realistic size render on the ordinary stack of the thread.
// Sanitized builds spend several times the stack per level, so they render
// fewer levels in the same stack.
TEST(RenderDepth, LongListsAndChainsTranslate) {
    const int items = std::getenv("KESTRANE_SANITIZED") != nullptr ? 5000 : 20000;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Rendered out = render(shape.make(items));
        EXPECT_EQ(out.code, 0);
        EXPECT_TRUE(out.text == shape.expected(items)) << out.text.substr(0, 200);
    }
}

// Runs `work` on a new thread whose stack is `stack_size` bytes.
void on_stack_of(std::size_t stack_size, void (*work)()) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack_size), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        reinterpret_cast<void (*)()>(argument)();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, reinterpret_cast<void*>(work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Far deeper than a small stack can hold: every shape fails with -2, and the
// process lives on.
TEST(RenderDepth, TooDeepForTheStackFailsWithMissingPart) {
    on_stack_of(1024 * 1024, [] {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(shape.name);
            Rendered out = render(shape.make(100000));
            EXPECT_EQ(out.code, -2);
        }
    });
}

// The guard measures the stack it is told the render runs on.
TEST(RenderDepth, GuardMeasuresTheAnnouncedStack) {
    char* here = static_cast<char*>(__builtin_frame_address(0));
    const std::size_t room = kestrane::render_stack_reserve + 16 * 1024;
    kestrane::use_render_stack(here - room, room + 4096);
    Rendered narrow = render(long_or_chain(5000));
    kestrane::use_render_stack(nullptr, 0);
    Rendered own = render(long_or_chain(5000));
    EXPECT_EQ(narrow.code, -2);
    EXPECT_EQ(own.code, 0);
    EXPECT_TRUE(own.text == or_chain_text(5000));
}

}  // namespace
