/*
 * What the MySQL slot functions share between their sources (C++ only, not
 * exported): how a slot fails with a detailed code, and the conversion of a
 * rendered text to a MySQL type.
 *
 * A construct that MySQL cannot express makes its slot return code -3 and
 * leave the reason in mysql_error_code, so that the library can say both
 * "can not translate" and why. The last slot that fails in a translation
 * names the reason.
 */
#ifndef KESTRANE_MYSQL_INTERNAL_H
#define KESTRANE_MYSQL_INTERNAL_H

#include <optional>
#include <string_view>

#include "kestrane_mysql_builder.h"
#include "kestrane_render.h"

namespace kestrane::mysql {

/* The code of a result that MySQL cannot express. */
inline constexpr int untranslatable = -3;

/* Marks `result` as untranslatable for the reason `detail` (one of the
 * negative codes of mysql_error_descriptions), keeping whatever text the
 * slot still gives it. */
inline void mark_failed(slot_result& result, int detail) {
    mysql_error_code = detail;
    result.fail(untranslatable);
}

/* The whole failure of a slot: untranslatable for the reason `detail`, and
 * no text. */
inline build_result* fail(slot_result& result, int detail) {
    mark_failed(result, detail);
    return result.release();
}

/* A failure for which no detailed code exists: code -3, no text, and
 * mysql_error_code left as it stands. */
inline build_result* refuse(slot_result& result) {
    result.fail(untranslatable);
    return result.release();
}

/*
 * `expression` (the MySQL text of a value whose SQL type is `type_from`,
 * or -1 when none is claimed) converted to the SQL type `type_to`: a CAST
 * to the MySQL type, the text unchanged, or for INTERVAL the MySQL interval
 * terms of a quoted interval literal. Empty (nothing) when the text cannot
 * be converted: only an INTERVAL target refuses, for a text that is not a
 * quoted interval literal.
 */
std::optional<text> cast(text expression, int type_from, int type_to);

/* Ends a slot whose text is `expression` converted by `cast`: the result
 * keeps the codes its children gave it, and a refused conversion makes it
 * untranslatable without text. */
build_result* finish_cast(slot_result& result, text expression, int type_from, int type_to);

/* An interval as the cast writes it ("INTERVAL " and terms joined by
 * " + INTERVAL "), each term negated; nothing for any other text. */
std::optional<text> negated_interval(std::string_view interval);

}  // namespace kestrane::mysql

#endif
