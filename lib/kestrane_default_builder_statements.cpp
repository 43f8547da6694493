/*
 * The standard (PostgreSQL) output of statements, clauses, lists, table
 * references and names.
 *
 * Lists are left-recursive chains whose head holds the last element, so
 * every list slot renders the chain of earlier elements first and its own
 * element second (kestrane::render_list).
 */
#include <utility>

#include "kestrane_builder.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_render.h"

using kestrane::blank_join;
using kestrane::list_form;
using kestrane::slot_result;
using kestrane::text;

namespace {

/* An INSERT's column list, handed down its value chain as `data`: the
 * earlier columns go with the earlier values, the column with the value. */
kestrane::list_data split_columns(void* data) {
    // The column list arrives untyped through the value chain's data pointer; the cast assumes
    // that only finish_insert puts a node_identifier_list there.
    auto* columns = static_cast<node_identifier_list*>(data);
    // With no column list, the earlier values and this value both get null data, so values render
    // with no columns.
    if (columns == nullptr) return {nullptr, nullptr};
    // The column chain's head holds the last column, so the earlier columns go to the earlier
    // values and the head's own column to this value, keeping the pairs aligned from the end.
    return {columns->identifier_list, columns->identifier};
}

// Maps a join's type code to its keyword, with a trailing blank so the table text can follow it
// directly; any other code gives a null pointer.
const char* join_keyword(int type) {
    switch (type) {
        case 1: return "CROSS JOIN ";
        case 2: return "INNER JOIN ";
        case 3: return "LEFT OUTER JOIN ";
        case 4: return "RIGHT OUTER JOIN ";
        case 5: return "FULL OUTER JOIN ";
        default: return nullptr;
    }
}

}  // namespace

namespace kestrane {

// Four cases by presence: value and name give "x AS n", a name alone gives "t.*", a value alone is
// kept as is, and neither gives a bare "*".
text select_item_text(text value, text name) {
    if (value.present() && name.present()) return std::move(value) + " AS " + std::move(name);
    if (name.present()) return std::move(name) + ".*";
    if (value.present()) return value;
    return text::copy("*");
}

// The ORDER BY slot comes from the caller's callback, so this one routine serves any builder that
// writes that clause differently; every other slot is rendered here in a fixed order.
build_result* render_select(builder* self, node_select* node, order_by_writer order_by_clause) {
    slot_result result;
    // The select list is the one required slot; without it nothing else is rendered.
    if (!result.ready(node->distinct_select_list)) return result.release();
    text list = result.render(self, node->distinct_select_list);
    text tables = result.render(self, node->tables);
    text where = result.render(self, node->where_clausule);
    text group_by = result.render(self, node->group_by_clausule);
    // The callback gets the same slot_result, so whatever it renders is tracked with the other
    // slots.
    text order_by = order_by_clause(result, self, node);
    text limit = result.render(self, node->limit_clausule);
    text head = "SELECT " + std::move(list);
    /* The clauses after FROM mean nothing without it; the grammar never
     * gives them one, and their texts are dropped if a tree does. */
    if (!tables.present()) return result.finish(std::move(head));
    // The clauses follow FROM in SQL order: tables with their joins, WHERE, GROUP BY with HAVING,
    // ORDER BY, then LIMIT and OFFSET.
    return result.finish(std::move(head) + " FROM " +
                         blank_join(std::move(tables), std::move(where), std::move(group_by),
                                    std::move(order_by), std::move(limit)));
}

build_result* finish_insert(slot_result& result, builder* self, node_insert* node, text table) {
    // The column list is rendered before the values, and the same node is then passed as the
    // values' data, so split_columns can pair each value with its column.
    text columns = result.render(self, node->identifier_list);
    text values = result.render(self, node->values_list, node->identifier_list);
    // Without a column list the row length is not checked, so any number of values is written.
    if (!columns.present()) return result.finish("INSERT INTO " + std::move(table) + " VALUES " + std::move(values));
    // Only the head row of the values is compared, and its count must equal the column list's
    // count: for t (a, b) VALUES (1), 1 against 2 fails the statement.
    const node_expression_or_default_list* row = node->values_list->expression_or_default_list;
    if (row == nullptr || row->count != node->identifier_list->count) {
        // The failure is marked before release, so the caller gets a failed result rather than a
        // partial statement.
        result.fail();
        return result.release();
    }
    return result.finish("INSERT INTO " + std::move(table) + " (" + std::move(columns) + ") VALUES " +
                         std::move(values));
}

}  // namespace kestrane

