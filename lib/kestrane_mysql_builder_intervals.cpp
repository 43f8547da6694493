/*
 * Intervals in MySQL output.
 *
 * MySQL has no interval values: an interval exists there only as the
 * terms of date arithmetic (x + INTERVAL 3 day), which add one after the
 * other. PostgreSQL holds an interval as months, days and microseconds and
 * adds them in that order, each month clamped to the end of a short month
 * before the days are added. So an interval literal is read here as
 * PostgreSQL reads it, into those three parts, and written as MySQL terms
 * in that order: the literal is known when the statement is translated,
 * and so is everything PostgreSQL would derive from it (its fields, its
 * sum with a date).
 *
 * Reading follows PostgreSQL's rules for the forms accepted here: numbers,
 * each with a unit word or without one (seconds; a day before an hour or a
 * time of day), fractions of a unit (which spill into the smaller parts as
 * PostgreSQL spills them: a month has 30 days, a day 24 hours, and a
 * fraction of a year is rounded to whole months), times of day h:m[:s[.f]]
 * and m:s.f, and years-months y-m. Anything else is not read, and its
 * statement is refused: it would either be refused by PostgreSQL too, or
 * mean something that has not been checked here. What is written is the
 * numbers read and known unit words, never the literal's other characters,
 * so no string of the input turns into SQL code of the output.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "kestrane_mysql_internal.h"
#include "kestrane_render_spine.h"
#include "kestrane_text.h"
#include "kestrane_types.h"

namespace kestrane::mysql {

namespace {

constexpr std::int64_t kMicrosecondsPerSecond = 1000000;
constexpr std::int64_t kMicrosecondsPerMinute = 60 * kMicrosecondsPerSecond;
constexpr std::int64_t kMicrosecondsPerHour = 60 * kMicrosecondsPerMinute;
constexpr std::int64_t kMicrosecondsPerDay = 24 * kMicrosecondsPerHour;
constexpr std::int64_t kDaysPerMonth = 30;
constexpr std::int64_t kMonthsPerYear = 12;

using kestrane::ascii_digit;
using kestrane::ascii_letter;
using kestrane::next_word;

/* ---- units ------------------------------------------------------------------------ */

enum class unit { microsecond, millisecond, second, minute, hour, day, week, month, year, decade, century, millennium };

constexpr unsigned bit(unit u) { return 1u << static_cast<unsigned>(u); }
/* A time of day (12:30) is every unit below the day at once, and a
 * fraction of a second its smaller units as well: PostgreSQL refuses a
 * unit given twice, and counts these as given. */
constexpr unsigned kTimeOfDayUnits =
    bit(unit::hour) | bit(unit::minute) | bit(unit::second) | bit(unit::millisecond) | bit(unit::microsecond);
constexpr unsigned kSecondUnits = bit(unit::second) | bit(unit::millisecond) | bit(unit::microsecond);

/* The unit words PostgreSQL reads, without regard to letter case. */
struct unit_word {
    std::string_view word;
    unit meaning;
};
constexpr unit_word kUnitWords[] = {
    {"microsecond", unit::microsecond}, {"microseconds", unit::microsecond}, {"microsecon", unit::microsecond},
    {"usec", unit::microsecond},        {"usecs", unit::microsecond},        {"us", unit::microsecond},
    {"millisecond", unit::millisecond}, {"milliseconds", unit::millisecond}, {"millisecon", unit::millisecond},
    {"msec", unit::millisecond},        {"msecs", unit::millisecond},        {"ms", unit::millisecond},
    {"second", unit::second},           {"seconds", unit::second},           {"sec", unit::second},
    {"secs", unit::second},             {"s", unit::second},                 {"minute", unit::minute},
    {"minutes", unit::minute},          {"min", unit::minute},               {"mins", unit::minute},
    {"m", unit::minute},                {"hour", unit::hour},                {"hours", unit::hour},
    {"hr", unit::hour},                 {"hrs", unit::hour},                 {"h", unit::hour},
    {"day", unit::day},                 {"days", unit::day},                 {"d", unit::day},
    {"week", unit::week},               {"weeks", unit::week},               {"w", unit::week},
    {"month", unit::month},             {"months", unit::month},             {"mon", unit::month},
    {"mons", unit::month},              {"year", unit::year},                {"years", unit::year},
    {"yr", unit::year},                 {"yrs", unit::year},                 {"y", unit::year},
    {"decade", unit::decade},           {"decades", unit::decade},           {"dec", unit::decade},
    {"decs", unit::decade},             {"century", unit::century},          {"centuries", unit::century},
    {"cent", unit::century},            {"c", unit::century},                {"millennium", unit::millennium},
    {"millennia", unit::millennium},    {"mil", unit::millennium},           {"mils", unit::millennium},
};

