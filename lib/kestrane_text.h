/*
 * Small text helpers for the library's C++ sources (not exported).
 */
#ifndef KESTRANE_TEXT_H
#define KESTRANE_TEXT_H

#include <string_view>

namespace kestrane {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

}  // namespace kestrane

#endif
