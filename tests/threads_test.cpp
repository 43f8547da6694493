// The library from a program with several threads: it translates one
// statement at a time and keeps its state in process globals, so such a
// program holds one lock around each translation and the error queries
// that follow it. That lock suffices: every thread then gets exactly what
// one thread alone gets, with the same detailed errors, and nothing is
// left over when the threads end (the sanitized build checks the heap).
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kestrane.h"

namespace {

struct Outcome {
    int code = 0;
    std::string text;  // the translation, or the error's description
    int detail = 0;
    std::string detail_text;
};

// A statement that does not parse reaches no builder, and leaves the
// detailed error of the last translation that did: whichever thread's that
// was. Every other outcome is compared whole.
bool same(const Outcome& got, const Outcome& alone) {
    if (got.code != alone.code || got.text != alone.text) return false;
    return alone.code == -2 || (got.detail == alone.detail && got.detail_text == alone.detail_text);
}

struct Case {
    std::string query;
    int builder;
};

// Statements that reach every part of the state: each builder, the
// tokenizers' buffers (a statement longer than one buffer), the date
// formats' tokenizer, ESCAPE parts, a syntax error, a detailed MySQL error.
std::vector<Case> cases() {
    std::string long_list = "SELECT a0";
    for (int i = 1; i < 4000; ++i) long_list += ", a" + std::to_string(i);
    long_list += " FROM t";
    const std::vector<std::string> statements = {
        "SELECT a || b FROM t LIMIT 10 OFFSET 20",
        "SELECT to_char(timestamp '2024-02-29 10:00:00', 'YYYY-MM-DD HH24:MI') FROM t",
        "SELECT id FROM t WHERE s LIKE 'a!%' ESCAPE '!' AND b IS DISTINCT FROM c",
        "UPDATE t SET a = a + 1 WHERE d - 1 > date '2004-01-01'",
        "SELECT 5 ! FROM t",
        "SELECT a < b < c FROM t",
        "SELECT initcap(s) FROM t",
        long_list,
    };
    std::vector<Case> made;
    for (const std::string& statement : statements)
        for (int builder = 0; builder < kestrane_get_builder_count(); ++builder)
            // (the tree view of a long list is long too: left out)
            if (statement != long_list || builder != kestrane_get_builder_id(const_cast<char*>("tree")))
                made.push_back({statement, builder});
    return made;
}

Outcome translate(const Case& c) {
    std::string query = c.query;
    char* output = nullptr;
    Outcome outcome;
    outcome.code = kestrane_translate_query(query.data(), &output, c.builder);
    if (outcome.code == 0) {
        outcome.text = output;
        std::free(output);
    } else {
        outcome.text = kestrane_get_error_description();
    }
    outcome.detail = kestrane_get_detailed_error_code();
    const char* detail = kestrane_get_detailed_error_description();
    outcome.detail_text = detail != nullptr ? detail : "(none)";
    return outcome;
}

TEST(LibraryFromThreads, OneLockAroundTheCallsSuffices) {
    kestrane_init();
    const std::vector<Case> all = cases();
    std::vector<Outcome> alone;
    testing::internal::CaptureStdout();  // the syntax error prints its message
    for (const Case& c : all) alone.push_back(translate(c));

    std::mutex lock;
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < mismatches.size(); ++t)
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < 10; ++round)
                for (std::size_t i = 0; i < all.size(); ++i) {
                    // Each thread walks the cases in an order of its own.
                    const std::size_t at = (i * (2 * t + 1) + round) % all.size();
                    std::lock_guard<std::mutex> held(lock);
                    if (!same(translate(all[at]), alone[at])) ++mismatches[t];
                }
        });
    for (std::thread& thread : threads) thread.join();
    testing::internal::GetCapturedStdout();
    for (std::size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    // The cases do reach failures and detailed errors.
    int failed = 0, detailed = 0;
    for (const Outcome& outcome : alone) {
        failed += outcome.code != 0;
        detailed += outcome.detail != 0;
    }
    EXPECT_GT(failed, 4);
    EXPECT_GT(detailed, 1);
    kestrane_done();
}

}  // namespace