constexpr name_index<std::size(kUnitWords), letter_case::ignored> kUnitIndex{kUnitWords, &unit_word::word};

std::optional<unit> unit_of(std::string_view word) {
    const int row = kUnitIndex.find(word);
    if (row < 0) return std::nullopt;
    return kUnitWords[row].meaning;
}

/* The unit words MySQL reads as PostgreSQL does, once a plural s is taken
 * off: a literal whose terms all use them is written term by term as typed. */
constexpr std::array<std::string_view, 8> kMysqlUnits{"microsecond", "second", "minute", "hour",
                                                      "day",         "week",   "month",  "year"};

/* The unit word as the terms are written: without a final s or S. */
std::string_view singular(std::string_view word) {
    if (!word.empty() && (word.back() == 's' || word.back() == 'S')) word.remove_suffix(1);
    return word;
}

bool is_mysql_unit(std::string_view word) {
    for (std::string_view known : kMysqlUnits)
        if (equals_ignore_case(singular(word), known)) return true;
    return false;
}

bool is_month_unit(std::string_view word) {
    return equals_ignore_case(singular(word), "month") || equals_ignore_case(singular(word), "year");
}

/* ---- checked arithmetic ----------------------------------------------------------- */

/* The sums PostgreSQL checks: days and months fit 32 bits, microseconds
 * 64; an overflow makes the literal unreadable (PostgreSQL refuses it). */
struct parts {
    std::int64_t months = 0;
    std::int64_t days = 0;
    std::int64_t microseconds = 0;
    bool overflow = false;

    void add(std::int64_t& to, std::int64_t amount) {
        if (__builtin_add_overflow(to, amount, &to)) overflow = true;
    }
    void add_product(std::int64_t& to, std::int64_t value, std::int64_t scale) {
        std::int64_t product = 0;
        if (__builtin_mul_overflow(value, scale, &product)) {
            overflow = true;
            return;
        }
        add(to, product);
    }
    void add_days(std::int64_t value, std::int64_t scale) {
        add_product(days, value, scale);
        if (days < std::numeric_limits<std::int32_t>::min() || days > std::numeric_limits<std::int32_t>::max())
            overflow = true;
    }

    /* A fraction of `scale` microseconds, rounded to the microsecond with
     * halves kept down, as PostgreSQL rounds it (in doubles). */
    void add_fraction_microseconds(double fraction, std::int64_t scale) {
        if (fraction == 0) return;
        fraction *= static_cast<double>(scale);
        std::int64_t whole = static_cast<std::int64_t>(fraction);
        fraction -= static_cast<double>(whole);
        if (fraction > 0.5) ++whole;
        else if (fraction < -0.5) --whole;
        add(microseconds, whole);
    }
    /* A fraction of `scale` days: whole days, then the rest in time. */
    void add_fraction_days(double fraction, std::int64_t scale) {
        if (fraction == 0) return;
        fraction *= static_cast<double>(scale);
        const std::int64_t whole = static_cast<std::int32_t>(fraction);
        add_days(whole, 1);
        add_fraction_microseconds(fraction - static_cast<double>(whole), kMicrosecondsPerDay);
    }
    /* A fraction of `scale` years: whole months, rounded to the nearest. */
    void add_fraction_years(double fraction, std::int64_t scale) {
        add(months, static_cast<std::int64_t>(std::rint(fraction * static_cast<double>(scale) * kMonthsPerYear)));
    }
};

/* ---- the words of a literal --------------------------------------------------------- */

