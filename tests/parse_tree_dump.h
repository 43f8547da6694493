// A compact one-line text of a parse tree, for comparing trees in tests.
//
//   kind(field=value, ...)   a node with its non-empty fields in declared order
//   [a, b, c]                a list, items in input order
//   a  t.a  'x'  42  1.5     identifiers, column references and literals
//   NULL TRUE FALSE UNKNOW   constants and truth values
//   addition(a, b)           an operator, its operands in order, other parts named
//   (a)                      a parenthesised expression
//
// A node that does not have the shape its short form stands for falls back
// to the full kind(field=...) form, so the short forms never hide a field.
#ifndef KESTRANE_TESTS_PARSE_TREE_DUMP_H
#define KESTRANE_TESTS_PARSE_TREE_DUMP_H

#include <string>
#include <string_view>
#include <vector>

#include "kestrane_tree_node.h"

namespace kestrane_test {

struct DumpedField {
    std::string_view name;
    std::string value;
};

// The parts of one node: its set fields, and for a list the items of the
// whole chain up to and including its own.
struct DumpedNode {
    std::string_view kind_name;
    bool is_list = false;
    std::vector<std::string> items;
    std::vector<DumpedField> fields;
};

struct DumpedNode;
#define KESTRANE_NODE(kind)                    \
    std::string dump(const node_##kind* node); \
    DumpedNode collect(const node_##kind* node);
#include "kestrane_structure.h"

inline std::string join(const std::vector<std::string>& parts, std::string_view separator = ", ") {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

inline std::string full_form(const DumpedNode& node) {
    std::vector<std::string> parts;
    for (const auto& field : node.fields) parts.push_back(std::string(field.name) + "=" + field.value);
    return std::string(node.kind_name) + "(" + join(parts) + ")";
}

#define KESTRANE_NODE(kind)                                  \
    inline DumpedNode collect(const node_##kind* node) {     \
        DumpedNode result;                                   \
        result.kind_name = #kind;
#define KESTRANE_CHILD(kind, field, child_kind)                                        \
        if (std::string_view(#field) == #kind) {                                      \
            result.is_list = true;                                                    \
            if (node->KESTRANE_FIELD_NAME(field) != nullptr)                          \
                result.items = collect(node->KESTRANE_FIELD_NAME(field)).items;       \
        } else if (node->KESTRANE_FIELD_NAME(field) != nullptr) {                     \
            result.fields.push_back({#field, dump(node->KESTRANE_FIELD_NAME(field))}); \
        }
#define KESTRANE_INT(kind, field) \
        if (node->field != 0) result.fields.push_back({#field, std::to_string(node->field)});
#define KESTRANE_TEXT(kind, field)            \
        if (node->KESTRANE_FIELD_NAME(field) != nullptr) \
            result.fields.push_back({#field, node->KESTRANE_FIELD_NAME(field)});
#define KESTRANE_NODE_END(kind)                                          \
        if (result.is_list) {                                            \
            std::vector<std::string> own;                                \
            for (const auto& field : result.fields) own.push_back(field.value); \
            result.items.push_back(join(own, " "));                      \
        }                                                                \
        return result;                                                   \
    }
#include "kestrane_structure.h"

// The short form of a node whose fields are exactly `names`, in order.
inline bool has_exactly(const DumpedNode& node, std::initializer_list<std::string_view> names) {
    if (node.fields.size() != names.size()) return false;
    std::size_t i = 0;
    for (std::string_view name : names)
        if (node.fields[i++].name != name) return false;
    return true;
}

inline std::string dump_expression(const node_expression* node) {
    const DumpedNode parts = collect(node);
    constexpr std::string_view prefix = "operator_";
    if (node->operator_ != nullptr) {
        const std::string_view name = node->operator_;
        if (name.substr(0, prefix.size()) != prefix) return full_form(parts);
        std::vector<std::string> operands;
        for (const auto& field : parts.fields) {
            if (field.name == "operator") continue;
            if (field.name.substr(0, 11) == "expression_")
                operands.push_back(field.value);
            else
                operands.push_back(std::string(field.name) + "=" + field.value);
        }
        return std::string(name.substr(prefix.size())) + "(" + join(operands) + ")";
    }
    if (has_exactly(parts, {"expression_1"})) return "(" + parts.fields[0].value + ")";
    for (std::string_view leaf : {"const_generic", "column_reference", "function_call", "cast_expression", "case_expression"})
        if (has_exactly(parts, {leaf})) return parts.fields[0].value;
    return full_form(parts);
}

inline std::string dump_node(const node_identifier* node) {
    return node->name != nullptr ? node->name : full_form(collect(node));
}
inline std::string dump_node(const node_const_string* node) {
    return node->string != nullptr ? node->string : full_form(collect(node));
}
inline std::string dump_node(const node_const_integer* node) {
    return node->integer != nullptr ? node->integer : full_form(collect(node));
}
inline std::string dump_node(const node_const_floating* node) {
    return node->floating != nullptr ? node->floating : full_form(collect(node));
}
inline std::string dump_node(const node_escape* node) {
    return node->string != nullptr ? node->string : full_form(collect(node));
}
inline std::string dump_node(const node_const_boolean* node) {
    static const char* const names[] = {"TRUE", "FALSE", "UNKNOW"};
    return node->value >= 1 && node->value <= 3 ? names[node->value - 1] : full_form(collect(node));
}
inline std::string dump_node(const node_column_reference* node) {
    const DumpedNode parts = collect(node);
    if (has_exactly(parts, {"column_name"})) return parts.fields[0].value;
    if (has_exactly(parts, {"column_name", "correlation_name"}))
        return parts.fields[1].value + "." + parts.fields[0].value;
    return full_form(parts);
}
// A plain literal shows as the literal, NULL as NULL; a typed literal keeps
// the full form.
inline std::string dump_node(const node_const_generic* node) {
    const DumpedNode parts = collect(node);
    if (parts.fields.empty()) return "NULL";
    if (parts.fields.size() == 1 && parts.fields[0].name != "type" && parts.fields[0].name != "at_time_zone")
        return parts.fields[0].value;
    return full_form(parts);
}
inline std::string dump_node(const node_expression* node) { return dump_expression(node); }

template <typename Node>
std::string dump_node(const Node* node) {
    const DumpedNode parts = collect(node);
    return parts.is_list ? "[" + join(parts.items) + "]" : full_form(parts);
}

#define KESTRANE_NODE(kind) \
    inline std::string dump(const node_##kind* node) { return dump_node(node); }
#include "kestrane_structure.h"

}  // namespace kestrane_test

#endif
