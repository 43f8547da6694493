/*
 * The node kinds of the parse tree, each with its fields in declared order.
 *
 * This list is the one place where the tree's shape is written down. The
 * records, their create and free functions, the builder's node slots with
 * their dispatch functions and the tree view's renderers are all expanded
 * from it, so they can never disagree on which kinds exist or in which order
 * their fields come.
 *
 * It is meant to be included several times, each time with some of the
 * macros below defined; it therefore has no include guard, and it undefines
 * every macro at its end. Every record starts with `int sql_type`, which the
 * list leaves implicit.
 *
 *   KESTRANE_NODE(kind)                     a kind opens: the record node_<kind>
 *   KESTRANE_CHILD(kind, field, child_kind) a pointer to a node_<child_kind>
 *   KESTRANE_INT(kind, field)               an int code
 *   KESTRANE_TEXT(kind, field)              a NUL-terminated heap text the node owns
 *   KESTRANE_NODE_END(kind)                 the kind closes
 *
 * Two field names, `operator` and `delete`, are C++ keywords; an expansion
 * that turns a field into a C++ identifier goes through KESTRANE_FIELD_NAME
 * (lib/kestrane_tree_node.h).
 */

#ifndef KESTRANE_NODE
#define KESTRANE_NODE(kind)
#endif
#ifndef KESTRANE_CHILD
/* Each default is empty, so an inclusion that defines only the macros it needs expands every other
   line of the list to nothing. A child's kind may differ from its field name: the alias of a table
   is an identifier, and a limit clause holds two const_integer children. Many list kinds point to
   their own kind, which makes each list a chain that ends where that pointer is NULL. An
   expression points to expressions through expression_1 to expression_3, so any walk over the tree
   has to recurse through them. */
#define KESTRANE_CHILD(kind, field, child_kind)
#endif
#ifndef KESTRANE_INT
/* INT fields are the only fields that hold no pointer; every other field is either a child node or
   an owned text. They hold codes such as a join's type and natural flag, a cast's target type, a
   trim mode, an aggregate type and a constant's type, and a `count` appears only in
   identifier_list and expression_or_default_list. Because every macro is undefined at the end of
   the list, an includer has to define the macros it wants again before each inclusion, or they
   fall back to these empty forms. */
#define KESTRANE_INT(kind, field)
#endif
#ifndef KESTRANE_TEXT
/* TEXT fields are the node's owned heap texts, so an expansion that frees a record has to release
   each of them along with the children. Numbers in the tree are kept as text: const_integer and
   const_floating store the literal as written, not a parsed value. The `operator` text of an
   expression names which operator the node applies, and `type_name` of const_generic is the only
   TEXT field that is documented as NULL for most nodes of its kind. */
#define KESTRANE_TEXT(kind, field)
#endif
#ifndef KESTRANE_NODE_END
/* Every NODE line has a matching NODE_END with the same kind, and no kind is nested inside
   another, so an expansion can open a record, function body or case in KESTRANE_NODE and close it
   here. Each kind lists at least one field after its opening line, so an expansion that emits
   something per field always emits something for every kind, beyond the implicit sql_type. */
#define KESTRANE_NODE_END(kind)
#endif

/* ---- statements ------------------------------------------------------- */

KESTRANE_NODE(main)
KESTRANE_CHILD(main, select, select)
KESTRANE_CHILD(main, insert, insert)
KESTRANE_CHILD(main, update, update)
KESTRANE_CHILD(main, delete, delete)
KESTRANE_NODE_END(main)

KESTRANE_NODE(select)
KESTRANE_CHILD(select, distinct_select_list, distinct_select_list)
KESTRANE_CHILD(select, tables, tables)
KESTRANE_CHILD(select, where_clausule, where_clausule)
KESTRANE_CHILD(select, group_by_clausule, group_by_clausule)
KESTRANE_CHILD(select, order_by_clausule, order_by_clausule)
KESTRANE_CHILD(select, limit_clausule, limit_clausule)
KESTRANE_NODE_END(select)

KESTRANE_NODE(insert)
KESTRANE_CHILD(insert, table, table)
KESTRANE_CHILD(insert, identifier_list, identifier_list)
KESTRANE_CHILD(insert, values_list, values_list)
KESTRANE_NODE_END(insert)

KESTRANE_NODE(values_list)
KESTRANE_CHILD(values_list, expression_or_default_list, expression_or_default_list)
KESTRANE_NODE_END(values_list)