extern "C" {

/* ---- statements --------------------------------------------------------- */

build_result* kestrane_main_default_builder(builder* self, node_main* node, void*) {
    // The first non-null statement member wins, checked as select, insert, update, delete; a main
    // node with none of them gives a null result.
    if (node->select != nullptr) return kestrane_call_build_select(self, node->select, nullptr);
    if (node->insert != nullptr) return kestrane_call_build_insert(self, node->insert, nullptr);
    if (node->update != nullptr) return kestrane_call_build_update(self, node->update, nullptr);
    if (node->delete_ != nullptr) return kestrane_call_build_delete(self, node->delete_, nullptr);
    return nullptr;
}

build_result* kestrane_select_default_builder(builder* self, node_select* node, void*) {
    // The standard builder just renders the node's own ORDER BY clause.
    return kestrane::render_select(self, node, [](slot_result& result, builder* renderer, node_select* select) {
        return result.render(renderer, select->order_by_clausule);
    });
}

/*
 * With a column list, the value chain is rendered with that list as its
 * data, so that each value meets its column (see the expression_or_default
 * list below), and the statement is written only when both lists hold the
 * same number of elements. A column list counts as present when it gave
 * text, like every other piece of this output.
 */
build_result* kestrane_insert_default_builder(builder* self, node_insert* node, void*) {
    slot_result result;
    // Both the target table and the values are required; the column list is optional.
    if (!result.ready(node->table, node->values_list)) return result.release();
    text table = result.render(self, node->table);
    // Ownership of the table text moves into finish_insert, which writes the whole statement.
    return kestrane::finish_insert(result, self, node, std::move(table));
}

build_result* kestrane_values_list_default_builder(builder* self, node_values_list* node, void* data) {
    slot_result result;
    if (!result.ready(node->expression_or_default_list)) return result.release();
    // The data pointer, which is the column list or null, is passed on unchanged to the row so its
    // items meet their columns.
    text row = result.render(self, node->expression_or_default_list, data);
    return result.finish("(" + std::move(row) + ")");
}

/* `data` is the column list paired with this value chain, or NULL: its
 * chain goes with the earlier values and its own column with this value. */
build_result* kestrane_expression_or_default_list_default_builder(builder* self, node_expression_or_default_list* node, void* data) {
    // split_columns is given as the data splitter, so each step down the chain takes the earlier
    // columns and leaves this item its own.
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(expression_or_default_list, expression_or_default_item),
                                 kestrane::list_form, split_columns);
}

build_result* kestrane_expression_or_default_item_default_builder(builder* self,
                                                                  node_expression_or_default_item* node, void*) {
    slot_result result;
    text value = result.render(self, node->expression);
    // An item with no expression stands for the DEFAULT keyword, as in VALUES (1, DEFAULT).
    return result.finish(value.present() ? std::move(value) : text::copy("DEFAULT"));
}

build_result* kestrane_update_default_builder(builder* self, node_update* node, void*) {
    slot_result result;
    // Table and SET clause are required; WHERE is optional.
    if (!result.ready(node->table, node->set_clausule)) return result.release();
    text table = result.render(self, node->table);
    text set = result.render(self, node->set_clausule);
    text where = result.render(self, node->where_clausule);
    return result.finish("UPDATE " + blank_join(std::move(table), std::move(set), std::move(where)));
}

build_result* kestrane_set_clausule_default_builder(builder* self, node_set_clausule* node, void*) {
    slot_result result;
    if (!result.ready(node->set_list)) return result.release();
    // The SET list is rendered inside the finish call itself, because the ready check has already
    // guaranteed it exists.
    return result.finish("SET " + result.render(self, node->set_list));
}

build_result* kestrane_set_list_default_builder(builder* self, node_set_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(set_list, set_item),
                                 kestrane::list_form);
}

build_result* kestrane_set_item_default_builder(builder* self, node_set_item* node, void*) {
    slot_result result;
    if (!result.ready(node->column_reference, node->expression)) return result.release();
    text column = result.render(self, node->column_reference);
    text value = result.render(self, node->expression);
    // Each assignment is written as "col = value"; the list between items comes from list_form.
    return result.finish(std::move(column) + " = " + std::move(value));
}

