/*
 * What the standard slot functions share between their sources (C++ only,
 * not exported).
 */
#ifndef KESTRANE_DEFAULT_BUILDER_INTERNAL_H
#define KESTRANE_DEFAULT_BUILDER_INTERNAL_H

#include <string_view>

#include "kestrane_builder.h"
#include "kestrane_render.h"

namespace kestrane {

/* A builder's slot for one operator; all operator slots have one type. */
using operator_slot = kestrane_build_operator_multiplicity_function builder::*;

/* The operator slot that an expression's operator name names: the first in
 * slot order whose "operator_" + name equals it exactly (whole text, letter
 * case included); NULL when none does. */
operator_slot find_operator_slot(const char* name);

/* A select item from its expression's text and its name's text: "value AS
 * name", "name.*" for the name alone (table.*), the value alone, or "*"
 * when neither is there. */
text select_item_text(text value, text name);

/* The date field of a thousandth of a second: the dialect's word for it
 * has one l, PostgreSQL's two; either names the field. */
inline constexpr std::string_view dialect_milliseconds = "miliseconds";
inline constexpr std::string_view postgresql_milliseconds = "milliseconds";

/* Writes a SELECT's ORDER BY clause: its text (absent for none), its
 * codes merged into `result`. */
using order_by_writer = text (*)(slot_result& result, builder* self, node_select* select);

/* The standard SELECT, its ORDER BY clause written by `order_by_clause`
 * in its turn (after GROUP BY, before LIMIT), so that a dialect that sorts
 * otherwise can write that clause, knowing the select list, and keep the
 * rest. */
build_result* render_select(builder* self, node_select* node, order_by_writer order_by_clause);

/* The standard INSERT once its table is rendered (`table` its text, whose
 * codes `result` holds): the column list, the values and their pairing, so
 * that a dialect can write the table otherwise and keep the rest. */
build_result* finish_insert(slot_result& result, builder* self, node_insert* node, text table);

/*
 * The name of a call, for a function slot that writes it (MySQL's log of
 * two arguments): as the standard function-call slot rendered it through
 * the identifier slot before it handed the call over, so that the name is
 * rendered once; rendered now, through the identifier slot, when the
 * function slot was reached some other way. The name's code is merged
 * into `result` either way.
 */
text call_name(slot_result& result, builder* self, node_function_call* call);

/* The argument text of a call as the standard function-call slot writes
 * it: every argument form present rendered (for its code), the first that
 * produced text taken. */
text call_arguments(slot_result& result, builder* self, node_function_call* call);

}  // namespace kestrane

#endif
