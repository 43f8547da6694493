/*
 * Small text helpers for the library's C++ sources (not exported).
 */
#ifndef KESTRANE_TEXT_H
#define KESTRANE_TEXT_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrane {

constexpr bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
/* White space as PostgreSQL reads it around the words of a value (a
 * boolean, an interval): blank, tab, line feed, vertical tab, form feed,
 * carriage return. */
constexpr bool ascii_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/* The next word of `content` (after any white space), taken off its
 * front; empty when only white space is left. */
constexpr std::string_view next_word(std::string_view& content) {
    std::size_t start = 0;
    while (start < content.size() && ascii_white(content[start])) ++start;
    std::size_t end = start;
    while (end < content.size() && !ascii_white(content[end])) ++end;
    const std::string_view word = content.substr(start, end - start);
    content.remove_prefix(end);
    return word;
}

constexpr char ascii_lower(char c) {
    /* One comparison, no branch: the letters A to Z are the 26 bytes from
     * 'A' on. */
    return static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26u ? 'a' - 'A' : 0));
}

/* Whole-text comparison without regard to ASCII letter case, as SQL
 * compares keywords, type names and function names. */
constexpr bool equals_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

/* A literal without its first and last byte (its quotes); empty when the
 * text is shorter than two bytes. */
constexpr std::string_view unquoted(std::string_view literal) {
    return literal.size() < 2 ? std::string_view{} : literal.substr(1, literal.size() - 2);
}

enum class letter_case { exact, ignored };

/*
 * An index of the names of a fixed table (keywords, operators, functions,
 * type names), built when the library is compiled: finding a name costs one
 * hash of it and, as a rule, one comparison, where a walk along the table
 * would compare it with every row. `Case` says whether letter case counts.
 *
 *   constexpr name_index<std::size(kRows), letter_case::ignored> kIndex{kRows, &row::name};
 *   const int row = kIndex.find(name);  // the row's position, or -1
 */
template <std::size_t Count, letter_case Case = letter_case::exact>
class name_index {
public:
    template <typename Table, typename Row>
    consteval name_index(const Table& table, std::string_view Row::*name) {
        for (std::size_t i = 0; i < Count; ++i) {
            names_[i] = table[i].*name;
            /* Names that match without regard to case are listed in lower
             * case, so that only the name looked up needs folding. */
            if (Case == letter_case::ignored)
                for (const char c : names_[i])
                    if (c != ascii_lower(c)) throw "a name of this table is not in lower case";
            std::size_t at = hash(names_[i]) & mask;
            while (slots_[at] != 0) at = (at + 1) & mask;
            slots_[at] = static_cast<std::uint16_t>(i + 1);
        }
    }

    /* The position in the table of the row named `name`, or -1. */
    constexpr int find(std::string_view name) const {
        for (std::size_t at = hash(name) & mask; slots_[at] != 0; at = (at + 1) & mask) {
            const std::size_t row = slots_[at] - 1u;
            if (same(names_[row], name)) return static_cast<int>(row);
        }
        return -1;
    }

private:
    /* At most a quarter of the slots are taken, so that a miss ends soon. */
    static constexpr std::size_t slot_count = std::bit_ceil(Count * 4);
    static constexpr std::size_t mask = slot_count - 1;
    static_assert(Count < UINT16_MAX);

    /* The length and three bytes: enough to tell apart the names of these
     * short tables, and cheap beside hashing every byte of a long word. */
    static constexpr std::size_t hash(std::string_view name) {
        if (name.empty()) return 0;
        return name.size() * 37u + byte(name.front()) * 5u + byte(name.back()) * 3u + byte(name[name.size() / 2]);
    }
    /* Setting the 0x20 bit gives both cases of a letter one value (and may
     * give other bytes a letter's: the hash only has to agree for names
     * that compare equal). */
    static constexpr std::size_t byte(char c) {
        const auto value = static_cast<unsigned char>(c);
        return Case == letter_case::ignored ? (value | 0x20u) : value;
    }
    static constexpr bool same(std::string_view listed, std::string_view wanted) {
        if (Case == letter_case::exact) return listed == wanted;
        if (listed.size() != wanted.size()) return false;
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (ascii_lower(wanted[i]) != listed[i]) return false;
        return true;
    }

    std::array<std::string_view, Count> names_{};
    std::array<std::uint16_t, slot_count> slots_{};
};

}  // namespace kestrane

#endif