/* A digit string as a signed 64-bit number; nothing when it has no digit
 * or does not fit. */
std::optional<std::int64_t> whole_number(std::string_view digits, bool negative) {
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char digit : digits) {
        if (!ascii_digit(digit)) return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, negative ? -(digit - '0') : digit - '0', &value))
            return std::nullopt;
    }
    return value;
}

/* The digits after a point as a fraction, read as C reads ".ddd" (and as
 * PostgreSQL reads it). `digits` follows its point in a literal, which
 * goes on after them (at least its closing quote), so strtod stops there. */
double fraction_of(std::string_view digits) {
    if (digits.empty()) return 0;
    return std::strtod(digits.data() - 1, nullptr);
}

/* The part of `text` before the first `mark`; `text` keeps what follows
 * the mark (nothing when there is none). */
std::string_view take_until(std::string_view& text, char mark) {
    const std::size_t at = text.find(mark);
    const std::string_view before = text.substr(0, at);
    text = at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
    return before;
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!ascii_digit(c)) return false;
    return true;
}

/* One word of a literal. */
struct word {
    enum kind_t { unit_name, number, year_month, time_of_day } kind = number;
    std::string_view text;
    unit meaning = unit::second;    /* unit_name */
    std::int64_t whole = 0;         /* number: the part before the point */
    double fraction = 0;            /* number: the part after it, with the sign */
    bool has_point = false;         /* number */
    std::int64_t months = 0;        /* year_month */
    std::int64_t microseconds = 0;  /* time_of_day */
};

/* A time of day: h:m, h:m:s, h:m:s.f, or m:s.f (two parts with a
 * fraction). Minutes and seconds stay below 60. */
std::optional<std::int64_t> time_of_day(std::string_view text, bool negative) {
    const auto colons = std::count(text.begin(), text.end(), ':');
    if (colons > 2) return std::nullopt;
    const bool three = colons == 2;
    std::string_view third = text;
    const std::string_view first = take_until(third, ':');
    std::string_view second = take_until(third, ':');
    /* The fraction belongs to the last part. */
    std::string_view& last = three ? third : second;
    std::string_view fraction;
    if (const std::size_t point = last.find('.'); point != std::string_view::npos) {
        fraction = last.substr(point + 1);
        last = last.substr(0, point);
        if (!all_digits(fraction)) return std::nullopt;
    }
    if (!all_digits(first) || !all_digits(second) || (three && !all_digits(third))) return std::nullopt;
    std::int64_t hours = 0, minutes = 0, seconds = 0;
    const std::optional<std::int64_t> leading = whole_number(first, false);
    const std::optional<std::int64_t> middle = whole_number(second, false);
    if (!leading || !middle) return std::nullopt;
    if (three) {
        const std::optional<std::int64_t> trailing = whole_number(third, false);
        if (!trailing) return std::nullopt;
        hours = *leading;
        minutes = *middle;
        seconds = *trailing;
    } else if (!fraction.empty()) {
        minutes = *leading;
        seconds = *middle;
    } else {
        hours = *leading;
        minutes = *middle;
    }
    if (minutes > 59 || seconds > 59) return std::nullopt;
    std::int64_t total = 0;
    if (__builtin_mul_overflow(hours, kMicrosecondsPerHour, &total) ||
        __builtin_add_overflow(total, minutes * kMicrosecondsPerMinute + seconds * kMicrosecondsPerSecond, &total))
        return std::nullopt;
    /* The fraction of a time of day is rounded to the nearest microsecond
     * (halves to even), as PostgreSQL rounds it. */
    const auto part = static_cast<std::int64_t>(std::rint(fraction_of(fraction) * kMicrosecondsPerSecond));
    if (__builtin_add_overflow(total, part, &total)) return std::nullopt;
    return negative ? -total : total;
}

