#include "server_results.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace kestrane_servers {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/* A number as a client prints one: sign, digits with at most one point,
 * optional exponent. */
bool is_number(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i])) ++digits;
        else if (text[i] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i == start) return false;
    }
    return i == text.size();
}

bool has_exponent(std::string_view text) { return text.find_first_of("eE") != std::string_view::npos; }

std::size_t significant_digits(std::string_view text) {
    std::size_t count = 0;
    bool started = false;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (!is_digit(c)) continue;
        if (c != '0') started = true;
        if (started) ++count;
    }
    return count;
}

/* A plain decimal without its display: no plus sign, no leading zeros
 * before the point, no trailing zeros after it, no point without a
 * fraction, and no sign on zero. */
std::string canonical_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::string digits(text);
    if (digits.find('.') != std::string::npos) {
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    std::size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0' && digits[lead + 1] != '.') ++lead;
    digits.erase(0, lead);
    if (digits.empty() || digits[0] == '.') digits.insert(0, "0");
    if (digits == "0") negative = false;
    return negative ? "-" + digits : digits;
}

/* Trailing zeros of the fraction of every time of day in the text
 * removed, and the point with them when nothing is left. */
std::string without_fraction_zeros(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        /* hh:mm:ss. */
        const bool time = i + 9 <= text.size() && is_digit(text[i]) && is_digit(text[i + 1]) && text[i + 2] == ':' &&
                          is_digit(text[i + 3]) && is_digit(text[i + 4]) && text[i + 5] == ':' &&
                          is_digit(text[i + 6]) && is_digit(text[i + 7]) && text[i + 8] == '.';
        if (!time) {
            out += text[i++];
            continue;
        }
        out.append(text, i, 8);
        std::size_t end = i + 9;
        while (end < text.size() && is_digit(text[end])) ++end;
        std::string fraction = text.substr(i + 9, end - i - 9);
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        if (!fraction.empty()) out += "." + fraction;
        i = end;
    }
    return out;
}

/* A timestamp at midnight is its date: MySQL keeps a DATE where
 * PostgreSQL widens it to a TIMESTAMP (a date plus an interval), and
 * writes a truncated timestamp as text. */
std::string without_midnight(std::string text) {
    constexpr std::string_view midnight = " 00:00:00";
    const bool date = text.size() == 10 + midnight.size() && is_digit(text[0]) && text[4] == '-' && text[7] == '-';
    if (date && std::string_view(text).substr(10) == midnight) text.resize(10);
    return text;
}

std::string display_free(const std::string& text) {
    if (text == "t" || text == "true" || text == "TRUE") return "1";
    if (text == "f" || text == "false" || text == "FALSE") return "0";
    if (is_number(text) && !has_exponent(text)) return canonical_decimal(text);
    return without_midnight(without_fraction_zeros(text));
}

/* The key rows are sorted by when their order is not asked for: the
 * display-free texts, NULL before everything. */
std::vector<std::string> sort_key(const Row& row) {
    std::vector<std::string> key;
    for (const Cell& cell : row) key.push_back(cell ? "v" + display_free(*cell) : "n");
    return key;
}

}  // namespace

bool same_value(const Cell& left, const Cell& right) {
    if (!left || !right) return !left && !right;
    const std::string a = display_free(*left), b = display_free(*right);
    if (a == b) return true;
    if (!is_number(a) || !is_number(b)) return false;
    const bool floats = has_exponent(a) || has_exponent(b) || significant_digits(a) >= 16 || significant_digits(b) >= 16;
    if (!floats) return false;
    const long double x = std::strtold(a.c_str(), nullptr), y = std::strtold(b.c_str(), nullptr);
    if (x == y) return true;
    return std::fabs(x - y) <= 1e-12L * std::max(std::fabs(x), std::fabs(y));
}

bool same_rows(std::vector<Row> left, std::vector<Row> right, bool ordered) {
    if (left.size() != right.size()) return false;
    if (!ordered) {
        const auto by_key = [](const Row& a, const Row& b) { return sort_key(a) < sort_key(b); };
        std::sort(left.begin(), left.end(), by_key);
        std::sort(right.begin(), right.end(), by_key);
    }
    for (std::size_t r = 0; r < left.size(); ++r) {
        if (left[r].size() != right[r].size()) return false;
        for (std::size_t c = 0; c < left[r].size(); ++c)
            if (!same_value(left[r][c], right[r][c])) return false;
    }
    return true;
}

std::string show_rows(const std::vector<Row>& rows, std::size_t limit) {
    if (rows.empty()) return "      (no rows)\n";
    std::string shown;
    for (std::size_t r = 0; r < rows.size() && r < limit; ++r) {
        shown += "      |";
        for (const Cell& cell : rows[r]) shown += " " + (cell ? *cell : std::string("NULL")) + " |";
        shown += "\n";
    }
    if (rows.size() > limit) shown += "      ... " + std::to_string(rows.size() - limit) + " more rows\n";
    return shown;
}

}  // namespace kestrane_servers
