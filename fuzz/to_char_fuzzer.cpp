// Drives the to_char translation with arbitrary format texts.
//
// The bytes (NULs dropped) are one format. It goes through the date-format
// parser and the MySQL writer of single elements directly, and as the
// format of SELECT to_char(DATE '2000-01-01', '<format>') through the mysql
// builder. Inside the SQL literal each backslash and each quote is escaped
// (a quote after a backslash or doubled, by turns), so that the literal
// stands for the format exactly, which is what the builder reads.
//
// Checks beyond the sanitizers' own: every node holds a valid prefix,
// element and suffix (a text exactly for a quoted literal); the walk over
// the nodes agrees with the library's own format writer; and, once the
// mysql builder translates to_char (an empty format then gives
// DATE_FORMAT(<date>, '')), a format whose every element has a MySQL form
// translates to that prefix, a literal body and "')" (or to the empty text
// when it writes nothing), and any other fails
// with -3 and the detailed code -39. Read as MySQL reads a literal, the body
// must end only at its closing quote and hold exactly what the walk over
// the format's nodes wrote.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrane.h"
#include "kestrane_date_format_parser.h"
#include "kestrane_mysql_date_format.h"

namespace {

int mysql_id = -1;
/* The translation up to the format's text, learnt from the empty format;
 * empty while the mysql builder does not translate to_char. */
std::string translated_prefix;

[[noreturn]] void broken(const char* what, const std::string& format) {
    std::fprintf(stderr, "to_char_fuzzer: %s\nformat: %s\n", what, format.c_str());
    std::abort();
}

std::string query_of(const std::string& format) {
    std::string query = "SELECT to_char(DATE '2000-01-01', '";
    bool doubled = false;
    for (const char c : format) {
        if (c == '\\') query += '\\';
        if (c == '\'') query += (doubled = !doubled) ? '\'' : '\\';
        query += c;
    }
    return query + "')";
}

/* What MySQL reads from a literal body: a backslash escapes the character
 * after it (the body is written with \\ and '' alone, so no other escape
 * needs reading), two quotes are one; false when the body ends early (a
 * lone quote) or in a lone backslash. */
bool mysql_reading(const std::string& body, std::string& read) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\' || body[i] == '\'') {
            if (i + 1 == body.size() || (body[i] == '\'' && body[i + 1] != '\'')) return false;
            ++i;
        }
        read += body[i];
    }
    return true;
}

bool valid_element(int format) {
    return (format >= 1 && format <= 255) || format == KESTRANE_DATE_FORMAT_LITERAL ||
           (format >= KESTRANE_DATE_FORMAT_HH && format <= KESTRANE_DATE_FORMAT_TZM && format != 1009 &&
            format != 1011 && format != 1022 && format != 1024);
}

/* Parses a format, checks its nodes and writes them one by one as the to_char
 * translation does: up to the first element without a MySQL form. */
kestrane::MysqlDateFormat walk(const std::string& format) {
    kestrane::MysqlDateFormat written{nullptr, true};
    std::string text;
    date_format_node* nodes = kestrane_date_format_parse(format.c_str());
    if (kestrane_date_format != nullptr || kestrane_format_string != nullptr)
        broken("date-format state left behind", format);
    for (const date_format_node* node = nodes; node != nullptr; node = node->next) {
        if (node->prefix != 0 && node->prefix != KESTRANE_DATE_FORMAT_FM && node->prefix != KESTRANE_DATE_FORMAT_TM)
            broken("bad prefix", format);
        const bool pattern = node->format > KESTRANE_DATE_FORMAT_LITERAL && node->format < KESTRANE_DATE_FORMAT_FM;
        if (node->suffix != 0 && !pattern) broken("a suffix after no pattern", format);
        if (node->suffix != 0 && node->suffix != KESTRANE_DATE_FORMAT_TH_UPPER &&
            node->suffix != KESTRANE_DATE_FORMAT_TH_LOWER && node->suffix != KESTRANE_DATE_FORMAT_SP)
            broken("bad suffix", format);
        if (node->format == 0 ? node->prefix == 0 : !valid_element(node->format)) broken("bad element", format);
        if ((node->string != nullptr) != (node->format == KESTRANE_DATE_FORMAT_LITERAL))
            broken("a text on a node that is no literal, or a literal without one", format);
        if (!written.complete) continue;
        char* piece = _kestrane_mysql_date_format(node);
        if (piece == nullptr) {
            written.complete = false;
            continue;
        }
        text += piece;
        std::free(piece);
    }
    kestrane_date_format_node_free(nodes);

    const kestrane::MysqlDateFormat library = kestrane::mysql_date_format_text(format.c_str());
    const bool same = library.text != nullptr && text == library.text && written.complete == library.complete;
    std::free(library.text);
    if (!same) broken("the format writer and the walk over the nodes disagree", format);
    written.text = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(written.text, text.c_str(), text.size() + 1);
    return written;
}

struct Outcome {
    int code;
    std::string text;
};

Outcome translate(const std::string& format) {
    std::string query = query_of(format);
    char* output = nullptr;
    Outcome outcome{kestrane_translate_query(query.data(), &output, mysql_id), ""};
    if (outcome.code == 0) {
        if (output == nullptr) broken("success without output", format);
        outcome.text = output;
        std::free(output);
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kestrane_init();
    mysql_id = kestrane_get_builder_id(const_cast<char*>("mysql"));
    if (mysql_id < 0) std::abort();
    const Outcome empty = translate("");
    const std::string tail = "')";
    if (empty.code == 0 && empty.text.size() >= tail.size() &&
        empty.text.compare(empty.text.size() - tail.size(), tail.size(), tail) == 0)
        translated_prefix = empty.text.substr(0, empty.text.size() - tail.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string format;
    format.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != 0) format += static_cast<char>(data[i]);

    /* The parser on the bytes as they are. */
    std::free(walk(format).text);

    /* The translation, and what it must give for the format it sees. */
    const Outcome outcome = translate(format);
    if (outcome.code != 0 && outcome.code != -2 && outcome.code != -3) broken("unexpected error code", format);
    if (translated_prefix.empty()) return 0;
    const kestrane::MysqlDateFormat expected = walk(format);
    const std::string expected_text = expected.text;
    std::free(expected.text);
    if (!expected.complete) {
        if (outcome.code != -3 || kestrane_get_detailed_error_code() != -39)
            broken("an element without MySQL form did not fail with -39", format);
        return 0;
    }
    /* A format that writes nothing gives the empty text, not DATE_FORMAT's
     * NULL for an empty format. */
    if (expected_text.empty() && !format.empty()) {
        if (outcome.code != 0 || outcome.text != "SELECT LEFT(DATE_FORMAT(CAST('2000-01-01' AS DATE), '%H'), 0)")
            broken("a format that writes nothing is not the empty text", format);
        return 0;
    }
    const std::string tail = "')";
    if (outcome.code != 0 || outcome.text.size() < translated_prefix.size() + tail.size() ||
        outcome.text.compare(0, translated_prefix.size(), translated_prefix) != 0 ||
        outcome.text.compare(outcome.text.size() - tail.size(), tail.size(), tail) != 0)
        broken("the translation is not DATE_FORMAT(<date>, '<format>')", format);
    const std::string body =
        outcome.text.substr(translated_prefix.size(), outcome.text.size() - translated_prefix.size() - tail.size());
    std::string read;
    if (!mysql_reading(body, read)) broken("the MySQL literal ends early or at an escaped quote", format);
    if (read != expected_text) broken("the translation is not the written format", format);
    return 0;
}
