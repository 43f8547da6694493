// Throughput: the whole generated corpus (some 20,000 statements of an
// order-processing application, see generate_corpus.py) translated through
// each builder in one process, through the library's public call, as a
// caller that translates statement after statement does. Reports statements
// per second, input bytes per second, heap allocations per statement and
// the process's peak resident set.
//
// Beside it, the floors: the same bytes through the SQL tokenizer alone and
// through the parse alone, and the fixed cost of one short statement.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kestrane.h"
#include "kestrane_bison_parser.h"
#include "kestrane_parser.h"

// ---- counting heap allocations ----------------------------------------------
//
// The benchmark program replaces malloc and its kin with forwarders to the C
// library's own allocator that count the calls of the running thread, so a
// benchmark can report how many allocations one statement costs. Sanitizer
// builds bring an allocator of their own and are left alone.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_BENCH_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KESTRANE_BENCH_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef KESTRANE_BENCH_COUNTS_ALLOCATIONS
#define KESTRANE_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {
thread_local std::uint64_t allocations = 0;
}

#if KESTRANE_BENCH_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size) {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    ++allocations;
    return __libc_calloc(count, size);
}
// A realloc that moves or grows a block is an allocation as far as its cost
// goes; one that frees (size 0) is not, but the library never does that.
void* realloc(void* pointer, std::size_t size) {
    ++allocations;
    return __libc_realloc(pointer, size);
}
void free(void* pointer) { __libc_free(pointer); }
}
#endif

namespace {

// ---- the corpus -------------------------------------------------------------

struct corpus {
    std::vector<std::string> statements;
    std::size_t bytes = 0;
    std::string error;
};

// Reads the corpus as the program's stream mode does: lines are gathered,
// line breaks included, until an empty line completes the statement.
corpus read_corpus() {
    corpus read;
    const char* path = std::getenv("KESTRANE_BENCH_CORPUS");
    if (path == nullptr) path = KESTRANE_CORPUS;
    std::ifstream in(path);
    if (!in) {
        read.error = std::string("cannot read the corpus ") + path + " (bench/generate_corpus.py writes it)";
        return read;
    }
    std::string line, statement;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!statement.empty()) read.statements.push_back(std::move(statement));
            statement.clear();
            continue;
        }
        statement += line;
        statement += '\n';
    }
    if (!statement.empty()) read.statements.push_back(std::move(statement));
    for (const std::string& s : read.statements) read.bytes += s.size();
    if (read.statements.empty()) read.error = std::string("the corpus ") + path + " is empty";
    return read;
}

const corpus& the_corpus() {
    static const corpus loaded = read_corpus();
    return loaded;
}

double peak_rss_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Statements per second, input bytes per second, allocations per statement,
// and the process's peak resident set so far.
void report(benchmark::State& state, std::size_t statements_per_iteration, std::size_t bytes_per_iteration,
            std::uint64_t allocations_made) {
    const auto statements = static_cast<double>(state.iterations()) * static_cast<double>(statements_per_iteration);
    state.SetItemsProcessed(static_cast<int64_t>(statements));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes_per_iteration));
    state.counters["statements/s"] = benchmark::Counter(statements, benchmark::Counter::kIsRate);
    if (KESTRANE_BENCH_COUNTS_ALLOCATIONS)
        state.counters["allocs/statement"] = static_cast<double>(allocations_made) / statements;
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// ---- full translation -------------------------------------------------------

void BM_Translate(benchmark::State& state, const char* builder_name) {
    const corpus& input = the_corpus();
    if (!input.error.empty()) return state.SkipWithError(input.error.c_str());
    kestrane_init();
    const int id = kestrane_get_builder_id(const_cast<char*>(builder_name));

    int refused = 0;
    std::uint64_t output_bytes = 0;
    for (const std::string& statement : input.statements) {
        char* output = nullptr;
        if (kestrane_translate_query(const_cast<char*>(statement.c_str()), &output, id) == 0) {
            output_bytes += std::string_view(output).size();
            std::free(output);
        } else {
            ++refused;
        }
    }
    // Every statement of the corpus is valid; only the mysql builder may
    // refuse the few constructs MySQL cannot express.
    if (refused != 0 && id != kestrane_get_builder_id(const_cast<char*>("mysql")))
        return state.SkipWithError("a corpus statement failed to translate");

    const std::uint64_t before = allocations;
    for (auto _ : state) {
        for (const std::string& statement : input.statements) {
            char* output = nullptr;
            if (kestrane_translate_query(const_cast<char*>(statement.c_str()), &output, id) == 0) std::free(output);
        }
    }
    report(state, input.statements.size(), input.bytes, allocations - before);
    state.counters["refused"] = refused;
    state.counters["output_MB"] = static_cast<double>(output_bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_Translate, postgresql, "postgresql")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Translate, mysql, "mysql")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Translate, tree, "tree")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Translate, type_view, "type_view")->Unit(benchmark::kMillisecond);

