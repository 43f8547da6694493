// Statements of gigabytes, and tokenizers that run out of memory: the
// library refuses or fails the one translation and its caller goes on.
//
// The statements here cost a few megabytes whatever their length: most of
// their memory is one small file mapped again and again.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "kestrane.h"
#include "kestrane_date_format_parser.h"
#include "kestrane_parser.h"

namespace {

// A NUL-terminated text of `length` bytes: `head`, then `filler` bytes up
// to the length. Its first and last chunks are memory of its own; every
// chunk between maps the same filler file again, read-only, so the library
// could not write into its caller's text unnoticed either.
class MappedText {
public:
    MappedText(std::string_view head, char filler, std::size_t length) {
        const std::size_t chunks = (length + 1 + kChunk - 1) / kChunk;
        size_ = std::max<std::size_t>(chunks, 2) * kChunk;
        void* region = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        EXPECT_NE(region, MAP_FAILED);
        text_ = static_cast<char*>(region);

        const int file = memfd_create("kestrane_filler", 0);
        EXPECT_GE(file, 0);
        const std::string block(kChunk, filler);
        EXPECT_EQ(write(file, block.data(), block.size()), static_cast<ssize_t>(block.size()));
        for (std::size_t chunk = 1; chunk + 1 < size_ / kChunk; ++chunk)
            EXPECT_NE(mmap(text_ + chunk * kChunk, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, file, 0), MAP_FAILED);
        close(file);

        for (char* own : {text_, text_ + size_ - kChunk}) {
            EXPECT_NE(mmap(own, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0),
                      MAP_FAILED);
            std::memset(own, filler, kChunk);
        }
        std::memcpy(text_, head.data(), head.size());
        text_[length] = '\0';
    }
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;
    ~MappedText() { munmap(text_, size_); }

    char* text() const { return text_; }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    char* text_ = nullptr;
    std::size_t size_ = 0;
};

// A statement that translates to "SELECT 1" when it is read at all.
constexpr std::string_view kHead = "SELECT 1";

struct Translation {
    int code;
    std::string printed;  // on standard output
};

Translation translate(char* query, char** output, int builder) {
    testing::internal::CaptureStdout();
    const int code = kestrane_translate_query(query, output, builder);
    return {code, testing::internal::GetCapturedStdout()};
}

// A statement longer than the tokenizer can hold is refused with -2 before
// it is read: nothing printed, nothing left behind, and the next
// translation works. (Each case reads 2 GiB once, about a second.)
TEST(OversizedStatement, IsRefusedBeforeTheTokenizerStarts) {
    const struct {
        const char* what;
        std::size_t length;
    } cases[] = {
        {"one byte over the limit", std::size_t{KESTRANE_MAX_QUERY_LENGTH} + 1},
        {"2 GiB", std::size_t{2} << 30},
    };
    kestrane_init();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MappedText statement(kHead, ' ', c.length);
        char* output = nullptr;
        const Translation got = translate(statement.text(), &output, 0);
        EXPECT_EQ(got.code, -2);
        EXPECT_EQ(got.printed, "");
        EXPECT_EQ(output, nullptr);
        EXPECT_EQ(kestrane_root, nullptr);
    }
    char query[] = "SELECT a FROM t";
    char* output = nullptr;
    ASSERT_EQ(kestrane_translate_query(query, &output, 0), 0);
    EXPECT_STREQ(output, "SELECT a FROM t");
    std::free(output);
}

// What a child process saw, step by step, while its memory ran out.
struct MemoryFailureSteps {
    int longest_statement;      // a statement of the limit's length
    int short_without_memory;   // a short one, the scanner holding no buffer
    int format_read;            // a date format, likewise: 1 when it was read
    int short_with_memory;      // a short one once memory is back
    int format_read_with_memory;
    int output_is_select_1;
};

