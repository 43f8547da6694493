// Parsing speed: one short statement, and statements of 1 KB to 1 MB whose
// time must grow linearly with their size (the reported complexity).
#include <benchmark/benchmark.h>

#include <string>

#include "kestrane_parser.h"

namespace {

void parse_once(const std::string& query) {
    kestrane_parse(query.c_str());
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
}

// Times the parse of `query` (with freeing its tree) after checking once that
// it parses at all.
void run(benchmark::State& state, const std::string& query) {
    if (kestrane_parse(query.c_str()) != 0) state.SkipWithError("the query did not parse");
    kestrane_node_main_free(kestrane_root);
    kestrane_root = nullptr;
    for (auto _ : state) parse_once(query);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(query.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetComplexityN(static_cast<int64_t>(query.size()));
}

// A statement of the everyday kind, as a library user sends millions of.
void BM_ParseTypicalStatement(benchmark::State& state) {
    const std::string query =
        "SELECT DISTINCT o.id, c.name AS customer, sum(l.price * l.quantity) AS total "
        "FROM orders o JOIN customers c ON c.id = o.customer_id LEFT JOIN lines l USING (order_id) "
        "WHERE o.created >= date '2024-01-01' AND c.name LIKE 'A%' ESCAPE '!' "
        "GROUP BY o.id, c.name HAVING count(*) > 2 ORDER BY total DESC LIMIT 10 OFFSET 20";
    run(state, query);
}
BENCHMARK(BM_ParseTypicalStatement);

// Wide: a select list and a table list that grow with the size.
void BM_ParseWideSelect(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::string columns, tables;
    for (int i = 0; columns.size() + tables.size() < size; ++i) {
        const std::string n = std::to_string(i);
        columns += (i > 0 ? ", " : "") + std::string("CAST(a") + n + " AS int) + f(b" + n + ", 'x" + n + "') AS c" + n;
        tables += (i > 0 ? ", t" : "t") + n;
    }
    run(state, "SELECT " + columns + " FROM " + tables);
}
BENCHMARK(BM_ParseWideSelect)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

// Long: one condition chained with AND and OR, a tree as deep as it is long.
void BM_ParseLongCondition(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    std::string condition = "a = 0";
    for (int i = 1; condition.size() < size; ++i)
        condition += (i % 2 ? " OR (x" : " AND (y") + std::to_string(i) + " BETWEEN 1 AND " + std::to_string(i) + ")";
    run(state, "SELECT a FROM t WHERE " + condition);
}
BENCHMARK(BM_ParseLongCondition)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

// Few tokens, long texts: a literal and a comment that outgrow the
// tokenizer's buffer.
void BM_ParseLongTokens(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) / 2;
    run(state, "SELECT '" + std::string(size, 'x') + "' /*" + std::string(size, '-') + "*/");
}
BENCHMARK(BM_ParseLongTokens)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

}  // namespace
