/*
 * The standard (PostgreSQL) output of function calls and their argument
 * forms.
 *
 * The function-call slot is the one place that reaches a builder's function
 * slots: it renders the name through the identifier slot, so that a
 * dialect's identifier slot acts before the name is recognised, looks the
 * rendered name up among the known functions and hands the call to the
 * function's slot when the builder fills it. Otherwise it writes the call
 * as name(arguments) and types it with the function's rule; a datetime
 * keyword without arguments is written bare.
 */
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "kestrane_builder.h"
#include "kestrane_default_builder_internal.h"
#include "kestrane_mysql_internal.h"
#include "kestrane_string_literals.h"
#include "kestrane_render.h"
#include "kestrane_render_spine.h"
#include "kestrane_text.h"
#include "kestrane_tree_shape.h"
#include "kestrane_types.h"

using kestrane::blank_join;
using kestrane::slot_result;
using kestrane::text;

namespace {

struct known_function {
    std::string_view name;
    int (*implements)(builder*);
    build_result* (*call)(builder*, node_function_call*, void*);
    int (*rule)(node_function_call*);
};

/* In slot order; names match without regard to letter case. */
constexpr std::array kKnownFunctions{
#define KESTRANE_FUNCTION(name, rule)                                                             \
    known_function{#name, kestrane_implements_function_##name, kestrane_call_build_function_##name, \
                   kestrane_get_result_type_function_##rule},
#include "kestrane_structure_functions.h"
};
constexpr kestrane::name_index<kKnownFunctions.size(), kestrane::letter_case::ignored> kFunctionNames{
    kKnownFunctions, &known_function::name};

/* The call being handed over to a function slot, with its name as the
 * function-call slot rendered it (see call_name); NULL while none is. */
struct handed_call {
    const node_function_call* call;
    text name;
    int code;
};
thread_local handed_call* handing_over = nullptr;

/* Hands the call over to the function's slot, which takes it whole: its
 * result is the call's, text, code and all. `name` is the call's name as
 * rendered, with its code. */
build_result* hand_over(builder* self, node_function_call* call, const known_function& function, text name,
                        int name_code) {
    handed_call handed{call, std::move(name), name_code};
    handed_call* const outer = std::exchange(handing_over, &handed);
    build_result* result = function.call(self, call, nullptr);
    handing_over = outer;
    return result;
}

/* A name that rendered no text, or one between quotes, matches nothing. */
const known_function* find_function(const text& name) {
    if (!name.present()) return nullptr;
    const int row = kFunctionNames.find(name.view());
    return row < 0 ? nullptr : &kKnownFunctions[static_cast<std::size_t>(row)];
}

/*
 * The datetime keywords are calls without parentheses in PostgreSQL, which
 * refuses current_date() (the ones that take a precision take it in
 * parentheses, current_time(2)). Without arguments they are written bare,
 * as MySQL takes them too.
 */
bool is_bare_keyword(const known_function* function, const node_function_call* call) {
    constexpr std::string_view keywords[] = {"current_date", "current_time", "current_timestamp", "localtime",
                                             "localtimestamp"};
    if (function == nullptr) return false;
    if (call->expressions_list != nullptr || call->agregate_expression != nullptr || call->using_argument != nullptr ||
        call->placing_from_for_argument != nullptr || call->in_argument != nullptr ||
        call->from_for_argument != nullptr || call->trim_argument != nullptr)
        return false;
    for (std::string_view keyword : keywords)
        if (function->name == keyword) return true;
    return false;
}

const char* trim_mode_word(int mode) {
    switch (mode) {
        case 1: return "BOTH";
        case 2: return "LEADING";
        case 3: return "TRAILING";
        default: return nullptr;
    }
}

/* The text of a FROM or FOR part: the keyword piece and the expression, or
 * nothing when the expression produced no text. */
text optional_part(const char* piece, text value) {
    if (!value.present()) return value;
    return piece + std::move(value);
}

/* Whether `field` is the string literal 'miliseconds' and nothing else. */
bool is_dialect_milliseconds_literal(const node_expression* field) {
    const node_const_generic* constant = kestrane::constant_leaf(field);
    if (constant == nullptr || constant->type != KESTRANE_TYPE_UNKNOWN || constant->const_string == nullptr) return false;
    const char* string = constant->const_string->string;
    return string != nullptr && kestrane::is_quoted_literal(string) &&
           kestrane::equals_ignore_case(kestrane::unquoted(string), kestrane::dialect_milliseconds);
}

/*
 * The text of a date function's field where the call spells it the
 * dialect's way: the literal 'miliseconds' before the value of date_part
 * and date_trunc, or the bare word of EXTRACT(miliseconds FROM x); NULL
 * for any other call.
 */
char** dialect_milliseconds_field(const node_function_call* call) {
    const node_identifier* name = call->function_name;
    if (name == nullptr || name->name == nullptr) return nullptr;
    const std::string_view function = name->name;
    if (kestrane::equals_ignore_case(function, "date_part") || kestrane::equals_ignore_case(function, "date_trunc")) {
        const node_expressions_list* list = call->expressions_list;
        if (list == nullptr || list->expressions_list == nullptr) return nullptr;
        node_expression* field = list->expressions_list->expression;
        return is_dialect_milliseconds_literal(field) ? &field->const_generic->const_string->string : nullptr;
    }
    if (!kestrane::equals_ignore_case(function, "extract") || call->from_for_argument == nullptr) return nullptr;
    const node_expression* field = call->from_for_argument->expression_1;
    if (field == nullptr || field->column_reference == nullptr) return nullptr;
    node_column_reference* column = field->column_reference;
    if (column->correlation_name != nullptr || column->column_name == nullptr) return nullptr;
    char*& word = column->column_name->name;
    if (word == nullptr || !kestrane::equals_ignore_case(word, kestrane::dialect_milliseconds)) return nullptr;
    return &word;
}

/*
 * PostgreSQL knows the field of a thousandth of a second as milliseconds
 * only. While a call that spells it the dialect's way is written, its
 * field's text is PostgreSQL's word, in the letter case typed (the l
 * written twice), and the node gets its own text back once the call is
 * written. The field is rendered through the builder like any argument,
 * so every decoration of the builder's (the type view's annotation) stays.
 */
class respelt_field {
public:
    explicit respelt_field(node_function_call* call) : place_(dialect_milliseconds_field(call)) {
        if (place_ == nullptr) return;
        typed_ = *place_;
        const std::string_view typed = typed_;
        /* The word's third letter, after an opening quote when there is one. */
        const std::size_t doubled = typed.front() == '\'' ? 3 : 2;
        char* out = std::copy_n(typed.data(), doubled + 1, respelt_.data());
        out = std::copy(typed.begin() + static_cast<std::ptrdiff_t>(doubled), typed.end(), out);
        *out = '\0';
        *place_ = respelt_.data();
    }
    respelt_field(const respelt_field&) = delete;
    respelt_field& operator=(const respelt_field&) = delete;
    ~respelt_field() {
        if (place_ != nullptr) *place_ = typed_;
    }

private:
    char** place_;
    char* typed_ = nullptr;
    /* PostgreSQL's word between quotes, and the terminator. */
    std::array<char, kestrane::postgresql_milliseconds.size() + 3> respelt_{};
};

/* Whether the builder's function-call slot writes the call as the standard
 * slot does: it is the standard slot, or MySQL's, which refuses the
 * functions MySQL does not have, rewrites those it has with another
 * meaning, and hands every other call to it. */
bool writes_calls_as_typed(builder* self, const node_function_call* call) {
    if (self->build_function_call == kestrane_function_call_default_builder) return true;
    return self->build_function_call == kestrane_function_call_mysql_builder &&
           kestrane::mysql::absent_function(call) == 0 && kestrane::mysql::same_name_function(call) == nullptr;
}

/* A call whose whole argument is a plain list that the standard list slot
 * writes, with a last argument: the standard call slot writes it as
 * name(earlier arguments, last argument) when the builder does not take
 * the function over. */
bool is_plain_call(builder* self, const node_expression* expression) {
    const node_function_call* call = expression->function_call;
    return call != nullptr && expression->column_reference == nullptr && expression->const_generic == nullptr &&
           expression->cast_expression == nullptr && expression->case_expression == nullptr &&
           expression->operator_ == nullptr && expression->expression_1 == nullptr &&
           expression->expression_2 == nullptr && writes_calls_as_typed(self, call) &&
           call->function_name != nullptr && call->expressions_list != nullptr &&
           call->expressions_list->expression != nullptr && call->agregate_expression == nullptr &&
           call->using_argument == nullptr && call->placing_from_for_argument == nullptr &&
           call->in_argument == nullptr && call->from_for_argument == nullptr && call->trim_argument == nullptr &&
           self->build_expressions_list == kestrane_expressions_list_default_builder &&
           dialect_milliseconds_field(call) == nullptr;
}

/* The argument record whose expression the spine follows into: the last
 * argument that may nest, or the last argument when none may. Only the
 * records the standard list slot renders are looked at: the search stops
 * at an argument missing its expression, where that slot stops. */
node_expressions_list* deep_argument(builder* self, node_expressions_list* head) {
    for (node_expressions_list* at = head; at != nullptr && at->expression != nullptr; at = at->expressions_list)
        if (kestrane::spine::might_nest(self, at->expression)) return at;
    return head;
}

/* The name is rendered (with its code) when the call is classified; the
 * arguments before the deep one now, through the list slot as the call's
 * list would render them; those after it as the level closes. */
bool open_call(builder* self, kestrane::spine::level& at, slot_result& result) {
    node_function_call* call = at.node->function_call;
    if (at.before_code != 0) result.fail(at.before_code);
    node_expressions_list* deep = deep_argument(self, call->expressions_list);
    text earlier = result.render(self, deep->expressions_list);
    at.before.append("(");
    at.listed = earlier.present();
    if (at.listed) at.before.append(earlier.view()).append(", ");
    at.deep = deep->expression;
    at.place = deep;
    return true;
}

/* The arguments after the deep one, in their order, each joined as the list
 * slot joins an argument to those before it: after ", " when those gave
 * text, else alone. The chain runs from the last argument back, so the
 * records are gathered first. */
void close_call(builder* self, kestrane::spine::level& at, slot_result& result, text& inner, int) {
    node_function_call* call = at.node->function_call;
    kestrane::block_stack<node_expressions_list*> after;
    for (node_expressions_list* record = call->expressions_list; record != at.place; record = record->expressions_list)
        after.push(record);
    bool listed = at.listed || inner.present();
    for (std::size_t remaining = after.size(); remaining > 0;) {
        text argument = result.render(self, after[--remaining]->expression);
        if (listed) {
            inner.append(", ").append(argument.view());
        } else {
            inner = std::move(argument);
            listed = inner.present();
        }
    }
    const auto* function = static_cast<const known_function*>(at.row);
    call->sql_type = function != nullptr ? function->rule(call) : KESTRANE_TYPE_UNKNOWN;
    inner.prepend(at.before.view()).append(")");
    at.node->sql_type = call->sql_type;
}

constexpr kestrane::spine::form kCallLevel{open_call, close_call};

/* A call whose function slot the builder fills, as the bottom of a spine:
 * its name, rendered when it was classified, goes with the call to the
 * function's slot, whose text is the expression's, as the standard
 * expression slot would write it: with the call's type, or without text
 * and with code -2 when the function's slot gave neither text nor code. */
bool open_hand_over(builder*, kestrane::spine::level& at, slot_result&) {
    at.deep = nullptr;
    return true;
}

void close_hand_over(builder* self, kestrane::spine::level& at, slot_result& result, text& inner, int) {
    node_function_call* call = at.node->function_call;
    const auto& function = *static_cast<const known_function*>(at.row);
    const std::size_t codes = result.codes();
    inner = result.take_call([&] { return hand_over(self, call, function, std::move(at.before), at.before_code); });
    if (inner.present()) {
        at.node->sql_type = call->sql_type;
    } else if (result.codes() == codes) {
        result.fail();
    }
}

constexpr kestrane::spine::form kHandOverLevel{open_hand_over, close_hand_over};

}  // namespace

namespace kestrane::spine {

bool might_be_call(builder* self, const node_expression* node) { return is_plain_call(self, node); }

bool classify_call(builder* self, node_expression* node, level& into) {
    if (!is_plain_call(self, node)) return false;
    slot_result scratch;
    text name = scratch.render(self, node->function_call->function_name);
    const known_function* function = find_function(name);
    /* A builder that fills the function's slot takes the call over. */
    const bool handed_over = function != nullptr && function->implements(self) != 0;
    into.shape = handed_over ? &kHandOverLevel : &kCallLevel;
    into.row = function;
    into.before = std::move(name);
    into.before_code = scratch.code();
    return true;
}

}  // namespace kestrane::spine

kestrane::text kestrane::call_arguments(slot_result& result, builder* self, node_function_call* call) {
    text arguments[] = {
        result.render(self, call->expressions_list),
        result.render(self, call->agregate_expression),
        result.render(self, call->using_argument),
        result.render(self, call->placing_from_for_argument),
        result.render(self, call->in_argument),
        result.render(self, call->from_for_argument),
        result.render(self, call->trim_argument),
    };
    for (text& candidate : arguments)
        if (candidate.present()) return std::move(candidate);
    return text();
}

kestrane::text kestrane::call_name(slot_result& result, builder* self, node_function_call* call) {
    if (handing_over == nullptr || handing_over->call != call || !handing_over->name.present())
        return result.render(self, call->function_name);
    if (handing_over->code != 0) result.fail(handing_over->code);
    return std::move(handing_over->name);
}

extern "C" {

build_result* kestrane_function_call_default_builder(builder* self, node_function_call* node, void*) {
    const known_function* function = nullptr;
    text name;
    int name_code = 0;
    {
        slot_result result;
        if (!result.ready(node->function_name)) return result.release();
        name = result.render(self, node->function_name);
        name_code = result.code();
        function = find_function(name);
        if (function == nullptr || function->implements(self) == 0) {
            const respelt_field field(node);
            text argument = kestrane::call_arguments(result, self, node);
            node->sql_type = function != nullptr ? function->rule(node) : KESTRANE_TYPE_UNKNOWN;
            if (is_bare_keyword(function, node)) return result.finish(std::move(name));
            return result.finish(std::move(name) + "(" + std::move(argument) + ")");
        }
    }
    /* The function's slot takes the call over, result and type alike; the
     * name goes with it, for a slot that writes it. */
    return hand_over(self, node, *function, std::move(name), name_code);
}

build_result* kestrane_using_argument_default_builder(builder* self, node_using_argument* node, void*) {
    slot_result result;
    if (!result.ready(node->expression, node->identifier)) return result.release();
    text value = result.render(self, node->expression);
    text name = result.render(self, node->identifier);
    return result.finish(std::move(value) + " USING " + std::move(name));
}

/* The argument is typed INT8 when every FROM and FOR position that produced
 * text is INT8; the MySQL substring reads this type. */
build_result* kestrane_placing_from_for_argument_default_builder(builder* self, node_placing_from_for_argument* node,
                                                                 void*) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    int from_type = 0, for_type = 0;
    text source = result.render(self, node->expression_1);
    text replacement = result.render(self, node->expression_2);
    text from = result.render(self, node->expression_3, from_type);
    text length = result.render(self, node->expression_4, for_type);
    const bool from_integer = !from.present() || from_type == KESTRANE_TYPE_INT8;
    const bool for_integer = !length.present() || for_type == KESTRANE_TYPE_INT8;
    node->sql_type = from_integer && for_integer ? KESTRANE_TYPE_INT8 : KESTRANE_TYPE_UNKNOWN;
    return result.finish(std::move(source) + " PLACING " + std::move(replacement) +
                         optional_part(" FROM ", std::move(from)) + optional_part(" FOR ", std::move(length)));
}

build_result* kestrane_in_argument_default_builder(builder* self, node_in_argument* node, void*) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    text needle = result.render(self, node->expression_1);
    text haystack = result.render(self, node->expression_2);
    return result.finish(std::move(needle) + " IN " + std::move(haystack));
}