// Takes all the memory the process may still have: large blocks first,
// then ever smaller ones, each block holding the address of the one before.
class Exhaustion {
public:
    Exhaustion() {
        for (const std::size_t size : {std::size_t{1} << 20, std::size_t{64} << 10, std::size_t{1} << 10}) {
            while (void* block = std::malloc(size)) {
                *static_cast<void**>(block) = held_;
                held_ = block;
            }
        }
    }
    Exhaustion(const Exhaustion&) = delete;
    Exhaustion& operator=(const Exhaustion&) = delete;
    ~Exhaustion() {
        while (held_ != nullptr) {
            void* before = *static_cast<void**>(held_);
            std::free(held_);
            held_ = before;
        }
    }

private:
    void* held_ = nullptr;
};

// Runs the steps in a child process whose address space is capped a little
// above what it uses; returns the steps, or -1 in each when the child ended
// otherwise than by finishing them.
MemoryFailureSteps steps_without_memory(int* status) {
    int results[2];
    EXPECT_EQ(pipe(results), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(results[0]);
        static MemoryFailureSteps steps{};
        static MappedText statement(kHead, ' ', KESTRANE_MAX_QUERY_LENGTH);
        static char query[] = "SELECT 1";
        char* output = nullptr;
        kestrane_init();

        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(3);
        std::fclose(statm);
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);

        // Too little memory for the scanner to hold the statement whole.
        steps.longest_statement = kestrane_translate_query(statement.text(), &output, 0);
        // No memory at all: the scanner, which dropped its buffer, cannot
        // make a new one, and fails before the grammar allocates anything.
        {
            const Exhaustion exhaustion;
            if (void* buffer = std::malloc(std::size_t{16} << 10)) {
                std::free(buffer);
                _exit(5);
            }
            steps.short_without_memory = kestrane_translate_query(query, &output, 0);
            const kestrane::parsed_date_format without_memory = kestrane::parse_date_format("YYYY");
            steps.format_read = without_memory.read;
            kestrane_date_format_node_free(without_memory.nodes);
        }

        steps.short_with_memory = kestrane_translate_query(query, &output, 0);
        steps.output_is_select_1 = steps.short_with_memory == 0 && std::strcmp(output, "SELECT 1") == 0;
        if (steps.short_with_memory == 0) std::free(output);
        const kestrane::parsed_date_format with_memory = kestrane::parse_date_format("YYYY");
        steps.format_read_with_memory = with_memory.read && with_memory.nodes != nullptr;
        kestrane_date_format_node_free(with_memory.nodes);

        if (write(results[1], &steps, sizeof steps) != static_cast<ssize_t>(sizeof steps)) _exit(6);
        _exit(0);
    }
    close(results[1]);
    MemoryFailureSteps steps{-1, -1, -1, -1, -1, -1};
    if (read(results[0], &steps, sizeof steps) != static_cast<ssize_t>(sizeof steps))
        steps = MemoryFailureSteps{-1, -1, -1, -1, -1, -1};
    close(results[0]);
    waitpid(child, status, 0);
    return steps;
}

// A tokenizer that cannot get memory for its buffer fails its one parse
// (-2 for a statement, an unread format for to_char) and tells why on
// standard error; the process goes on, and so does the tokenizer once
// memory is back.
//
// Runs in the plain build only: AddressSanitizer reserves terabytes of
// address space for itself, so the cap cannot be set, and it reports a
// failed allocation instead of returning NULL.
TEST(OversizedStatement, TokenizerWithoutMemoryFailsTheParseOnly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space cap does not work under AddressSanitizer";
#else
    int status = 0;
    testing::internal::CaptureStderr();
    const MemoryFailureSteps steps = steps_without_memory(&status);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << told;
    EXPECT_EQ(steps.longest_statement, -2);
    EXPECT_EQ(steps.short_without_memory, -2);
    EXPECT_EQ(steps.format_read, 0);
    EXPECT_EQ(steps.short_with_memory, 0);
    EXPECT_EQ(steps.output_is_select_1, 1);
    EXPECT_EQ(steps.format_read_with_memory, 1);
    // One line on standard error per failure: the statement's buffer, then
    // the two scanners' own buffers.
    EXPECT_EQ(told.rfind("out of dynamic memory for the whole input\n", 0), 0u) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 3) << told;
#endif
}

}  // namespace
