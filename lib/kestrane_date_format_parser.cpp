#include "kestrane_date_format_parser.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "kestrane_alloc.h"

extern "C" {

parse_data* kestrane_date_format = nullptr;
char* kestrane_format_string = nullptr;

date_format_node* kestrane_date_format_node_create(void) {
    return kestrane::allocate_zeroed<date_format_node>();
}

/* A long format gives a list as long as itself; walking it in a loop keeps
 * the stack flat whatever its length. */
void kestrane_date_format_node_free(date_format_node* node) {
    while (node != nullptr) {
        date_format_node* next = node->next;
        std::free(node->string);
        std::free(node);
        node = next;
    }
}

}  // extern "C"

namespace {

bool is_suffix(int token) {
    return token == KESTRANE_DATE_FORMAT_TH_UPPER || token == KESTRANE_DATE_FORMAT_TH_LOWER ||
           token == KESTRANE_DATE_FORMAT_SP;
}

bool is_prefix(int token) { return token == KESTRANE_DATE_FORMAT_FM || token == KESTRANE_DATE_FORMAT_TM; }

bool is_pattern(int token) { return token > KESTRANE_DATE_FORMAT_LITERAL && token < KESTRANE_DATE_FORMAT_FM; }

/*
 * The text that a quoted literal, as the tokenizer matched it, stands for:
 * what follows its opening double quote up to the closing one, or to the
 * end of the format when none closes it, each backslash taken out and the
 * character after it kept (a backslash at the very end stands for itself).
 * A new heap text.
 */
char* quoted_text(const char* matched) {
    const std::size_t length = std::strlen(matched);
    char* text = static_cast<char*>(kestrane::checked_malloc(length + 1));
    std::size_t written = 0;
    for (std::size_t at = 1; at < length; ++at) {
        if (matched[at] == '"') break;
        if (matched[at] == '\\' && at + 1 < length) ++at;
        text[written++] = matched[at];
    }
    text[written] = '\0';
    return text;
}

/* The list under construction: its first node and, for appending and for
 * binding, its last one. */
class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;
    ~NodeList() { kestrane_date_format_node_free(first_); }

    date_format_node* last() const { return last_; }

    date_format_node* append() {
        date_format_node* node = kestrane_date_format_node_create();
        if (last_ == nullptr)
            first_ = node;
        else
            last_->next = node;
        last_ = node;
        return node;
    }

    date_format_node* release() {
        date_format_node* first = first_;
        first_ = last_ = nullptr;
        return first;
    }

private:
    date_format_node* first_ = nullptr;
    date_format_node* last_ = nullptr;
};

/* Installs a record as the tokenizer's input for the length of one parse,
 * and takes it away again however the parse ends. */
class FormatInput {
public:
    FormatInput(const char* text, std::size_t length)
        : copy_(text, length), record_{copy_.data(), static_cast<int>(length), 0} {
        kestrane_date_format = &record_;
        yy_kestrane_date_format_reset();
    }
    FormatInput(const FormatInput&) = delete;
    FormatInput& operator=(const FormatInput&) = delete;
    ~FormatInput() { kestrane_date_format = nullptr; }

private:
    std::string copy_;
    parse_data record_;
};

}  // namespace

kestrane::parsed_date_format kestrane::parse_date_format(const char* string) {
    if (string == nullptr) return {nullptr, true};
    /* A format is part of a statement, so a longer one than the tokenizer
     * can hold cannot come from one; it is refused rather than cut. */
    const std::size_t length = strnlen(string, std::size_t{KESTRANE_MAX_QUERY_LENGTH} + 1);
    if (length > KESTRANE_MAX_QUERY_LENGTH) return {nullptr, false};

    FormatInput input(string, length);
    NodeList nodes;
    for (int token; (token = yy_kestrane_date_format_lex()) != KESTRANE_DATE_FORMAT_END;) {
        if (token == KESTRANE_DATE_FORMAT_FAILED) return {nullptr, false};
        if (token == KESTRANE_DATE_FORMAT_LITERAL) {
            date_format_node* node = nodes.append();
            node->format = token;
            node->string = quoted_text(kestrane_format_string);
            std::free(kestrane_format_string);
            kestrane_format_string = nullptr;
        } else if (is_suffix(token)) {
            /* The tokenizer reads a suffix right after a pattern only. */
            if (nodes.last() != nullptr) nodes.last()->suffix = token;
        } else if (is_prefix(token)) {
            nodes.append()->prefix = token;
        } else if (is_pattern(token) && nodes.last() != nullptr && nodes.last()->prefix != 0 &&
                   nodes.last()->format == 0) {
            /* A prefix qualifies the pattern right after it; before
             * anything else it stays a node that writes nothing. */
            nodes.last()->format = token;
        } else {
            nodes.append()->format = token;
        }
    }
    return {nodes.release(), true};
}

extern "C" date_format_node* kestrane_date_format_parse(const char* string) {
    return kestrane::parse_date_format(string).nodes;
}