std::optional<word> read_word(std::string_view text) {
    word read;
    read.text = text;
    if (ascii_letter(text.front())) {
        for (char c : text)
            if (!ascii_letter(c)) return std::nullopt;
        const std::optional<unit> meaning = unit_of(text);
        if (!meaning) return std::nullopt;
        read.kind = word::unit_name;
        read.meaning = *meaning;
        return read;
    }
    const bool negative = text.front() == '-';
    std::string_view body = text;
    if (text.front() == '-' || text.front() == '+') body.remove_prefix(1);
    if (body.empty() || !ascii_digit(body.front())) return std::nullopt;
    if (body.find(':') != std::string_view::npos) {
        const std::optional<std::int64_t> time = time_of_day(body, negative);
        if (!time) return std::nullopt;
        read.kind = word::time_of_day;
        read.microseconds = *time;
        return read;
    }
    if (const std::size_t dash = body.find('-'); dash != std::string_view::npos) {
        /* Years-months: the months below 12, the sign for both. */
        const std::optional<std::int64_t> years = whole_number(body.substr(0, dash), negative);
        const std::string_view month_digits = body.substr(dash + 1);
        const std::optional<std::int64_t> months = whole_number(month_digits, false);
        if (!years || !months || *months >= kMonthsPerYear) return std::nullopt;
        std::int64_t total = 0;
        if (__builtin_mul_overflow(*years, kMonthsPerYear, &total)) return std::nullopt;
        read.kind = word::year_month;
        read.months = total + (negative ? -*months : *months);
        return read;
    }
    std::string_view digits = body;
    if (const std::size_t point = body.find('.'); point != std::string_view::npos) {
        digits = body.substr(0, point);
        const std::string_view fraction = body.substr(point + 1);
        if (!fraction.empty() && !all_digits(fraction)) return std::nullopt;
        read.has_point = true;
        read.fraction = negative ? -fraction_of(fraction) : fraction_of(fraction);
    }
    const std::optional<std::int64_t> whole = whole_number(digits, negative);
    if (!whole) return std::nullopt;
    read.whole = *whole;
    return read;
}

/*
 * How a number of each unit adds up, in the order of `unit`: the part it
 * goes to and how many of that part's units it is, and where its fraction
 * spills: into the time (that many microseconds), into days (that many
 * days, their own fraction into the time), or into months (that many
 * years, rounded to whole months).
 */
struct unit_rule {
    enum part_t { time, days, months } part;
    std::int64_t scale;
    enum spill_t { into_time, into_days, into_months } spill;
    std::int64_t spill_scale;
};
constexpr std::array<unit_rule, 12> kUnitRules{{
    {unit_rule::time, 1, unit_rule::into_time, 1},                                        /* microsecond */
    {unit_rule::time, 1000, unit_rule::into_time, 1000},                                  /* millisecond */
    {unit_rule::time, kMicrosecondsPerSecond, unit_rule::into_time, kMicrosecondsPerSecond}, /* second */
    {unit_rule::time, kMicrosecondsPerMinute, unit_rule::into_time, kMicrosecondsPerMinute}, /* minute */
    {unit_rule::time, kMicrosecondsPerHour, unit_rule::into_time, kMicrosecondsPerHour},  /* hour */
    {unit_rule::days, 1, unit_rule::into_time, kMicrosecondsPerDay},                      /* day */
    {unit_rule::days, 7, unit_rule::into_days, 7},                                        /* week */
    {unit_rule::months, 1, unit_rule::into_days, kDaysPerMonth},                          /* month */
    {unit_rule::months, kMonthsPerYear, unit_rule::into_months, 1},                       /* year */
    {unit_rule::months, 10 * kMonthsPerYear, unit_rule::into_months, 10},                 /* decade */
    {unit_rule::months, 100 * kMonthsPerYear, unit_rule::into_months, 100},               /* century */
    {unit_rule::months, 1000 * kMonthsPerYear, unit_rule::into_months, 1000},             /* millennium */
}};

static_assert(kUnitRules.size() == static_cast<std::size_t>(unit::millennium) + 1);