build_result* kestrane_delete_default_builder(builder* self, node_delete* node, void*) {
    slot_result result;
    if (!result.ready(node->table)) return result.release();
    text table = result.render(self, node->table);
    text where = result.render(self, node->where_clausule);
    // Only the table is required, so a DELETE without WHERE is written as DELETE FROM t.
    return result.finish("DELETE FROM " + blank_join(std::move(table), std::move(where)));
}

/* ---- FROM and joins ------------------------------------------------------ */

build_result* kestrane_tables_default_builder(builder* self, node_tables* node, void*) {
    slot_result result;
    if (!result.ready(node->tables_list)) return result.release();
    text tables = result.render(self, node->tables_list);
    text joins = result.render(self, node->join_list);
    // The join chain follows the table list after a blank, so "a, b LEFT OUTER JOIN c ON ..."
    // keeps the tables before any join.
    return result.finish(blank_join(std::move(tables), std::move(joins)));
}

build_result* kestrane_tables_list_default_builder(builder* self, node_tables_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(tables_list, table),
                                 kestrane::list_form);
}

build_result* kestrane_table_default_builder(builder* self, node_table* node, void*) {
    slot_result result;
    if (!result.ready(node->identifier)) return result.release();
    text name = result.render(self, node->identifier);
    text alias = result.render(self, node->alias);
    if (!alias.present()) return result.finish(std::move(name));
    // An alias is always introduced with AS, whether or not the input used it.
    return result.finish(std::move(name) + " AS " + std::move(alias));
}

build_result* kestrane_join_list_default_builder(builder* self, node_join_list* node, void* data) {
    // Joins are chained with blank_form, not list_form like the table list, because successive
    // joins follow each other without commas.
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(join_list, join),
                                 kestrane::blank_form);
}

build_result* kestrane_join_default_builder(builder* self, node_join* node, void*) {
    slot_result result;
    if (!result.ready(node->table)) return result.release();
    text table = result.render(self, node->table);
    text condition = result.render(self, node->join_expression);
    // For type 3, table b and condition "ON a.id = b.id", this writes "LEFT OUTER JOIN b ON a.id =
    // b.id".
    text joined = join_keyword(node->type) + blank_join(std::move(table), std::move(condition));
    // NATURAL goes in front of the whole keyword, giving for example "NATURAL INNER JOIN b".
    if (node->natural != 0) joined = "NATURAL " + std::move(joined);
    return result.finish(std::move(joined));
}

/* The join type lives only while the grammar builds a join; it has nothing
 * to write. */
build_result* kestrane_join_type_default_builder(builder*, node_join_type*, void*) { return nullptr; }

build_result* kestrane_join_expression_default_builder(builder* self, node_join_expression* node, void*) {
    slot_result result;
    text condition = result.render(self, node->expression);
    text columns = result.render(self, node->identifier_list);
    // An ON condition takes precedence: when both are present, the USING columns are rendered but
    // dropped.
    if (condition.present()) return result.finish("ON " + std::move(condition));
    if (columns.present()) return result.finish("USING(" + std::move(columns) + ")");
    // With neither an expression nor columns, the join gets no condition text.
    return result.release();
}

/* ---- clauses of a SELECT --------------------------------------------------- */

build_result* kestrane_where_clausule_default_builder(builder* self, node_where_clausule* node, void*) {
    slot_result result;
    if (!result.ready(node->expression)) return result.release();
    return result.finish("WHERE " + result.render(self, node->expression));
}

build_result* kestrane_group_by_clausule_default_builder(builder* self, node_group_by_clausule* node, void*) {
    slot_result result;
    if (!result.ready(node->column_reference_list)) return result.release();
    text columns = result.render(self, node->column_reference_list);
    text having = result.render(self, node->having_clausule);
    // HAVING is rendered only through GROUP BY here, so it follows the grouping columns after a
    // blank.
    return result.finish("GROUP BY " + blank_join(std::move(columns), std::move(having)));
}

