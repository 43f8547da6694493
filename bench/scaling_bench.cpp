// Scaling: whole translations (parse and render) of statements from 1 KB
// to 1 MB, of twelve shapes that grow without bound, through each of the four
// builders. The time per byte of statement must stay flat across the
// range: a shape whose time grows faster than its length has a join, a
// rescan or an allocation that repeats per level.
//
// Reported per benchmark: bytes_per_second (of statement), ns_per_byte (its
// inverse), out_bytes (the length of the translation) and ns_per_out_byte.
// The tree view's output grows with the depth of the tree times its lines,
// so its time follows the output, not the statement; where the view would
// pass the output cap the translation fails with -3, which the label says.
//
// Nesting: each MySQL rewrite that writes its operand twice, or once did,
// nested in itself 1 to 40 levels deep (tests/nestings.h). A rewrite that
// names its operand once must grow its text and its time with the depth and
// no faster; one that repeats it is refused as too large once its text
// would pass the repeat budget, which the label says, and must be so within
// a millisecond or so, whatever the depth (ns_per_level).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "../tests/nestings.h"
#include "kestrane.h"
#include "kestrane_mysql_builder.h"

namespace {

constexpr int kTooLarge = KESTRANE_MYSQL_FIRST_LATER_REASON_CODE - kestrane_mysql_later_too_large;

// Each shape makes a statement of at least `size` bytes.
using shape_function = std::string (*)(std::size_t size);

std::string column(std::size_t i) { return "column_" + std::to_string(i); }

// SELECT column_0, column_1, ... FROM t
std::string select_list(std::size_t size) {
    std::string query = "SELECT " + column(0);
    for (std::size_t i = 1; query.size() < size; ++i) query += ", " + column(i);
    return query + " FROM t";
}

// SELECT * FROM t WHERE name = 'customer 0' OR name = 'customer 1' OR ...
std::string or_chain(std::size_t size) {
    std::string query = "SELECT * FROM t WHERE name = 'customer 0'";
    for (std::size_t i = 1; query.size() < size; ++i) query += " OR name = 'customer " + std::to_string(i) + "'";
    return query;
}

// Items of `open` ... a ... `close` nested as deep as the statement's size
// allows, up to 3000 levels (the grammar's stack holds fewer than 10000
// entries), then another such item.
std::string nested_items(std::size_t size, std::string_view open, std::string_view close) {
    constexpr std::size_t kDeepest = 3000;
    const std::size_t level = open.size() + close.size();
    std::string query = "SELECT ";
    for (std::size_t item = 0; query.size() < size; ++item) {
        const std::size_t depth = std::min(kDeepest, (size - query.size()) / level + 1);
        if (item > 0) query += ", ";
        for (std::size_t i = 0; i < depth; ++i) query += open;
        query += "a";
        for (std::size_t i = 0; i < depth; ++i) query += close;
    }
    return query;
}

// Calls in parentheses in calls, f((f((...a...)))).
std::string nesting(std::size_t size) { return nested_items(size, "f((", "))"); }

// Calls nesting in their first argument, coalesce(coalesce(...a..., 1), 1).
std::string first_argument_nesting(std::size_t size) { return nested_items(size, "coalesce(", ", 1)"); }

// SELECT 'xxx...'
std::string literal(std::size_t size) { return "SELECT '" + std::string(size, 'x') + "'"; }

// SELECT CASE WHEN name = 'customer 0' THEN 0 WHEN ... ELSE -1 END FROM t
std::string when_list(std::size_t size) {
    std::string query = "SELECT CASE";
    for (std::size_t i = 0; query.size() < size; ++i)
        query += " WHEN name = 'customer " + std::to_string(i) + "' THEN " + std::to_string(i);
    return query + " ELSE -1 END FROM t";
}

// SELECT coalesce(column_0, column_1, ...) FROM t
std::string argument_list(std::size_t size) {
    std::string query = "SELECT coalesce(" + column(0);
    for (std::size_t i = 1; query.size() < size; ++i) query += ", " + column(i);
    return query + ") FROM t";
}

// SELECT column_0 ~~ 'pattern 1' || column_1 ~~ 'pattern 2' || ... FROM t, one
// left-leaning chain of operators of one level, which the PostgreSQL output
// writes with parentheses at every link: the LIKE written for `~~` ranks
// below `||`.
std::string operator_mix(std::size_t size) {
    std::string query = "SELECT " + column(0);
    for (std::size_t i = 1; query.size() < size; ++i)
        query += " ~~ 'pattern " + std::to_string(i) + "' || " + column(i);
    return query + " FROM t";
}

// SELECT column_0, ..., column_n FROM t ORDER BY 1, ..., n + 1: half the
// statement output columns, half sort keys naming them by position, each of
// which the MySQL output writes as its column's expression.
std::string order_by_positions(std::size_t size) {
    std::string query = "SELECT " + column(0);
    std::size_t columns = 1;
    for (; query.size() < size / 2; ++columns) query += ", " + column(columns);
    query += " FROM t ORDER BY 1";
    for (std::size_t key = 1; query.size() < size; ++key) query += ", " + std::to_string(key % columns + 1);
    return query;
}

// SELECT * FROM t WHERE name LIKE 'customer 0!%' ESCAPE '!' OR ..., each
// ESCAPE part placed as its LIKE is built.
std::string escape_conditions(std::size_t size) {
    std::string query = "SELECT * FROM t WHERE name LIKE 'customer 0!%' ESCAPE '!'";
    for (std::size_t i = 1; query.size() < size; ++i)
        query += " OR name LIKE 'customer " + std::to_string(i) + "!%' ESCAPE '!'";
    return query;
}

// SELECT a NOT LIKE b_0_0 NOT LIKE ... NOT LIKE b_0_15 ESCAPE 'x' ... ESCAPE 'x' AND ...:
// the hardest work of the placing of ESCAPE parts that the grammar takes,
// items of the longest run of ESCAPE parts it reads (16) after as many
// pattern operators, each part searching the chain before it.
std::string escape_runs(std::size_t size) {
    constexpr std::size_t kLongestRun = 16;
    std::string query = "SELECT ";
    for (std::size_t item = 0; query.size() < size; ++item) {
        if (item > 0) query += " AND ";
        query += "a";
        for (std::size_t i = 0; i < kLongestRun; ++i)
            query += " NOT LIKE b_" + std::to_string(item) + "_" + std::to_string(i);
        for (std::size_t i = 0; i < kLongestRun; ++i) query += " ESCAPE 'x'";
    }
    return query;
}

// SELECT greatest(column_0, column_1, ..., 0) FROM t: arguments that may be
// NULL, each of which the MySQL output replaces by the constant where it
// is (COALESCE(column_i, 0)).
std::string greatest_arguments(std::size_t size) {
    std::string query = "SELECT greatest(" + column(0);
    for (std::size_t i = 1; query.size() < size; ++i) query += ", " + column(i);
    return query + ", 0) FROM t";
}

// Translates `query` over and over. A translation the builder refuses is
// measured too where that is the expected end of the shape (the tree view
// past its cap, a MySQL rewrite that repeats its operand refused as too
// large), which the label says; any other failure skips the benchmark.
void translate_query(benchmark::State& state, const std::string& query, int builder) {
    kestrane_init();
    char* output = nullptr;
    const int code = kestrane_translate_query(const_cast<char*>(query.data()), &output, builder);
    const std::size_t out_bytes = output != nullptr ? std::strlen(output) : 0;
    std::free(output);
    if (code == -3 && builder == kestrane_get_builder_id(const_cast<char*>("tree"))) {
        state.SetLabel("past the view's cap: -3");
    } else if (code == -3 && kestrane_get_detailed_error_code() == kTooLarge) {
        state.SetLabel("too large: -3");
    } else if (code != 0) {
        state.SkipWithError(("translation failed with " + std::to_string(code)).c_str());
        return;
    }

    for (auto _ : state) {
        output = nullptr;
        benchmark::DoNotOptimize(kestrane_translate_query(const_cast<char*>(query.data()), &output, builder));
        std::free(output);
    }
    const auto bytes = static_cast<double>(query.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(query.size()));
    state.counters["ns_per_byte"] =
        benchmark::Counter(bytes * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["out_bytes"] = static_cast<double>(out_bytes);
    if (out_bytes != 0)
        state.counters["ns_per_out_byte"] = benchmark::Counter(
            static_cast<double>(out_bytes) * 1e-9,
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void translate(benchmark::State& state, shape_function shape, int builder) {
    translate_query(state, shape(static_cast<std::size_t>(state.range(0))), builder);
}

// A rewrite nested in itself as deep as the benchmark's argument, through
// the mysql builder, and the time per level.
void translate_nesting(benchmark::State& state, const nestings::form& form) {
    const auto depth = static_cast<int>(state.range(0));
    translate_query(state, form.at(depth), kestrane_get_builder_id(const_cast<char*>("mysql")));
    state.counters["ns_per_level"] = benchmark::Counter(
        depth * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct named_shape {
    const char* name;
    shape_function make;
};
constexpr named_shape kShapes[] = {
    {"select_list", select_list}, {"or_chain", or_chain},   {"nesting", nesting},
    {"literal", literal},         {"when_list", when_list}, {"argument_list", argument_list},
    {"first_argument_nesting", first_argument_nesting}, {"operator_mix", operator_mix},
    {"order_by_positions", order_by_positions}, {"escape_conditions", escape_conditions},
    {"escape_runs", escape_runs}, {"greatest_arguments", greatest_arguments},
};
const char* const kBuilders[] = {"postgresql", "mysql", "tree", "type_view"};

// Scaling/<shape>/<builder>/<statement bytes>, Nesting/<rewrite>/mysql/<depth>
int register_all() {
    for (const named_shape& shape : kShapes)
        for (int builder = 0; builder < 4; ++builder)
            benchmark::RegisterBenchmark((std::string("Scaling/") + shape.name + "/" + kBuilders[builder]).c_str(),
                                         [shape, builder](benchmark::State& state) { translate(state, shape.make, builder); })
                ->RangeMultiplier(4)
                ->Range(1 << 10, 1 << 20)
                ->Unit(benchmark::kMicrosecond);
    for (const nestings::form& form : nestings::kForms)
        benchmark::RegisterBenchmark((std::string("Nesting/") + form.name + "/mysql").c_str(),
                                     [&form](benchmark::State& state) { translate_nesting(state, form); })
            ->ArgsProduct({{1, 2, 5, 10, 15, 20, 25, 30, 35, 40}})
            ->Unit(benchmark::kMicrosecond);
    return 0;
}
const int kRegistered = register_all();

}  // namespace
