/*
 * How the two generated tokenizers (SQL and date format) fail without
 * ending the process.
 *
 * The generated scanner's skeleton ends the process when it cannot go on
 * (no memory for a buffer, an inner inconsistency). A library must never
 * end its caller, so each tokenizer routes that fatal-error hook to
 * `scanner_failed`, which abandons the scan; the tokenizer then drops
 * whatever its scanner holds and reports the failure to its parser as a
 * token, and the one parse fails.
 *
 * Internal to the tokenizers' sources (C++ only).
 */
#ifndef KESTRANE_SCANNER_FAILURE_H
#define KESTRANE_SCANNER_FAILURE_H

#include <cstddef>
#include <cstdlib>

namespace kestrane {

/* What scanner_failed throws. It never leaves the tokenizer's source: the
 * scanner's frames hold no resource of their own, so unwinding them loses
 * nothing, and the tokenizer's entry points catch it. */
struct scanner_failure {};

/* The scanners' fatal-error hook: writes `message` and a line break on
 * standard error, as the skeleton does, and abandons the scan. */
[[noreturn]] void scanner_failed(const char* message);

/*
 * One tokenizer's guard against its scanner's failures. The tokenizer runs
 * its reset and each scan through it; when the scanner fails, `discard`
 * drops everything the scanner holds, so that its next use starts afresh,
 * and the scan reports `failed` to the parser. A reset has no result, so
 * its failure is reported by the scan that follows it.
 */
class scanner_guard {
public:
    explicit constexpr scanner_guard(int failed) : failed_(failed) {}

    template <typename Reset, typename Discard>
    void reset(Reset reset, Discard discard) {
        lost_ = !completes([&] { reset(); }, discard);
    }

    template <typename Scan, typename Discard>
    int scan(Scan scan, Discard discard) {
        int token = failed_;
        if (!lost_ && completes([&] { token = scan(); }, discard)) return token;
        lost_ = false;
        return failed_;
    }

private:
    template <typename Step, typename Discard>
    static bool completes(Step step, Discard discard) {
        try {
            step();
            return true;
        } catch (const scanner_failure&) {
            discard();
            return false;
        }
    }

    int failed_;
    bool lost_ = false;
};

/*
 * Gives a scanner's current buffer room for a text of `length` bytes and
 * its two end markers, so that the scanner reads the whole text at its
 * first read and its buffer never grows. Growing, the scanner would scan
 * the token under way again from its start at each doubling, and its int
 * sizes would overflow before a token of 2 GiB fitted. The caller then
 * flushes the buffer, which sets its positions to the new storage.
 * `Buffer` is the scanner's buffer record; `length` is at most
 * KESTRANE_MAX_QUERY_LENGTH.
 */
template <typename Buffer>
void hold_whole_text(Buffer* buffer, int length) {
    void* storage = std::realloc(buffer->yy_ch_buf, static_cast<std::size_t>(length) + 4);
    if (storage == nullptr) scanner_failed("out of dynamic memory for the whole input");
    buffer->yy_ch_buf = static_cast<char*>(storage);
    buffer->yy_buf_size = length + 2;
}

}  // namespace kestrane

/* Both generated scanners report their fatal errors through the hook. */
#define YY_FATAL_ERROR(message) kestrane::scanner_failed(message)

#endif