build_result* kestrane_from_for_argument_default_builder(builder* self, node_from_for_argument* node, void*) {
    slot_result result;
    if (!result.ready(node->expression_1, node->expression_2)) return result.release();
    text value = result.render(self, node->expression_1);
    text from = result.render(self, node->expression_2);
    text length = result.render(self, node->expression_3);
    return result.finish(std::move(value) + " FROM " + std::move(from) + optional_part(" FOR ", std::move(length)));
}

/* The mode word is always written, BOTH also for the forms that named
 * none. */
build_result* kestrane_trim_argument_default_builder(builder* self, node_trim_argument* node, void*) {
    slot_result result;
    if (!result.ready(node->expression_2)) return result.release();
    text characters = result.render(self, node->expression_1);
    text source = result.render(self, node->expression_2);
    const char* mode = trim_mode_word(node->mode);
    if (characters.present())
        return result.finish(blank_join(mode, std::move(characters) + " FROM " + std::move(source)));
    return result.finish(mode + (" FROM " + std::move(source)));
}

build_result* kestrane_expressions_list_default_builder(builder* self, node_expressions_list* node, void* data) {
    return kestrane::render_list(self, node, data, KESTRANE_LIST_KIND(expressions_list, expression),
                                 kestrane::list_form);
}

/* The star's expression, should a tree carry one, is rendered for its code
 * but not written. */
build_result* kestrane_agregate_expression_default_builder(builder* self, node_agregate_expression* node, void*) {
    slot_result result;
    text value = result.render(self, node->expression);
    switch (node->type) {
        case 1: return result.finish("DISTINCT " + std::move(value));
        case 2: return result.finish("ALL " + std::move(value));
        case 3: return result.finish(text::copy("*"));
        default: return result.release();
    }
}

}  // extern "C"