// ---- floors: the parse alone, the tokenizer alone ----------------------------

void BM_Parse(benchmark::State& state) {
    const corpus& input = the_corpus();
    if (!input.error.empty()) return state.SkipWithError(input.error.c_str());
    const std::uint64_t before = allocations;
    for (auto _ : state) {
        for (const std::string& statement : input.statements) {
            if (kestrane_parse(statement.c_str()) != 0) state.SkipWithError("a corpus statement did not parse");
            kestrane_node_main_free(kestrane_root);
            kestrane_root = nullptr;
        }
    }
    report(state, input.statements.size(), input.bytes, allocations - before);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

bool carries_text(int token) {
    return token == TOKEN_IDENTIFIER || token == TOKEN_STRING_CONSTANT || token == TOKEN_INTEGER_CONSTANT ||
           token == TOKEN_FLOATING_CONSTANT || token == TOKEN_DATETIME_KEYWORD;
}

// Runs the tokenizer over one text as the parse entry sets it up, freeing
// the token texts it hands out; returns the number of tokens.
std::size_t tokenize(const std::string& text) {
    parse_data record{const_cast<char*>(text.data()), static_cast<int>(text.size()), 0};
    kestrane_query = &record;
    yy_kestrane_reset();
    std::size_t tokens = 0;
    for (int token; (token = yy_kestrane_lex()) > 0; ++tokens)
        if (carries_text(token)) std::free(yy_kestrane_lval.v_string);
    kestrane_query = nullptr;
    return tokens;
}

// Every statement on its own, as a translation tokenizes it.
void BM_Tokenize(benchmark::State& state) {
    const corpus& input = the_corpus();
    if (!input.error.empty()) return state.SkipWithError(input.error.c_str());
    std::size_t tokens = 0;
    const std::uint64_t before = allocations;
    for (auto _ : state) {
        tokens = 0;
        for (const std::string& statement : input.statements) tokens += tokenize(statement);
        benchmark::DoNotOptimize(tokens);
    }
    report(state, input.statements.size(), input.bytes, allocations - before);
    state.counters["tokens/statement"] = static_cast<double>(tokens) / static_cast<double>(input.statements.size());
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

// ---- the fixed cost of one call ----------------------------------------------

// A statement of 30 bytes: what is left of its cost is what every call pays.
constexpr char kShortStatement[] = "SELECT a, b FROM t WHERE c = 1";
static_assert(sizeof kShortStatement - 1 == 30);

void BM_ShortStatement(benchmark::State& state, const char* builder_name) {
    kestrane_init();
    const int id = kestrane_get_builder_id(const_cast<char*>(builder_name));
    char* output = nullptr;
    if (kestrane_translate_query(const_cast<char*>(kShortStatement), &output, id) != 0)
        return state.SkipWithError("the short statement did not translate");
    std::free(output);
    const std::uint64_t before = allocations;
    for (auto _ : state) {
        kestrane_translate_query(const_cast<char*>(kShortStatement), &output, id);
        std::free(output);
    }
    report(state, 1, sizeof kShortStatement - 1, allocations - before);
}
BENCHMARK_CAPTURE(BM_ShortStatement, postgresql, "postgresql");
BENCHMARK_CAPTURE(BM_ShortStatement, mysql, "mysql");
BENCHMARK_CAPTURE(BM_ShortStatement, tree, "tree");
BENCHMARK_CAPTURE(BM_ShortStatement, type_view, "type_view");

}  // namespace
