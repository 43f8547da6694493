/*
 * Builds parse trees by hand, linked the way the grammar links them, for
 * tests and benchmarks that render trees without parsing text. Every
 * function returns a new node that the caller owns (or hands to a parent).
 */
#ifndef KESTRANE_TESTS_TREE_FACTORY_H
#define KESTRANE_TESTS_TREE_FACTORY_H

#include <cstring>
#include <initializer_list>
#include <string>

#include "kestrane_tree_node.h"
#include "kestrane_types.h"

namespace tree {

/* A new zero-filled node of the record type `Node`. */
template <typename Node>
Node* make();
// Each KESTRANE_NODE(kind) in the included list becomes a specialization of make that calls that
// kind's create function; make has no general definition, so asking for any other type fails at
// link time.
#define KESTRANE_NODE(kind) \
    template <>             \
    inline node_##kind* make<node_##kind>() { return kestrane_node_##kind##_create(); }
#include "kestrane_structure.h"

/* Frees a node with its subtree. */
#define KESTRANE_NODE(kind) \
    inline void release(node_##kind* node) { kestrane_node_##kind##_free(node); }
#include "kestrane_structure.h"

// The name is copied with strdup, so the node owns its own text; name must not be null.
inline node_identifier* id(const char* name) {
    node_identifier* made = make<node_identifier>();
    made->name = strdup(name);
    return made;
}

// With no qualifier, correlation_name keeps the null it was created with; column_reference("a",
// "t") stands for t.a.
inline node_column_reference* column_reference(const char* name, const char* qualifier = nullptr) {
    node_column_reference* made = make<node_column_reference>();
    made->column_name = id(name);
    if (qualifier != nullptr) made->correlation_name = id(qualifier);
    return made;
}

// Wraps the reference in an expression, the form that operators, items and calls take.
inline node_expression* col(const char* name, const char* qualifier = nullptr) {
    node_expression* made = make<node_expression>();
    made->column_reference = column_reference(name, qualifier);
    return made;
}

// The text is stored exactly as given, quotes included only if the caller writes them.
inline node_const_string* string_literal(const char* quoted) {
    node_const_string* made = make<node_const_string>();
    made->string = strdup(quoted);
    return made;
}

// The digits stay text; nothing converts them to a number.
inline node_const_integer* integer_literal(const char* digits) {
    node_const_integer* made = make<node_const_integer>();
    made->integer = strdup(digits);
    return made;
}

inline node_const_boolean* boolean_literal(int value) {
    node_const_boolean* made = make<node_const_boolean>();
    made->value = value;
    return made;
}

// Shared wrapper for num, str, flt, boolean, null and typed, each of which fills one slot of a
// fresh const_generic.
inline node_expression* constant(node_const_generic* generic) {
    node_expression* made = make<node_expression>();
    made->const_generic = generic;
    return made;
}

inline node_expression* num(const char* digits) {
    node_const_generic* generic = make<node_const_generic>();
    generic->const_integer = integer_literal(digits);
    return constant(generic);
}

inline node_expression* str(const char* quoted) {
    node_const_generic* generic = make<node_const_generic>();
    generic->const_string = string_literal(quoted);
    return constant(generic);
}

inline node_expression* flt(const char* number) {
    node_const_generic* generic = make<node_const_generic>();
    generic->const_floating = make<node_const_floating>();
    generic->const_floating->floating = strdup(number);
    return constant(generic);
}

inline node_expression* boolean(int value) {
    node_const_generic* generic = make<node_const_generic>();
    generic->const_boolean = boolean_literal(value);
    return constant(generic);
}

// A const_generic with every slot left zero.
inline node_expression* null() { return constant(make<node_const_generic>()); }

// The zone type is stored as given, and the zone string goes through string_literal.
inline node_at_time_zone* zone(int type, const char* quoted) {
    node_at_time_zone* made = make<node_at_time_zone>();
    made->type = type;
    made->const_string = string_literal(quoted);
    return made;
}

/* A typed literal: the type name as the grammar converts it, the string,
 * and an optional AT ... ZONE part. */
inline node_expression* typed(const char* type_name, const char* quoted, node_at_time_zone* at = nullptr) {
    // const_cast only matches the char* parameter of kestrane_string_to_type.
    node_const_generic* generic = make<node_const_generic>();
    generic->type = kestrane_string_to_type(const_cast<char*>(type_name));
    generic->const_string = string_literal(quoted);
    generic->at_time_zone = at;
    return constant(generic);
}

/* An operator expression named "operator_" + `name`. */
inline node_expression* op(const char* name, node_expression* first, node_expression* second = nullptr,
                           node_expression* third = nullptr) {
    // op("equal", a, b) stores "operator_equal"; the name is built in a temporary std::string and
    // copied so the node owns it. Operands not given stay null.
    node_expression* made = make<node_expression>();
    made->operator_ = strdup((std::string("operator_") + name).c_str());
    made->expression_1 = first;
    made->expression_2 = second;
    made->expression_3 = third;
    return made;
}

// Only expression_1 is set and operator_ stays null, which sets it apart from an op node.
inline node_expression* paren(node_expression* inner) {
    node_expression* made = make<node_expression>();
    made->expression_1 = inner;
    return made;
}

// The type name is converted with kestrane_string_to_type, as in typed.
inline node_expression* cast(node_expression* value, const char* type_name) {
    node_expression* made = make<node_expression>();
    made->cast_expression = make<node_cast_expression>();
    made->cast_expression->expression = value;
    made->cast_expression->type = kestrane_string_to_type(const_cast<char*>(type_name));
    return made;
}

/* Appends an item to a left-recursive chain of `List` (NULL for an empty
 * one) and returns the new head, which holds the last item. */
template <typename List, typename Item>
List* append(List* head, List* List::*link, Item* List::*slot, Item* item) {
    // The new node links to the old head, so appending a, b and c gives a head holding c that
    // leads to b and then a; a null head gives a one-node chain with a null link.
    List* next = make<List>();
    next->*link = head;
    next->*slot = item;
    return next;
}

// Appends the items in order; an empty list returns null. {a, b} gives a head holding b whose link
// holds a.
template <typename List, typename Item>
List* chain(List* List::*link, Item* List::*slot, std::initializer_list<Item*> items) {
    List* head = nullptr;
    for (Item* item : items) head = append(head, link, slot, item);
    return head;
}

inline node_expressions_list* arguments(std::initializer_list<node_expression*> items) {
    return chain(&node_expressions_list::expressions_list, &node_expressions_list::expression, items);
}

/* A call name(arguments...) with a plain argument list, or name() without
 * arguments. */
inline node_function_call* call_node(const char* name, std::initializer_list<node_expression*> items = {}) {
    // Without items expressions_list stays null, giving name().
    node_function_call* made = make<node_function_call>();
    made->function_name = id(name);
    if (items.size() != 0) made->expressions_list = arguments(items);
    return made;
}

inline node_expression* call(node_function_call* function) {
    node_expression* made = make<node_expression>();
    made->function_call = function;
    return made;
}

// Builds the call node and wraps it in an expression in one step.
inline node_expression* call(const char* name, std::initializer_list<node_expression*> items = {}) {
    return call(call_node(name, items));
}

// The condition goes in expression_1 and the value in expression_2.
inline node_when_item* when(node_expression* condition, node_expression* value) {
    node_when_item* made = make<node_when_item>();
    made->expression_1 = condition;
    made->expression_2 = value;
    return made;
}

/* CASE [operand] WHEN ... [ELSE otherwise] END */
inline node_expression* case_of(node_expression* operand, std::initializer_list<node_when_item*> whens,
                                node_expression* otherwise = nullptr) {
    // A null operand leaves the CASE without one; the ELSE node is made only when otherwise is
    // given, so no empty ELSE is linked.
    node_expression* made = make<node_expression>();
    made->case_expression = make<node_case_expression>();
    made->case_expression->expression = operand;
    made->case_expression->when_list = chain(&node_when_list::when_list, &node_when_list::when_item, whens);
    if (otherwise != nullptr) {
        made->case_expression->else_clausule = make<node_else_clausule>();
        made->case_expression->else_clausule->expression = otherwise;
    }
    return made;
}

// The alias is optional; without it identifier stays null.
inline node_select_item* item(node_expression* value, const char* alias = nullptr) {
    node_select_item* made = make<node_select_item>();
    made->expression = value;
    if (alias != nullptr) made->identifier = id(alias);
    return made;
}

/* The item *: neither expression nor name. */
inline node_select_item* star() { return make<node_select_item>(); }

inline node_select_list* select_list(std::initializer_list<node_select_item*> items) {
    return chain(&node_select_list::select_list, &node_select_list::select_item, items);
}

// The alias is optional, as for items.
inline node_table* table(const char* name, const char* alias = nullptr) {
    node_table* made = make<node_table>();
    made->identifier = id(name);
    if (alias != nullptr) made->alias = id(alias);
    return made;
}

/* SELECT list [FROM tables_list]; the caller adds further clauses. */
inline node_select* select(node_select_list* list, std::initializer_list<node_table*> from = {}) {
    // distinct_select_list is always made, but tables only when from has entries, so SELECT
    // without FROM has a null tables field.
    node_select* made = make<node_select>();
    made->distinct_select_list = make<node_distinct_select_list>();
    made->distinct_select_list->select_list = list;
    if (from.size() != 0) {
        made->tables = make<node_tables>();
        made->tables->tables_list = chain(&node_tables_list::tables_list, &node_tables_list::table, from);
    }
    return made;
}

// Wraps the select as the statement's root node.
inline node_main* statement(node_select* select) {
    node_main* made = make<node_main>();
    made->select = select;
    return made;
}

}  // namespace tree

#endif