KESTRANE_NODE(expression_or_default_list)
KESTRANE_INT(expression_or_default_list, count)
KESTRANE_CHILD(expression_or_default_list, expression_or_default_list, expression_or_default_list)
KESTRANE_CHILD(expression_or_default_list, expression_or_default_item, expression_or_default_item)
KESTRANE_NODE_END(expression_or_default_list)

KESTRANE_NODE(expression_or_default_item)
KESTRANE_CHILD(expression_or_default_item, expression, expression)
KESTRANE_NODE_END(expression_or_default_item)

KESTRANE_NODE(update)
KESTRANE_CHILD(update, table, table)
KESTRANE_CHILD(update, set_clausule, set_clausule)
KESTRANE_CHILD(update, where_clausule, where_clausule)
KESTRANE_NODE_END(update)

KESTRANE_NODE(set_clausule)
KESTRANE_CHILD(set_clausule, set_list, set_list)
KESTRANE_NODE_END(set_clausule)

KESTRANE_NODE(set_list)
KESTRANE_CHILD(set_list, set_list, set_list)
KESTRANE_CHILD(set_list, set_item, set_item)
KESTRANE_NODE_END(set_list)

KESTRANE_NODE(set_item)
KESTRANE_CHILD(set_item, column_reference, column_reference)
KESTRANE_CHILD(set_item, expression, expression)
KESTRANE_NODE_END(set_item)

KESTRANE_NODE(delete)
KESTRANE_CHILD(delete, table, table)
KESTRANE_CHILD(delete, where_clausule, where_clausule)
KESTRANE_NODE_END(delete)

/* ---- SELECT clauses, tables and joins ---------------------------------- */

KESTRANE_NODE(distinct_select_list)
KESTRANE_CHILD(distinct_select_list, distinct, distinct)
KESTRANE_CHILD(distinct_select_list, select_list, select_list)
KESTRANE_NODE_END(distinct_select_list)

KESTRANE_NODE(tables)
KESTRANE_CHILD(tables, tables_list, tables_list)
KESTRANE_CHILD(tables, join_list, join_list)
KESTRANE_NODE_END(tables)

/* The table and join lists declare their item before the chain. */
KESTRANE_NODE(tables_list)
KESTRANE_CHILD(tables_list, table, table)
KESTRANE_CHILD(tables_list, tables_list, tables_list)
KESTRANE_NODE_END(tables_list)

KESTRANE_NODE(table)
KESTRANE_CHILD(table, identifier, identifier)
KESTRANE_CHILD(table, alias, identifier)
KESTRANE_NODE_END(table)

KESTRANE_NODE(join_list)
KESTRANE_CHILD(join_list, join, join)
KESTRANE_CHILD(join_list, join_list, join_list)
KESTRANE_NODE_END(join_list)

KESTRANE_NODE(join)
KESTRANE_INT(join, type)
KESTRANE_INT(join, natural)
KESTRANE_CHILD(join, table, table)
KESTRANE_CHILD(join, join_expression, join_expression)
KESTRANE_NODE_END(join)

KESTRANE_NODE(join_type)
KESTRANE_INT(join_type, type)
KESTRANE_NODE_END(join_type)

KESTRANE_NODE(join_expression)
KESTRANE_CHILD(join_expression, expression, expression)
KESTRANE_CHILD(join_expression, identifier_list, identifier_list)
KESTRANE_NODE_END(join_expression)

KESTRANE_NODE(where_clausule)
KESTRANE_CHILD(where_clausule, expression, expression)
KESTRANE_NODE_END(where_clausule)

KESTRANE_NODE(group_by_clausule)
KESTRANE_CHILD(group_by_clausule, column_reference_list, column_reference_list)
KESTRANE_CHILD(group_by_clausule, having_clausule, having_clausule)
KESTRANE_NODE_END(group_by_clausule)

KESTRANE_NODE(having_clausule)
KESTRANE_CHILD(having_clausule, expression, expression)
KESTRANE_NODE_END(having_clausule)

KESTRANE_NODE(order_by_clausule)
KESTRANE_CHILD(order_by_clausule, order_by_list, order_by_list)
KESTRANE_NODE_END(order_by_clausule)

KESTRANE_NODE(order_by_list)
KESTRANE_CHILD(order_by_list, order_by_list, order_by_list)
KESTRANE_CHILD(order_by_list, order_by_item, order_by_item)
KESTRANE_NODE_END(order_by_list)