build_result* kestrane_having_clausule_default_builder(builder* self, node_having_clausule* node, void*) {
    slot_result result;
    if (!result.ready(node->expression)) return result.release();
    return result.finish("HAVING " + result.render(self, node->expression));
}

build_result* kestrane_order_by_clausule_default_builder(builder* self, node_order_by_clausule* node, void*) {
    slot_result result;
    if (!result.ready(node->order_by_list)) return result.release();
    return result.finish("ORDER BY " + result.render(self, node->order_by_list));
}

build_result* kestrane_order_by_list_default_builder(builder* self, node_order_by_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(order_by_list, order_by_item),
                                 kestrane::list_form);
}

/* The direction is always written, ASC also where the input named none. */
build_result* kestrane_order_by_item_default_builder(builder* self, node_order_by_item* node, void*) {
    slot_result result;
    if (!result.ready(node->expression)) return result.release();
    text key = result.render(self, node->expression);
    // Type 1 gives ASC; every other value, including an unset one, gives DESC.
    return result.finish(std::move(key) + (node->type == 1 ? " ASC" : " DESC"));
}

build_result* kestrane_limit_clausule_default_builder(builder* self, node_limit_clausule* node, void*) {
    slot_result result;
    // Both LIMIT and OFFSET are optional and independent: count 10 with offset 5 gives "LIMIT 10
    // OFFSET 5", and an offset alone gives "OFFSET 5".
    text count = result.render(self, node->const_integer_1);
    text offset = result.render(self, node->const_integer_2);
    if (count.present()) count = "LIMIT " + std::move(count);
    if (offset.present()) offset = "OFFSET " + std::move(offset);
    return result.finish(blank_join(std::move(count), std::move(offset)));
}

/* ---- select list ------------------------------------------------------------ */

build_result* kestrane_distinct_select_list_default_builder(builder* self, node_distinct_select_list* node, void*) {
    slot_result result;
    if (!result.ready(node->select_list)) return result.release();
    text distinct = result.render(self, node->distinct);
    text list = result.render(self, node->select_list);
    // The DISTINCT part, when present, comes before the select list, as in "DISTINCT ON (a) a, b".
    return result.finish(blank_join(std::move(distinct), std::move(list)));
}

build_result* kestrane_distinct_default_builder(builder* self, node_distinct* node, void*) {
    slot_result result;
    text on = result.render(self, node->select_list);
    // A DISTINCT with no ON list is written bare; with columns a and b it gives "DISTINCT ON (a,
    // b)".
    if (!on.present()) return result.finish(text::copy("DISTINCT"));
    return result.finish("DISTINCT ON (" + std::move(on) + ")");
}

build_result* kestrane_select_list_default_builder(builder* self, node_select_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(select_list, select_item),
                                 kestrane::list_form);
}

build_result* kestrane_select_item_default_builder(builder* self, node_select_item* node, void*) {
    slot_result result;
    text value = result.render(self, node->expression);
    text name = result.render(self, node->identifier);
    // select_item_text chooses among the expression, qualified-star and plain-star forms from
    // which parts rendered.
    return result.finish(kestrane::select_item_text(std::move(value), std::move(name)));
}

/* ---- names -------------------------------------------------------------------- */

build_result* kestrane_identifier_list_default_builder(builder* self, node_identifier_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(identifier_list, identifier),
                                 kestrane::list_form);
}

/* Names are written exactly as typed: quoting is neither added nor
 * removed. */
build_result* kestrane_identifier_default_builder(builder*, node_identifier* node, void*) {
    // The identifier is a leaf: no child slots, only its own stored text written by
    // write_identifier.
    return kestrane::render_leaf(node, kestrane::write_identifier);
}

build_result* kestrane_column_reference_list_default_builder(builder* self, node_column_reference_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(column_reference_list, column_reference),
                                 kestrane::list_form);
}

build_result* kestrane_column_reference_default_builder(builder* self, node_column_reference* node, void*) {
    slot_result result;
    // The column name is required; the correlation name is an optional qualifier.
    if (!result.ready(node->column_name)) return result.release();
    text qualifier = result.render(self, node->correlation_name);
    text column = result.render(self, node->column_name);
    if (!qualifier.present()) return result.finish(std::move(column));
    // Qualifier t with column x gives "t.x".
    return result.finish(std::move(qualifier) + "." + std::move(column));
}

}  // extern "C"
