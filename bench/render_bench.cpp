// Rendering must be linear in the size of the output: the time per byte of
// long select lists, WHEN lists, argument lists and left-leaning OR chains
// stays flat from 1 KB to 1 MB of output. Each benchmark reports bytes per
// second and fits the time against the output size (expected O(N)).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../tests/tree_factory.h"
#include "kestrane_builder.h"

namespace {

using namespace tree;

// Items are sized like those of real queries, a few dozen bytes each.
node_expression* condition(int i) {
    return op("equal", col("customer_name", "t"), str(("'customer " + std::to_string(i) + "'").c_str()));
}

node_main* select_list_of(int items) {
    node_select_list* list = nullptr;
    for (int i = 0; i < items; ++i)
        list = append(list, &node_select_list::select_list, &node_select_list::select_item,
                      item(col(("column_" + std::to_string(i)).c_str(), "t")));
    return statement(select(list, {table("t")}));
}

node_main* or_chain_of(int items) {
    node_expression* chain = condition(0);
    for (int i = 1; i < items; ++i) chain = op("or", chain, condition(i));
    node_main* query = statement(select(select_list({star()}), {table("t")}));
    query->select->where_clausule = make<node_where_clausule>();
    query->select->where_clausule->expression = chain;
    return query;
}

node_main* when_list_of(int items) {
    node_expression* made = case_of(nullptr, {when(condition(0), num("0"))}, str("'none'"));
    for (int i = 1; i < items; ++i)
        made->case_expression->when_list =
            append(made->case_expression->when_list, &node_when_list::when_list, &node_when_list::when_item,
                   when(condition(i), num(std::to_string(i).c_str())));
    return statement(select(select_list({item(made)}), {table("t")}));
}

node_main* argument_list_of(int items) {
    node_function_call* function = call_node("coalesce");
    for (int i = 0; i < items; ++i)
        function->expressions_list = append(function->expressions_list, &node_expressions_list::expressions_list,
                                            &node_expressions_list::expression,
                                            col(("column_" + std::to_string(i)).c_str(), "t"));
    return statement(select(select_list({item(call(function))}), {table("t")}));
}

// Renders a tree of about state.range(0) bytes of output, made by `shape`.
void render(benchmark::State& state, node_main* (*shape)(int)) {
    const auto target = static_cast<std::size_t>(state.range(0));
    // Grow the item count until the output reaches the target size.
    builder* postgresql = kestrane_default_builder_create();
    auto output_size = [&](node_main* query) {
        build_result* result = kestrane_call_build_main(postgresql, query, nullptr);
        const std::size_t size = result->query != nullptr && result->build_result == 0 ? std::strlen(result->query) : 0;
        std::free(result->query);
        std::free(result);
        return size;
    };
    node_main* probe = shape(64);
    const std::size_t per_item = output_size(probe) / 64;
    release(probe);
    node_main* query = shape(static_cast<int>(target / per_item) + 1);
    const std::size_t size = output_size(query);
    if (size == 0) state.SkipWithError("rendering failed");

    for (auto _ : state) {
        build_result* result = kestrane_call_build_main(postgresql, query, nullptr);
        benchmark::DoNotOptimize(result->query);
        std::free(result->query);
        std::free(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.SetComplexityN(static_cast<int64_t>(size));
    release(query);
    kestrane_builder_free(postgresql);
}

void SelectList(benchmark::State& state) { render(state, select_list_of); }
void OrChain(benchmark::State& state) { render(state, or_chain_of); }
void WhenList(benchmark::State& state) { render(state, when_list_of); }
void ArgumentList(benchmark::State& state) { render(state, argument_list_of); }

}  // namespace

BENCHMARK(SelectList)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(OrChain)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(WhenList)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(ArgumentList)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);