KESTRANE_NODE(order_by_item)
KESTRANE_INT(order_by_item, type)
KESTRANE_CHILD(order_by_item, expression, expression)
KESTRANE_NODE_END(order_by_item)

KESTRANE_NODE(limit_clausule)
KESTRANE_CHILD(limit_clausule, const_integer_1, const_integer)
KESTRANE_CHILD(limit_clausule, const_integer_2, const_integer)
KESTRANE_NODE_END(limit_clausule)

KESTRANE_NODE(distinct)
KESTRANE_CHILD(distinct, select_list, select_list)
KESTRANE_NODE_END(distinct)

KESTRANE_NODE(select_list)
KESTRANE_CHILD(select_list, select_list, select_list)
KESTRANE_CHILD(select_list, select_item, select_item)
KESTRANE_NODE_END(select_list)

/* ---- expressions ------------------------------------------------------- */

KESTRANE_NODE(expression)
KESTRANE_CHILD(expression, const_generic, const_generic)
KESTRANE_TEXT(expression, operator)
KESTRANE_CHILD(expression, column_reference, column_reference)
KESTRANE_CHILD(expression, expression_1, expression)
KESTRANE_CHILD(expression, expression_2, expression)
KESTRANE_CHILD(expression, expression_3, expression)
KESTRANE_CHILD(expression, const_boolean, const_boolean)
KESTRANE_CHILD(expression, escape, escape)
KESTRANE_CHILD(expression, function_call, function_call)
KESTRANE_CHILD(expression, cast_expression, cast_expression)
KESTRANE_CHILD(expression, overlaps_expression_1, overlaps_expression)
KESTRANE_CHILD(expression, overlaps_expression_2, overlaps_expression)
KESTRANE_CHILD(expression, case_expression, case_expression)
KESTRANE_NODE_END(expression)

KESTRANE_NODE(case_expression)
KESTRANE_CHILD(case_expression, expression, expression)
KESTRANE_CHILD(case_expression, when_list, when_list)
KESTRANE_CHILD(case_expression, else_clausule, else_clausule)
KESTRANE_NODE_END(case_expression)

KESTRANE_NODE(when_list)
KESTRANE_CHILD(when_list, when_list, when_list)
KESTRANE_CHILD(when_list, when_item, when_item)
KESTRANE_NODE_END(when_list)

KESTRANE_NODE(when_item)
KESTRANE_CHILD(when_item, expression_1, expression)
KESTRANE_CHILD(when_item, expression_2, expression)
KESTRANE_NODE_END(when_item)

KESTRANE_NODE(else_clausule)
KESTRANE_CHILD(else_clausule, expression, expression)
KESTRANE_NODE_END(else_clausule)

KESTRANE_NODE(overlaps_expression)
KESTRANE_CHILD(overlaps_expression, expression_1, expression)
KESTRANE_CHILD(overlaps_expression, expression_2, expression)
KESTRANE_NODE_END(overlaps_expression)

KESTRANE_NODE(cast_expression)
KESTRANE_CHILD(cast_expression, expression, expression)
KESTRANE_INT(cast_expression, type)
KESTRANE_NODE_END(cast_expression)

/* ---- constants --------------------------------------------------------- */

KESTRANE_NODE(const_generic)
KESTRANE_CHILD(const_generic, const_boolean, const_boolean)
KESTRANE_CHILD(const_generic, const_string, const_string)
KESTRANE_CHILD(const_generic, const_integer, const_integer)
KESTRANE_CHILD(const_generic, const_floating, const_floating)
KESTRANE_INT(const_generic, type)
KESTRANE_CHILD(const_generic, at_time_zone, at_time_zone)
/* The type name of a typed literal, as typed, when it names none of the
 * library's types (`type` is then 0); NULL for every other constant. */
KESTRANE_TEXT(const_generic, type_name)
KESTRANE_NODE_END(const_generic)

KESTRANE_NODE(at_time_zone)
KESTRANE_INT(at_time_zone, type)
KESTRANE_CHILD(at_time_zone, const_string, const_string)
KESTRANE_NODE_END(at_time_zone)

KESTRANE_NODE(const_string)
KESTRANE_TEXT(const_string, string)
KESTRANE_NODE_END(const_string)

KESTRANE_NODE(const_integer)
KESTRANE_TEXT(const_integer, integer)
KESTRANE_NODE_END(const_integer)

