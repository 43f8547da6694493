// Comparing the rows two servers returned for the same question: what is
// only display (how a boolean, a number or a fraction of a second is
// printed, the order of rows nobody asked to order) is normalised away;
// every other difference is a difference of meaning.
#ifndef KESTRANE_TESTS_SERVER_RESULTS_H
#define KESTRANE_TESTS_SERVER_RESULTS_H

#include <string>
#include <vector>

#include "server_clients.h"

namespace kestrane_servers {

/* Whether two values mean the same:
 *   - NULL equals NULL only (never the empty text);
 *   - the booleans t, true and TRUE are 1, and f, false and FALSE are 0;
 *   - numbers compare by value: leading and trailing zeros, a plus sign and
 *     an exponent are display; a number printed with 16 or more significant
 *     digits, or with an exponent, is a float and may differ from the other
 *     in its last digits (relative difference up to 1e-12);
 *   - in a time of day (hh:mm:ss.ffffff, also inside a timestamp) trailing
 *     zeros of the fraction are display, and a timestamp at midnight
 *     (2004-01-01 00:00:00) is its date (2004-01-01);
 *   - all else compares as text, byte for byte. */
bool same_value(const Cell& left, const Cell& right);

/* Whether two results are the same rows: in the order given when `ordered`,
 * else as multisets. */
bool same_rows(std::vector<Row> left, std::vector<Row> right, bool ordered);

/* The rows for a message: one line each, values between bars, NULL as NULL;
 * at most `limit` rows, then how many more. */
std::string show_rows(const std::vector<Row>& rows, std::size_t limit = 12);

}  // namespace kestrane_servers

#endif