/* Adds one number in its unit; the mask of the units it gives. */
unsigned add_number(parts& sum, const word& number, unit in) {
    const unit_rule& rule = kUnitRules[static_cast<std::size_t>(in)];
    switch (rule.part) {
        case unit_rule::time: sum.add_product(sum.microseconds, number.whole, rule.scale); break;
        case unit_rule::days: sum.add_days(number.whole, rule.scale); break;
        case unit_rule::months: sum.add_product(sum.months, number.whole, rule.scale); break;
    }
    switch (rule.spill) {
        case unit_rule::into_time: sum.add_fraction_microseconds(number.fraction, rule.spill_scale); break;
        case unit_rule::into_days: sum.add_fraction_days(number.fraction, rule.spill_scale); break;
        case unit_rule::into_months: sum.add_fraction_years(number.fraction, rule.spill_scale); break;
    }
    return in == unit::second && number.fraction != 0 ? kSecondUnits : bit(in);
}

/* ---- writing ------------------------------------------------------------------------ */

void append_number(text& to, std::int64_t value) {
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    to.append(std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
}

/* The largest unit that holds a time exactly. */
struct time_unit {
    std::int64_t microseconds;
    std::string_view name;
};
constexpr std::array<time_unit, 4> kTimeUnits{{
    {kMicrosecondsPerHour, "hour"},
    {kMicrosecondsPerMinute, "minute"},
    {kMicrosecondsPerSecond, "second"},
    {1, "microsecond"},
}};

/* A whole number scaled down by 10^places, written exactly: the sign, the
 * whole part, and the fraction without its trailing zeros. */
text exact_decimal(__int128 value, std::size_t places) {
    const bool negative = value < 0;
    auto magnitude = static_cast<unsigned __int128>(value);
    if (negative) magnitude = -magnitude;
    /* The digits from the right, at least one before the point. */
    std::array<char, 48> digits;
    std::size_t count = 0;
    while (magnitude != 0 || count <= places) {
        digits[count++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    std::size_t last = 0; /* the fraction's digits left after its trailing zeros */
    while (last < places && digits[last] == '0') ++last;
    text written;
    if (negative) written.append("-");
    for (std::size_t i = count; i-- > places;) written.append(std::string_view(&digits[i], 1));
    if (last < places) {
        written.append(".");
        for (std::size_t i = places; i-- > last;) written.append(std::string_view(&digits[i], 1));
    }
    return written;
}

/* The interval negated, as PostgreSQL's minus negates each part; false
 * when a part has no negation in its range. */
bool negate(interval_value& value) {
    if (value.microseconds == std::numeric_limits<std::int64_t>::min() ||
        value.days == std::numeric_limits<std::int32_t>::min() ||
        value.months == std::numeric_limits<std::int32_t>::min())
        return false;
    value.months = -value.months;
    value.days = -value.days;
    value.microseconds = -value.microseconds;
    ++value.negations;
    return true;
}

}  // namespace

std::optional<interval_value> read_interval_literal(std::string_view literal) {
    if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') return std::nullopt;
    const std::string_view content = literal.substr(1, literal.size() - 2);

    /* The words, each unit word right after a number. PostgreSQL takes
     * each unit once, so no interval it reads has 64 words; a longer
     * literal is not read. */
    std::array<word, 64> fixed;
    std::size_t count = 0;
    interval_value value;
    value.content = content;
    bool as_typed = true;
    int month_terms = 0;
    std::string_view rest = content;
    for (std::string_view spelled = next_word(rest); !spelled.empty(); spelled = next_word(rest)) {
        if (count == fixed.size()) return std::nullopt;
        const std::optional<word> read = read_word(spelled);
        if (!read) return std::nullopt;
        const bool after_number = count > 0 && fixed[count - 1].kind == word::number;
        if (read->kind == word::unit_name) {
            if (!after_number) return std::nullopt;
            if (!is_mysql_unit(read->text)) as_typed = false;
            if (is_month_unit(read->text) && (++month_terms > 1 || value.terms != 1)) as_typed = false;
        } else {
            if (read->kind != word::number || read->has_point) as_typed = false;
            ++value.terms;
        }
        if (read->kind == word::number && count > 0 && fixed[count - 1].kind == word::number) as_typed = false;
        fixed[count++] = *read;
    }
    if (count == 0) return std::nullopt;
    if (fixed[count - 1].kind == word::number) as_typed = false;

    /* PostgreSQL reads the words from the right: a unit word names the
     * unit of the number before it, and a number without one takes the
     * unit of the term after it, or seconds at the end; after hours and
     * after a time of day that unit is the day. */
    parts sum;
    unsigned given = 0;
    std::optional<unit> current;
    for (std::size_t i = count; i-- > 0;) {
        const word& at = fixed[i];
        unsigned units = 0;
        switch (at.kind) {
            case word::unit_name:
                current = at.meaning;
                continue;
            case word::time_of_day:
                /* A time of day sets the time: what fractions of days,
                 * weeks or months after it spilled into the time is lost,
                 * as PostgreSQL loses it. */
                sum.microseconds = at.microseconds;
                units = kTimeOfDayUnits;
                current = unit::day;
                break;
            case word::year_month:
                sum.add(sum.months, at.months);
                units = bit(unit::month);
                current = unit::month;
                break;
            case word::number: {
                const unit in = current.value_or(unit::second);
                units = add_number(sum, at, in);
                if (in == unit::hour) current = unit::day;
                break;
            }
        }
        if ((given & units) != 0) return std::nullopt;
        given |= units;
    }
    if (sum.overflow || sum.months < std::numeric_limits<std::int32_t>::min() ||
        sum.months > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    value.months = sum.months;
    value.days = sum.days;
    value.microseconds = sum.microseconds;
    value.as_typed = as_typed;
    value.month_term = month_terms > 0;
    return value;
}

/*
 * The terms, "INTERVAL " first and `joint` between them. A literal whose
 * terms MySQL adds as PostgreSQL does (whole numbers in units MySQL
 * knows, at most one term of months or years and that one first) is
 * written as typed, the plural s of each unit taken off and the sign of
 * each negation put before each number. Any other is written as its
 * months, days and time, in this order, each only when it is not zero.
 */
text interval_terms(const interval_value& value, std::string_view joint) {
    text written;
    auto open_term = [&] { written.append(written.present() ? joint : "INTERVAL "); };
    if (value.as_typed) {
        std::string_view content = value.content;
        for (std::string_view number = next_word(content); !number.empty(); number = next_word(content)) {
            const std::string_view unit_name = singular(next_word(content));
            open_term();
            for (int i = 0; i < value.negations; ++i) written.append("-");
            written.append(number).append(" ").append(unit_name);
        }
        return written;
    }
    if (value.months != 0) {
        open_term();
        append_number(written, value.months);
        written.append(" month");
    }
    if (value.days != 0) {
        open_term();
        append_number(written, value.days);
        written.append(" day");
    }
    if (value.microseconds != 0 || !written.present()) {
        for (const time_unit& in : kTimeUnits) {
            if (value.microseconds % in.microseconds != 0) continue;
            open_term();
            append_number(written, value.microseconds / in.microseconds);
            written.append(" ").append(in.name);
            break;
        }
    }
    return written;
}

text time_of_day_plus(const interval_value& value) {
    constexpr std::int64_t day = 86400000000;
    /* On a day of its own, which the sum may pass into (or back out of),
     * so that the time wraps at midnight; a start of 24:00:00 is the next
     * midnight, as in PostgreSQL. */
    text form;
    form.append("TIME(TIMESTAMP('2000-01-01', $1)");
    const std::int64_t within_day = (value.microseconds % day + day) % day;
    if (within_day != 0) {
        form.append(" + INTERVAL ");
        append_number(form, within_day);
        form.append(" MICROSECOND");
    }
    form.append(")");
    return form;
}

bool interval_leads(const interval_value& value) {
    if (value.as_typed) return value.terms == 1 || !value.month_term;
    const int written = (value.months != 0) + (value.days != 0) + (value.microseconds != 0);
    return written <= 1 || value.months == 0;
}

namespace {

/* The string of a typed interval literal, or of a string literal cast to
 * interval, read; `negations` minus signs applied. */
interval_reading read_literal(const node_const_string* string, int negations) {
    interval_reading reading;
    reading.kind = interval_reading::unreadable;
    const char* literal = string->string;
    std::optional<interval_value> value = read_interval_literal(literal != nullptr ? literal : "");
    if (!value) return reading;
    for (int i = 0; i < negations; ++i)
        if (!negate(*value)) return reading;
    reading.kind = interval_reading::readable;
    reading.value = *value;
    return reading;
}

bool is_cast_to_interval(const node_expression* expression) {
    return expression->cast_expression != nullptr && expression->const_generic == nullptr &&
           expression->function_call == nullptr && expression->column_reference == nullptr &&
           expression->case_expression == nullptr && expression->cast_expression->type == KESTRANE_TYPE_INTERVAL;
}

}  // namespace

/*
 * Walks down parentheses, minus signs and casts to interval to the
 * literal they hold. A cast to interval of an interval is that interval;
 * of anything but a literal it is an interval nothing here can read.
 */
interval_reading read_interval(const node_expression* expression) {
    int negations = 0;
    while (expression != nullptr) {
        if (spine::is_parentheses(expression)) {
            expression = expression->expression_1;
        } else if (spine::is_operation(expression) && std::string_view(expression->operator_) == "operator_uminus") {
            ++negations;
            expression = expression->expression_1;
        } else if (is_cast_to_interval(expression)) {
            interval_reading reading = read_interval(expression->cast_expression);
            if (reading.kind == interval_reading::readable)
                for (int i = 0; i < negations; ++i)
                    if (!negate(reading.value)) reading.kind = interval_reading::unreadable;
            return reading;
        } else {
            const node_const_generic* constant = expression->const_generic;
            if (constant != nullptr && constant->type == KESTRANE_TYPE_INTERVAL && constant->at_time_zone == nullptr &&
                constant->const_string != nullptr)
                return read_literal(constant->const_string, negations);
            break;
        }
    }
    return {};
}

interval_reading read_interval(const node_const_generic* constant) { return read_literal(constant->const_string, 0); }

interval_reading read_interval(const node_cast_expression* cast) {
    if (const node_const_string* literal = string_literal(cast->expression)) return read_literal(literal, 0);
    interval_reading reading = read_interval(cast->expression);
    if (reading.kind == interval_reading::none) reading.kind = interval_reading::unreadable;
    return reading;
}

/*
 * A field of an interval as PostgreSQL gives it: the months are years and
 * months, the days stay days, and the time is hours (as many as there
 * are), minutes, seconds and microseconds, every part with the interval's
 * sign. The epoch counts a year as 365.25 days and a month as 30.
 */
std::optional<text> interval_field(interval_part part, const interval_value& value) {
    const std::int64_t years = value.months / kMonthsPerYear;
    const std::int64_t months = value.months % kMonthsPerYear;
    const std::int64_t hours = value.microseconds / kMicrosecondsPerHour;
    const std::int64_t minutes = value.microseconds % kMicrosecondsPerHour / kMicrosecondsPerMinute;
    const std::int64_t seconds = value.microseconds % kMicrosecondsPerMinute; /* in microseconds */
    switch (part) {
        case interval_part::none: return std::nullopt;
        case interval_part::millennium: return exact_decimal(years / 1000, 0);
        case interval_part::century: return exact_decimal(years / 100, 0);
        case interval_part::decade: return exact_decimal(years / 10, 0);
        case interval_part::year: return exact_decimal(years, 0);
        case interval_part::quarter: return exact_decimal(months / 3 + 1, 0);
        case interval_part::month: return exact_decimal(months, 0);
        case interval_part::day: return exact_decimal(value.days, 0);
        case interval_part::hour: return exact_decimal(hours, 0);
        case interval_part::minute: return exact_decimal(minutes, 0);
        case interval_part::second: return exact_decimal(seconds, 6);
        case interval_part::milliseconds: return exact_decimal(seconds, 3);
        case interval_part::microseconds: return exact_decimal(seconds, 0);
        case interval_part::epoch: {
            constexpr __int128 kSecondsPerYear = 31557600; /* 365.25 days */
            constexpr __int128 kSecondsPerDay = 86400;
            const __int128 seconds_of_days =
                kSecondsPerYear * years + kSecondsPerDay * (kDaysPerMonth * months + value.days);
            return exact_decimal(seconds_of_days * kMicrosecondsPerSecond + value.microseconds, 6);
        }
    }
    return std::nullopt;
}

}  // namespace kestrane::mysql