KESTRANE_NODE(const_floating)
KESTRANE_TEXT(const_floating, floating)
KESTRANE_NODE_END(const_floating)

KESTRANE_NODE(escape)
KESTRANE_TEXT(escape, string)
KESTRANE_NODE_END(escape)

KESTRANE_NODE(const_boolean)
KESTRANE_INT(const_boolean, value)
KESTRANE_NODE_END(const_boolean)

/* ---- select items, identifiers and columns ----------------------------- */

KESTRANE_NODE(select_item)
KESTRANE_CHILD(select_item, expression, expression)
KESTRANE_CHILD(select_item, identifier, identifier)
KESTRANE_NODE_END(select_item)

KESTRANE_NODE(identifier_list)
KESTRANE_INT(identifier_list, count)
KESTRANE_CHILD(identifier_list, identifier_list, identifier_list)
KESTRANE_CHILD(identifier_list, identifier, identifier)
KESTRANE_NODE_END(identifier_list)

KESTRANE_NODE(identifier)
KESTRANE_TEXT(identifier, name)
KESTRANE_NODE_END(identifier)

KESTRANE_NODE(column_reference_list)
KESTRANE_CHILD(column_reference_list, column_reference_list, column_reference_list)
KESTRANE_CHILD(column_reference_list, column_reference, column_reference)
KESTRANE_NODE_END(column_reference_list)

KESTRANE_NODE(column_reference)
KESTRANE_CHILD(column_reference, column_name, identifier)
KESTRANE_CHILD(column_reference, correlation_name, identifier)
KESTRANE_NODE_END(column_reference)

/* ---- function calls and their argument forms --------------------------- */

KESTRANE_NODE(function_call)
KESTRANE_CHILD(function_call, function_name, identifier)
KESTRANE_CHILD(function_call, expressions_list, expressions_list)
KESTRANE_CHILD(function_call, agregate_expression, agregate_expression)
KESTRANE_CHILD(function_call, using_argument, using_argument)
KESTRANE_CHILD(function_call, placing_from_for_argument, placing_from_for_argument)
KESTRANE_CHILD(function_call, in_argument, in_argument)
KESTRANE_CHILD(function_call, from_for_argument, from_for_argument)
KESTRANE_CHILD(function_call, trim_argument, trim_argument)
KESTRANE_NODE_END(function_call)

KESTRANE_NODE(using_argument)
KESTRANE_CHILD(using_argument, expression, expression)
KESTRANE_CHILD(using_argument, identifier, identifier)
KESTRANE_NODE_END(using_argument)

KESTRANE_NODE(placing_from_for_argument)
KESTRANE_CHILD(placing_from_for_argument, expression_1, expression)
KESTRANE_CHILD(placing_from_for_argument, expression_2, expression)
KESTRANE_CHILD(placing_from_for_argument, expression_3, expression)
KESTRANE_CHILD(placing_from_for_argument, expression_4, expression)
KESTRANE_NODE_END(placing_from_for_argument)

KESTRANE_NODE(in_argument)
KESTRANE_CHILD(in_argument, expression_1, expression)
KESTRANE_CHILD(in_argument, expression_2, expression)
KESTRANE_NODE_END(in_argument)

KESTRANE_NODE(from_for_argument)
KESTRANE_CHILD(from_for_argument, expression_1, expression)
KESTRANE_CHILD(from_for_argument, expression_2, expression)
KESTRANE_CHILD(from_for_argument, expression_3, expression)
KESTRANE_NODE_END(from_for_argument)

KESTRANE_NODE(trim_argument)
KESTRANE_INT(trim_argument, mode)
KESTRANE_CHILD(trim_argument, expression_1, expression)
KESTRANE_CHILD(trim_argument, expression_2, expression)
KESTRANE_NODE_END(trim_argument)

KESTRANE_NODE(expressions_list)
KESTRANE_CHILD(expressions_list, expressions_list, expressions_list)
KESTRANE_CHILD(expressions_list, expression, expression)
KESTRANE_NODE_END(expressions_list)

KESTRANE_NODE(agregate_expression)
KESTRANE_INT(agregate_expression, type)
KESTRANE_CHILD(agregate_expression, expression, expression)
KESTRANE_NODE_END(agregate_expression)

#undef KESTRANE_NODE
#undef KESTRANE_CHILD
#undef KESTRANE_INT
#undef KESTRANE_TEXT
#undef KESTRANE_NODE_END
