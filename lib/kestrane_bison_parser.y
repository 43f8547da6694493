/*
 * The SQL grammar: one SELECT, INSERT, UPDATE or DELETE statement,
 * optionally followed by one semicolon, turned into a parse tree whose
 * complete statement is stored in `root`.
 *
 * The order of the productions is part of the grammar's meaning: a
 * reduce/reduce conflict goes to the production written first. They are
 * numbered 1 to 205 in the order written here; do not reorder them.
 *
 * Every list is built left-recursively, so the node that the parent
 * receives holds the last item and points to the list before it.
 */

%define api.prefix {yy_kestrane_}
%define api.token.prefix {TOKEN_}

/*
 * Conflicts. The precedence table settles most of the grammar's ambiguity;
 * what it leaves open is part of the language: a shift/reduce conflict is
 * settled by shifting, a reduce/reduce conflict by the production written
 * first (the conjunction inside a BETWEEN's lower bound, and the empty join
 * list before the empty join type). The build compares bison's counts with
 * the two lines below and fails on any difference, so that a grammar change
 * cannot add a conflict and silently pick a meaning for it. (bison's own
 * %expect cannot lock reduce/reduce conflicts in a deterministic parser.)
 *
 *   locked shift/reduce conflicts: 148
 *   locked reduce/reduce conflicts: 58
 */

%code requires {
#include "kestrane_tree_node.h"

/* The parser's entry points keep C names: the library exports them. */
#ifdef __cplusplus
extern "C" {
#endif
int yy_kestrane_parse(void);
int yy_kestrane_lex(void);
int yy_kestrane_error(const char* message);
#ifdef __cplusplus
}
#endif
}

%code top {
/* The stacks start with room for 200 entries and double up to 10000; a
 * statement that needs 10000 entries at the same time fails. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%code {
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "kestrane_alloc.h"
#include "kestrane_escape_parts.h"
#include "kestrane_parser.h"
#include "kestrane_plain_names.h"
#include "kestrane_strings_tools.h"
#include "kestrane_types.h"

/* The skeleton reports a full stack as exhausted memory; this grammar's
 * callers know that failure as a stack overflow. Every other message of the
 * skeleton passes unchanged. */
#define YY_(message) kestrane_grammar::skeleton_message(message)

extern "C" {
KESTRANE_INTERNAL char* kestrane_tmp = nullptr;
KESTRANE_PLAIN_NAME(char*, tmp, kestrane_tmp);
}

namespace kestrane_grammar {

constexpr const char* skeleton_message(const char* message) {
    return std::string_view(message) == "memory exhausted" ? "parser stack overflow" : message;
}

/* What a failed parse reclaims from its stacks, one overload per kind. */
#define KESTRANE_NODE(kind) \
    inline void release(node_##kind* node) { kestrane_node_##kind##_free(node); }
#include "kestrane_structure.h"

/* An operator name is "operator_" followed by the name of one of the
 * builder's operator slots; a name outside that list would silently render
 * nothing, so it is refused when the grammar is compiled. */
consteval bool is_operator_name(std::string_view stored) {
    constexpr std::string_view prefix = "operator_";
    if (stored.substr(0, prefix.size()) != prefix) return false;
    const std::string_view name = stored.substr(prefix.size());
#define KESTRANE_OPERATOR(slot, form, piece, rule, role) \
    if (name == #slot) return true;
#include "kestrane_structure_operators.h"
    return false;
}

template <std::size_t N>
consteval const char* operator_name(const char (&stored)[N]) {
    if (!is_operator_name(stored)) throw "not an operator slot name";
    return stored;
}

#define OPERATOR(slot) kestrane_grammar::operator_name("operator_" #slot)

char* copy_text(const char* text) {
    return kestrane::copy_node_text(text, std::strlen(text));
}

node_expression* operator_node(const char* name, node_expression* first, node_expression* second,
                               node_expression* third) {
    node_expression* node = kestrane_node_expression_create();
    node->operator_ = copy_text(name);
    node->expression_1 = first;
    node->expression_2 = second;
    node->expression_3 = third;
    return node;
}

node_expression* operation(const char* name, node_expression* first, node_expression* second = nullptr,
                           node_expression* third = nullptr) {
    return kestrane::escapes::operator_built(operator_node(name, first, second, third));
}

using kestrane::escapes::pattern_form;

node_expression* pattern(const char* name, node_expression* value, node_expression* pattern_value,
                         pattern_form form) {
    return kestrane::escapes::pattern_built(operator_node(name, value, pattern_value, nullptr), form);
}

/*
 * Chains that do not associate. Within each of these sets of operators,
 * two side by side are a syntax error, as in PostgreSQL: < and > (a < b < c,
 * a < b > c), LIKE and ILIKE after LIKE, ILIKE, SIMILAR TO or a negation of
 * one (a LIKE b ILIKE c, a SIMILAR TO b LIKE c), and BETWEEN after BETWEEN
 * or NOT BETWEEN (a BETWEEN b AND c BETWEEN d AND e).
 *
 * The precedence table reads such a chain to the right (a < (b < c)), as
 * it always read the pairs that do parse. Two kinds of chain parse, and
 * keep their old trees: those whose first operator was complete before
 * the second came in the language's old levels, its pattern ended by an
 * ESCAPE part (a LIKE b ESCAPE 'x' LIKE c: the second LIKE arrives as
 * LIKE_AFTER_ESCAPE) or its last operand cut short by an operator that
 * bound less tightly (see breaks_chain); and those where an operator of no
 * level stands between the two, which has always taken the rest of the
 * expression as its operand (a < b # c < d). So the second operator of a
 * chain, written with its plain keyword, is remembered as the last link
 * (`link`); the first, when its last operand turns out to be that very
 * link, refuses the chain (`chained`) unless the link's first operand holds
 * such an operator.
 */
enum class chain_set { none, comparison, pattern, range };

struct chain_link {
    const node_expression* node = nullptr;  /* what stands for the operator */
    const node_expression* first = nullptr; /* its first operand */
    chain_set set = chain_set::none;
};
chain_link last_link;

node_expression* link(node_expression* node, const node_expression* first, chain_set set) {
    last_link = {node, first, set};
    return node;
}

/* Whether the operator `name` breaks a chain of `set` when it stands
 * between the two: in the language's old levels it has none (& | #
 * IS DISTINCT FROM), and takes the rest of the expression as its operand;
 * or, between two BETWEENs, it is one of the symbol forms of LIKE and the
 * regular expressions, which bound less tightly than BETWEEN there, so
 * that the first BETWEEN was complete before the second came. */
constexpr bool breaks_chain(std::string_view name, chain_set set) {
    if (name == OPERATOR(bitwise_and) || name == OPERATOR(bitwise_or) || name == OPERATOR(bitwise_xor) ||
        name == OPERATOR(distinct_from))
        return true;
    return set == chain_set::range &&
           (name == OPERATOR(like) || name == OPERATOR(not_like) || name == OPERATOR(ilike) ||
            name == OPERATOR(not_ilike) || name == OPERATOR(regex) || name == OPERATOR(iregex) ||
            name == OPERATOR(not_regex) || name == OPERATOR(not_iregex));
}

/* Whether an operator that breaks a chain of `set` stands in `operand`
 * outside every parenthesis, call, cast and CASE: among the operators
 * reached from it through operator nodes alone. A loop over a list of its
 * own, as operands nest as deep as the statement is long. */
bool holds_chain_breaker(const node_expression* operand, chain_set set) {
    kestrane::checked_vector<const node_expression*> pending;
    if (operand != nullptr) pending.push_back(operand);
    while (!pending.empty()) {
        const node_expression* node = pending.back();
        pending.pop_back();
        if (node->operator_ == nullptr) continue;
        if (breaks_chain(node->operator_, set)) return true;
        for (const node_expression* inner : {node->expression_1, node->expression_2, node->expression_3})
            if (inner != nullptr) pending.push_back(inner);
    }
    return false;
}

/* Whether `last`, the last operand of an operator of `set`, makes the two a
 * chain that does not parse. */
bool chained(const node_expression* last, chain_set set) {
    return last != nullptr && last == last_link.node && last_link.set == set &&
           !holds_chain_breaker(last_link.first, set);
}

/* A chain refused: the operands taken are given back (an action that
 * fails reclaims its own symbols), and the parser is told of the error as
 * of any other. */
void refuse_chain(node_expression* first, node_expression* second, node_expression* third = nullptr) {
    for (node_expression* operand : {first, second, third}) kestrane_node_expression_free(operand);
    yy_kestrane_error("syntax error");
}

node_expression* truth_test(const char* name, node_expression* value, node_const_boolean* truth) {
    node_expression* node = operator_node(name, value, nullptr, nullptr);
    node->const_boolean = truth;
    return kestrane::escapes::operator_built(node);
}

/* The type code of a type name, consuming the identifier that spells it. */
int take_type(node_identifier* name) {
    const int type = kestrane_string_to_type(name->name);
    kestrane_node_identifier_free(name);
    return type;
}

node_identifier* identifier_of(char* text) {
    node_identifier* node = kestrane_node_identifier_create();
    node->name = text;
    return node;
}

node_function_call* call(node_identifier* name) {
    node_function_call* node = kestrane_node_function_call_create();
    node->function_name = name;
    return node;
}

node_join_type* join_type(int type) {
    node_join_type* node = kestrane_node_join_type_create();
    node->type = type;
    return node;
}

/* The join type code, consuming the transient join_type record. */
int take_join_type(node_join_type* node) {
    const int type = node->type;
    kestrane_node_join_type_free(node);
    return type;
}

node_const_boolean* boolean(int value) {
    node_const_boolean* node = kestrane_node_const_boolean_create();
    node->value = value;
    return node;
}

node_trim_argument* trim(int mode, node_expression* characters, node_expression* source) {
    node_trim_argument* node = kestrane_node_trim_argument_create();
    node->mode = mode;
    node->expression_1 = characters;
    node->expression_2 = source;
    return node;
}

node_agregate_expression* aggregate(int type, node_expression* expression) {
    node_agregate_expression* node = kestrane_node_agregate_expression_create();
    node->type = type;
    node->expression = expression;
    return node;
}

node_at_time_zone* at_time_zone(int type, node_const_string* zone) {
    node_at_time_zone* node = kestrane_node_at_time_zone_create();
    node->type = type;
    node->const_string = zone;
    return node;
}

node_limit_clausule* limit(node_const_integer* count, node_const_integer* offset) {
    node_limit_clausule* node = kestrane_node_limit_clausule_create();
    node->const_integer_1 = count;
    node->const_integer_2 = offset;
    return node;
}

node_order_by_item* order_by_item(node_expression* expression, int type) {
    node_order_by_item* node = kestrane_node_order_by_item_create();
    node->expression = expression;
    node->type = type;
    return node;
}

node_table* table(node_identifier* name, node_identifier* alias) {
    node_table* node = kestrane_node_table_create();
    node->identifier = name;
    node->alias = alias;
    return node;
}

/* A typed literal, taking over the type name `name` (a heap text). A name
 * that names none of the library's types is kept in the node, whose type
 * is then 0, so that the literal is not taken for a plain string. */
node_const_generic* typed_literal(char* name, node_const_string* text, node_at_time_zone* zone) {
    node_const_generic* node = kestrane_node_const_generic_create();
    node->type = kestrane_string_to_type(name);
    if (node->type == KESTRANE_TYPE_UNKNOWN)
        node->type_name = name;
    else
        std::free(name);
    node->const_string = text;
    node->at_time_zone = zone;
    return node;
}

/* The text of an identifier, consuming the identifier. */
char* take_name(node_identifier* identifier) {
    char* name = std::exchange(identifier->name, nullptr);
    kestrane_node_identifier_free(identifier);
    return name;
}

/*
 * What follows the string of an ESCAPE part. PostgreSQL's ESCAPE takes an
 * expression, which runs on over every operator that binds tighter than
 * ESCAPE: s LIKE p ESCAPE '!' || 'x' escapes with '!' || 'x', and
 * s LIKE p ESCAPE '!'::text with the cast literal. Here the escape is a
 * string literal and nothing more, so such an operator right after the
 * literal cannot be read as PostgreSQL reads it; rather than apply it to
 * the pattern operator or to what the ESCAPE ends, the grammar receives it
 * as a token that no production takes, and the statement is a syntax
 * error. Operators that bind looser than ESCAPE (comparisons, IS, LIKE,
 * BETWEEN, NOT, AND, OR) end the escape there and read as always.
 */
constexpr int kEscapeExtenders[] = {
    '+', '-', '*', '/', '%', '^', '!', '&', '|', '#', '~',
    TOKEN_CONCATENATE_OPERATOR, TOKEN_SHIFT_LEFT_OPERATOR, TOKEN_SHIFT_RIGHT_OPERATOR,
    TOKEN_LIKE_OPERATOR, TOKEN_ILIKE_OPERATOR, TOKEN_NOT_LIKE_OPERATOR, TOKEN_NOT_ILIKE_OPERATOR,
    TOKEN_IREGEX_OPERATOR, TOKEN_NOT_REGEX_OPERATOR, TOKEN_NOT_IREGEX_OPERATOR, TOKEN_CAST_OPERATOR,
};

constexpr bool extends_escape(int token) {
    for (const int extender : kEscapeExtenders)
        if (token == extender) return true;
    return false;
}

/* How far the last tokens read go into an ESCAPE part, and how many ESCAPE
 * parts in a row they have held. */
enum class escape_reading { outside, keyword, string };
escape_reading escape_read = escape_reading::outside;
int escape_run = 0;

/*
 * LIKE, ILIKE and BETWEEN do not associate: a LIKE b LIKE c, like
 * a BETWEEN b AND c BETWEEN d AND e, is a syntax error. Right after an
 * ESCAPE part, though, the pattern operator before them is complete (its
 * ESCAPE ends it), and a LIKE b ESCAPE 'x' LIKE c is read as
 * (a LIKE b ESCAPE 'x') LIKE c. The ESCAPE part is held after the pattern
 * that it ends (kestrane_escape_parts.h), so the parser would see a chain;
 * these tokens tell it that the chain is one only in appearance, and the
 * productions that take them go on as the escape placing expects.
 */
constexpr int after_escape(int token) {
    switch (token) {
    case TOKEN_LIKE: return TOKEN_LIKE_AFTER_ESCAPE;
    case TOKEN_ILIKE: return TOKEN_ILIKE_AFTER_ESCAPE;
    case TOKEN_BETWEEN: return TOKEN_BETWEEN_AFTER_ESCAPE;
    default: return token;
    }
}

int read_token() {
    const int token = yy_kestrane_lex();
    if (escape_read == escape_reading::string && extends_escape(token)) {
        escape_read = escape_reading::outside;
        return TOKEN_YY_KESTRANE_UNDEF;
    }
    if (escape_read == escape_reading::string && after_escape(token) != token) {
        escape_read = escape_reading::outside;
        return after_escape(token);
    }
    if (token == TOKEN_ESCAPE) {
        escape_run = escape_read == escape_reading::string ? escape_run + 1 : 1;
        if (escape_run > kestrane::escapes::kLongestRun) {
            escape_read = escape_reading::outside;
            return TOKEN_YY_KESTRANE_UNDEF;
        }
        escape_read = escape_reading::keyword;
    } else if (escape_read == escape_reading::keyword && token == TOKEN_STRING_CONSTANT) {
        escape_read = escape_reading::string;
    } else {
        escape_read = escape_reading::outside;
    }
    return token;
}

}  // namespace kestrane_grammar

/* The parser reads its tokens through read_token. */
#undef yylex
#define yylex kestrane_grammar::read_token

using namespace kestrane_grammar;
}

%union {
    char* v_string;
    char v_character;
    long v_integer;
    double v_floating;
    int v_date_format;
    /* One member per node kind, named after the kind. */
#define KESTRANE_NODE(kind) node_##kind* KESTRANE_FIELD_NAME(kind);
#include "kestrane_structure.h"
}

/* Codes 256 and 257 are the grammar's own (the error token and a token
 * that no production accepts); the tokenizer returns 256 for a character
 * that no token can hold. */
%token YYUNDEF 257

/* Keywords, in the order of their codes. */
%token ALL 258 AND 259 AS 260 ASC 261 AT 262 BETWEEN 263 BOTH 264 BY 265
%token CASE 266 CAST 267 CROSS 268 DEFAULT 269 DELETE 270 DESC 271
%token DISTINCT 272 ELSE 273 END 274 ESCAPE 275 FALSE 276 FROM 277 FOR 278
%token FULL 279 GROUP 280 HAVING 281 ILIKE 282 IN 283 INNER 284 INSERT 285
%token INTO 286 IS 287 ISNULL 288 JOIN 289 LEADING 290 LEFT 291 LIKE 292
%token LIMIT 293 NATURAL 294 NOT 295 NOTNULL 296 NULL 297 OFFSET 298 ON 299
%token OR 300 ORDER 301 OUTER 302 OVERLAPS 303 PLACING 304 RIGHT 305
%token SELECT 306 SET 307 SIMILAR 308 THEN 309 TO 310 TRAILING 311 TRUE 312
%token UNKNOW 313 UPDATE 314 USING 315 WHEN 316 WHERE 317 VALUES 318 ZONE 319

/* Operators of more than one character. */
%token NOT_ILIKE_OPERATOR 320 "!~~*"
%token NOT_LIKE_OPERATOR 321 "!~~"
%token NOT_IREGEX_OPERATOR 322 "!~*"
%token NOT_REGEX_OPERATOR 323 "!~"
%token IREGEX_OPERATOR 324 "~*"
%token LIKE_OPERATOR 325 "~~"
%token ILIKE_OPERATOR 335 "~~*"
%token NOT_GREATER_OPERATOR 326 "<="
%token NOT_LESSER_OPERATOR 327 ">="
%token NOT_EQUAL_OPERATOR 328 "!="
%token SQUARE_ROOT_OPERATOR 329 "|/"
%token CUBIC_ROOT_OPERATOR 330 "||/"
%token FACTORIAL_OPERATOR 331 "!!"
%token SHIFT_LEFT_OPERATOR 332 "<<"
%token SHIFT_RIGHT_OPERATOR 333 ">>"
%token CONCATENATE_OPERATOR 334 "||"
%token CAST_OPERATOR 349 "::"

/* LIKE, ILIKE and BETWEEN right after the literal of an ESCAPE part; the
 * tokenizer never returns them (see read_token). */
%token LIKE_AFTER_ESCAPE 350 ILIKE_AFTER_ESCAPE 351 BETWEEN_AFTER_ESCAPE 352

/* Tokens that carry the text as typed. */
%token <v_string> IDENTIFIER 336 STRING_CONSTANT 337 INTEGER_CONSTANT 338
%token <v_string> FLOATING_CONSTANT 339 DATETIME_KEYWORD 341

/*
 * Operator precedence, lowest first: PostgreSQL's levels, so that every
 * expression PostgreSQL reads groups here as it groups there. Where
 * PostgreSQL refuses two operators side by side, being non-associative,
 * the language has always read some such pairs (a = b = c, a = b < c,
 * a LIKE b BETWEEN c AND d, a LIKE b NOT LIKE c, a SIMILAR TO b SIMILAR
 * TO c, a IS DISTINCT FROM b IS NULL), and reads them still: the levels
 * that PostgreSQL's table puts together are kept apart, in the order they
 * always had (= before < and >, those before <= >= !=; the NOT that begins
 * NOT LIKE or NOT BETWEEN, then LIKE and ILIKE, then BETWEEN, then
 * SIMILAR). Within a level that never associated, two operators side by
 * side stay a syntax error, as in PostgreSQL: a < b > c, a LIKE b ILIKE c,
 * a SIMILAR TO b LIKE c, a BETWEEN b AND c BETWEEN d AND e. (a < b < c is
 * most often meant as a range, which it is not in SQL.)
 *
 * Tokens without a level (!, ::, ESCAPE and the punctuation) always extend
 * the operand before them: postfix ! binds tighter than anything, as it
 * always did, and ESCAPE is placed by the pattern operators (see
 * kestrane_escape_parts.h).
 */
%left OR
%left AND
/* The pattern of !~~, which has an ESCAPE part in every form, runs on to
 * its ESCAPE over every operator but AND and OR. */
%precedence ESCAPED_PATTERN
%precedence PREFIX_NOT
/* Only IS DISTINCT FROM ends in an operand at this level; right
 * associativity keeps a IS DISTINCT FROM b IS NULL parsing. */
%right IS ISNULL NOTNULL
%right '='
%right '<' '>'
%left "<=" ">=" "!="
/* NOT as it begins NOT LIKE, NOT ILIKE, NOT SIMILAR TO or NOT BETWEEN;
 * prefix NOT has the level PREFIX_NOT. */
%precedence NOT
%right LIKE ILIKE
%precedence LIKE_AFTER_ESCAPE ILIKE_AFTER_ESCAPE
%right BETWEEN
%precedence BETWEEN_AFTER_ESCAPE
%precedence SIMILAR
/* PostgreSQL's other operators, among them the symbol forms of LIKE and
 * the regular expressions, and the prefix operators @ |/ ||/ ~, which rank
 * below + - * / ^. */
%left "||" "<<" ">>" '&' '|' '#' "~~" "~~*" "!~~" "!~~*" '~' "~*" "!~" "!~*" PREFIX_OPERATOR
%left '+' '-'
%left '*' '/' '%'
%left '^'
/* Unary minus and the prefix factorial !! bind tighter than any infix
 * operator. */
%precedence UNARY_MINUS

%type <main> statement
%type <insert> insert
%type <update> update
%type <delete_> delete
%type <set_clausule> set_clausule
%type <set_list> set_list
%type <set_item> set_item
%type <values_list> values_list
%type <expression_or_default_list> expression_or_default_list
%type <expression_or_default_item> expression_or_default_item
%type <select> select
%type <tables> tables
%type <tables_list> tables_list
%type <join_list> join_list
%type <join> join
%type <join_type> join_type
%type <join_expression> join_expression
%type <table> table
%type <where_clausule> where_clausule
%type <group_by_clausule> group_by_clausule
%type <having_clausule> having_clausule
%type <order_by_clausule> order_by_clausule
%type <order_by_list> order_by_list
%type <order_by_item> order_by_item
%type <limit_clausule> limit_clausule
%type <distinct_select_list> distinct_select_list
%type <distinct> distinct
%type <select_list> select_list
%type <select_item> select_item
%type <expression> expression
%type <case_expression> case_expression
%type <when_list> when_list
%type <when_item> when_item
%type <else_clausule> else_clausule
%type <overlaps_expression> overlaps_expression
%type <const_string> const_string
%type <const_integer> const_integer
%type <const_floating> const_floating
%type <escape> escape
%type <const_boolean> const_boolean
%type <cast_expression> cast_expression
%type <function_call> function_call
%type <using_argument> using_argument
%type <placing_from_for_argument> placing_from_for_argument
%type <from_for_argument> from_for_argument
%type <in_argument> in_argument
%type <trim_argument> trim_argument
%type <agregate_expression> agregate_expression
%type <expressions_list> expressions_list
%type <const_generic> const_generic
%type <at_time_zone> at_time_zone
%type <column_reference_list> column_reference_list
%type <column_reference> column_reference
%type <identifier_list> identifier_list
%type <identifier> identifier

/* A failed parse reclaims what its stacks hold. The start symbol carries no
 * value: the statement it stores belongs to `root`, and whoever parses frees
 * it. */
%destructor { std::free($$); } <v_string>
%destructor { release($$); } <main> <insert> <update> <delete_> <set_clausule>
    <set_list> <set_item> <values_list> <expression_or_default_list>
    <expression_or_default_item> <select> <tables> <tables_list> <join_list>
    <join> <join_type> <join_expression> <table> <where_clausule>
    <group_by_clausule> <having_clausule> <order_by_clausule> <order_by_list>
    <order_by_item> <limit_clausule> <distinct_select_list> <distinct>
    <select_list> <select_item> <expression> <case_expression> <when_list>
    <when_item> <else_clausule> <overlaps_expression> <const_string>
    <const_integer> <const_floating> <escape> <const_boolean> <cast_expression>
    <function_call> <using_argument> <placing_from_for_argument>
    <from_for_argument> <in_argument> <trim_argument> <agregate_expression>
    <expressions_list> <const_generic> <at_time_zone> <column_reference_list>
    <column_reference> <identifier_list> <identifier>

%initial-action {
    kestrane::escapes::begin_parse();
    kestrane_grammar::last_link = {};
    kestrane_grammar::escape_read = kestrane_grammar::escape_reading::outside;
    kestrane_grammar::escape_run = 0;
}

%start query

%%

/* ---- statements ------------------------------------------------------ */

query:
    statement {
        /* An ESCAPE that no pattern operator can take, or a !~~ without
         * one, makes the statement a syntax error. */
        if (!kestrane::escapes::statement_complete($1)) {
            kestrane_node_main_free($1);
            yy_kestrane_error("syntax error");
            YYERROR;
        }
        kestrane_root = $1;
    }
    ;

statement:
    insert opt_semicolon { $$ = kestrane_node_main_create(); $$->insert = $1; }
  | select opt_semicolon { $$ = kestrane_node_main_create(); $$->select = $1; }
  | update opt_semicolon { $$ = kestrane_node_main_create(); $$->update = $1; }
  | delete opt_semicolon { $$ = kestrane_node_main_create(); $$->delete_ = $1; }
    ;

opt_semicolon:
    %empty
  | ';'
    ;

insert:
    INSERT INTO table VALUES values_list {
        $$ = kestrane_node_insert_create();
        $$->table = $3;
        $$->values_list = $5;
    }
  | INSERT INTO table '(' identifier_list ')' VALUES values_list {
        $$ = kestrane_node_insert_create();
        $$->table = $3;
        $$->identifier_list = $5;
        $$->values_list = $8;
    }
    ;

update:
    UPDATE table set_clausule where_clausule {
        $$ = kestrane_node_update_create();
        $$->table = $2;
        $$->set_clausule = $3;
        $$->where_clausule = $4;
    }
    ;

delete:
    DELETE FROM table where_clausule {
        $$ = kestrane_node_delete_create();
        $$->table = $3;
        $$->where_clausule = $4;
    }
    ;

set_clausule:
    SET set_list { $$ = kestrane_node_set_clausule_create(); $$->set_list = $2; }
    ;

set_list:
    set_list ',' set_item { $$ = kestrane_node_set_list_create(); $$->set_list = $1; $$->set_item = $3; }
  | set_item { $$ = kestrane_node_set_list_create(); $$->set_item = $1; }
    ;

set_item:
    column_reference '=' expression {
        $$ = kestrane_node_set_item_create();
        $$->column_reference = $1;
        $$->expression = $3;
    }
    ;

values_list:
    DEFAULT VALUES { $$ = kestrane_node_values_list_create(); }
  | '(' expression_or_default_list ')' {
        $$ = kestrane_node_values_list_create();
        $$->expression_or_default_list = $2;
    }
    ;

expression_or_default_list:
    expression_or_default_list ',' expression_or_default_item {
        $$ = kestrane_node_expression_or_default_list_create();
        $$->expression_or_default_list = $1;
        $$->expression_or_default_item = $3;
    }
  | expression_or_default_item {
        $$ = kestrane_node_expression_or_default_list_create();
        $$->expression_or_default_item = $1;
    }
    ;

expression_or_default_item:
    expression { $$ = kestrane_node_expression_or_default_item_create(); $$->expression = $1; }
  | DEFAULT { $$ = kestrane_node_expression_or_default_item_create(); }
    ;

/* ---- SELECT ---------------------------------------------------------- */

select:
    SELECT distinct_select_list FROM tables where_clausule group_by_clausule order_by_clausule
        limit_clausule {
        $$ = kestrane_node_select_create();
        $$->distinct_select_list = $2;
        $$->tables = $4;
        $$->where_clausule = $5;
        $$->group_by_clausule = $6;
        $$->order_by_clausule = $7;
        $$->limit_clausule = $8;
    }
  | SELECT distinct_select_list { $$ = kestrane_node_select_create(); $$->distinct_select_list = $2; }
    ;

/* ---- tables and joins ------------------------------------------------- */

tables:
    tables_list join_list { $$ = kestrane_node_tables_create(); $$->tables_list = $1; $$->join_list = $2; }
    ;

tables_list:
    table { $$ = kestrane_node_tables_list_create(); $$->table = $1; }
  | tables_list ',' table { $$ = kestrane_node_tables_list_create(); $$->tables_list = $1; $$->table = $3; }
    ;

/* The empty list and the list of one join both start a list, so the first
 * join always ends up in a list node whose chain is NULL: a join keyword is
 * shifted straight into a first join, and on JOIN the empty list wins over
 * the empty join type. */
join_list:
    %empty { $$ = nullptr; }
  | join_list join { $$ = kestrane_node_join_list_create(); $$->join_list = $1; $$->join = $2; }
  | join { $$ = kestrane_node_join_list_create(); $$->join = $1; }
    ;

join:
    join_type JOIN table join_expression {
        $$ = kestrane_node_join_create();
        $$->type = take_join_type($1);
        $$->table = $3;
        $$->join_expression = $4;
    }
  | NATURAL join_type JOIN table {
        $$ = kestrane_node_join_create();
        $$->natural = 1;
        $$->type = take_join_type($2);
        $$->table = $4;
    }
  | CROSS JOIN table {
        $$ = kestrane_node_join_create();
        $$->type = 1;
        $$->table = $3;
    }
    ;

join_type:
    %empty { $$ = join_type(2); }
  | INNER { $$ = join_type(2); }
  | OUTER { $$ = join_type(3); }
  | LEFT { $$ = join_type(3); }
  | RIGHT { $$ = join_type(4); }
  | FULL { $$ = join_type(5); }
  | LEFT OUTER { $$ = join_type(3); }
  | RIGHT OUTER { $$ = join_type(4); }
  | FULL OUTER { $$ = join_type(5); }
    ;

join_expression:
    %empty { $$ = nullptr; }
  | ON expression { $$ = kestrane_node_join_expression_create(); $$->expression = $2; }
  | USING '(' identifier_list ')' {
        $$ = kestrane_node_join_expression_create();
        $$->identifier_list = $3;
    }
    ;

table:
    identifier { $$ = table($1, nullptr); }
  | identifier identifier { $$ = table($1, $2); }
  | identifier AS identifier { $$ = table($1, $3); }
    ;

/* ---- clauses --------------------------------------------------------- */

where_clausule:
    %empty { $$ = nullptr; }
  | WHERE expression { $$ = kestrane_node_where_clausule_create(); $$->expression = $2; }
    ;

group_by_clausule:
    %empty { $$ = nullptr; }
  | GROUP BY column_reference_list having_clausule {
        $$ = kestrane_node_group_by_clausule_create();
        $$->column_reference_list = $3;
        $$->having_clausule = $4;
    }
    ;

having_clausule:
    %empty { $$ = nullptr; }
  | HAVING expression { $$ = kestrane_node_having_clausule_create(); $$->expression = $2; }
    ;

order_by_clausule:
    %empty { $$ = nullptr; }
  | ORDER BY order_by_list { $$ = kestrane_node_order_by_clausule_create(); $$->order_by_list = $3; }
    ;

order_by_list:
    order_by_list ',' order_by_item {
        $$ = kestrane_node_order_by_list_create();
        $$->order_by_list = $1;
        $$->order_by_item = $3;
    }
  | order_by_item { $$ = kestrane_node_order_by_list_create(); $$->order_by_item = $1; }
    ;

order_by_item:
    expression { $$ = order_by_item($1, 1); }
  | expression ASC { $$ = order_by_item($1, 1); }
  | expression DESC { $$ = order_by_item($1, 2); }
    ;

limit_clausule:
    %empty { $$ = nullptr; }
  | LIMIT ALL { $$ = nullptr; }
  | LIMIT const_integer { $$ = limit($2, nullptr); }
  | LIMIT const_integer OFFSET const_integer { $$ = limit($2, $4); }
  | OFFSET const_integer { $$ = limit(nullptr, $2); }
  | LIMIT ALL OFFSET const_integer { $$ = limit(nullptr, $4); }
    ;

/* ---- select lists ----------------------------------------------------- */

distinct_select_list:
    select_list { $$ = kestrane_node_distinct_select_list_create(); $$->select_list = $1; }
  | ALL select_list { $$ = kestrane_node_distinct_select_list_create(); $$->select_list = $2; }
  | distinct select_list {
        $$ = kestrane_node_distinct_select_list_create();
        $$->distinct = $1;
        $$->select_list = $2;
    }
    ;

distinct:
    DISTINCT { $$ = kestrane_node_distinct_create(); }
  | DISTINCT ON '(' select_list ')' { $$ = kestrane_node_distinct_create(); $$->select_list = $4; }
    ;

select_list:
    select_item { $$ = kestrane_node_select_list_create(); $$->select_item = $1; }
  | select_list ',' select_item { $$ = kestrane_node_select_list_create(); $$->select_list = $1; $$->select_item = $3; }
    ;

select_item:
    '*' { $$ = kestrane_node_select_item_create(); }
  | identifier '.' '*' { $$ = kestrane_node_select_item_create(); $$->identifier = $1; }
  | expression { $$ = kestrane_node_select_item_create(); $$->expression = $1; }
  | expression AS identifier {
        $$ = kestrane_node_select_item_create();
        $$->expression = $1;
        $$->identifier = $3;
    }
    ;

/* ---- expressions ------------------------------------------------------ */

expression:
    column_reference { $$ = kestrane_node_expression_create(); $$->column_reference = $1; }
  | function_call { $$ = kestrane_node_expression_create(); $$->function_call = $1; }
  | const_generic { $$ = kestrane_node_expression_create(); $$->const_generic = $1; }
  | '(' expression ')' { $$ = kestrane_node_expression_create(); $$->expression_1 = $2; }
  | expression '*' expression { $$ = operation(OPERATOR(multiplicity), $1, $3); }
  | expression '/' expression { $$ = operation(OPERATOR(divide), $1, $3); }
  | expression '%' expression { $$ = operation(OPERATOR(modulo), $1, $3); }
  | expression '+' expression { $$ = operation(OPERATOR(addition), $1, $3); }
  | expression '-' expression { $$ = operation(OPERATOR(substraction), $1, $3); }
  | expression '<' expression {
        if (chained($3, chain_set::comparison)) { refuse_chain($1, $3); YYERROR; }
        $$ = link(operation(OPERATOR(lesser), $1, $3), $1, chain_set::comparison);
    }
  | expression '>' expression {
        if (chained($3, chain_set::comparison)) { refuse_chain($1, $3); YYERROR; }
        $$ = link(operation(OPERATOR(greater), $1, $3), $1, chain_set::comparison);
    }
  | expression "<=" expression { $$ = operation(OPERATOR(not_greater), $1, $3); }
  | expression ">=" expression { $$ = operation(OPERATOR(not_lesser), $1, $3); }
  | expression "!=" expression { $$ = operation(OPERATOR(not_equal), $1, $3); }
  | expression '=' expression { $$ = operation(OPERATOR(equal), $1, $3); }
  | expression '^' expression { $$ = operation(OPERATOR(power), $1, $3); }
  | '@' expression %prec PREFIX_OPERATOR { $$ = operation(OPERATOR(abs), $2); }
  | '-' expression %prec UNARY_MINUS { $$ = operation(OPERATOR(uminus), $2); }
    /* BETWEEN is written before AND: in a b AND c that could end a
     * BETWEEN's upper bound or be a conjunction, the BETWEEN is completed
     * (the earlier production wins), so that a BETWEEN 1 AND 5 AND b > 0
     * is a conjunction of the range and the comparison. */
  | expression BETWEEN expression AND expression %prec BETWEEN {
        if (chained($5, chain_set::range)) { refuse_chain($1, $3, $5); YYERROR; }
        $$ = link(operation(OPERATOR(between), $1, $3, $5), $1, chain_set::range);
    }
  | expression NOT BETWEEN expression AND expression %prec BETWEEN {
        if (chained($6, chain_set::range)) { refuse_chain($1, $4, $6); YYERROR; }
        $$ = operation(OPERATOR(not_between), $1, $4, $6);
    }
    /* BETWEEN, LIKE and ILIKE right after an ESCAPE part (see read_token)
     * read as the keywords themselves, but begin no chain. */
  | expression BETWEEN_AFTER_ESCAPE expression AND expression %prec BETWEEN {
        if (chained($5, chain_set::range)) { refuse_chain($1, $3, $5); YYERROR; }
        $$ = operation(OPERATOR(between), $1, $3, $5);
    }
  | expression AND expression { $$ = operation(OPERATOR(and), $1, $3); }
  | expression OR expression { $$ = operation(OPERATOR(or), $1, $3); }
  | expression "<<" expression { $$ = operation(OPERATOR(shift_left), $1, $3); }
  | expression ">>" expression { $$ = operation(OPERATOR(shift_right), $1, $3); }
  | "|/" expression %prec PREFIX_OPERATOR { $$ = operation(OPERATOR(square_root), $2); }
  | expression "||" expression { $$ = operation(OPERATOR(concatenate), $1, $3); }
  | "||/" expression %prec PREFIX_OPERATOR { $$ = operation(OPERATOR(cubic_root), $2); }
  | NOT expression %prec PREFIX_NOT { $$ = operation(OPERATOR(not), $2); }
  | expression ISNULL { $$ = operation(OPERATOR(is_null), $1); }
  | expression NOTNULL { $$ = operation(OPERATOR(is_not_null), $1); }
  | expression IS DISTINCT FROM expression %prec IS {
        $$ = operation(OPERATOR(distinct_from), $1, $5);
    }
  | expression IS NULL { $$ = operation(OPERATOR(is_null), $1); }
  | expression IS NOT NULL %prec IS { $$ = operation(OPERATOR(is_not_null), $1); }
  | expression IS const_boolean { $$ = truth_test(OPERATOR(is), $1, $3); }
  | expression IS NOT const_boolean %prec IS { $$ = truth_test(OPERATOR(is_not), $1, $4); }
    /* The pattern operators take their ESCAPE part as they are built (see
     * kestrane_escape_parts.h). */
  | expression LIKE expression {
        if (chained($3, chain_set::pattern)) { refuse_chain($1, $3); YYERROR; }
        $$ = link(pattern(OPERATOR(like), $1, $3, pattern_form::keyword), $1, chain_set::pattern);
    }
  | expression LIKE_AFTER_ESCAPE expression %prec LIKE {
        if (chained($3, chain_set::pattern)) { refuse_chain($1, $3); YYERROR; }
        $$ = pattern(OPERATOR(like), $1, $3, pattern_form::keyword);
    }
  | expression NOT LIKE expression %prec LIKE {
        if (chained($4, chain_set::pattern)) { refuse_chain($1, $4); YYERROR; }
        $$ = pattern(OPERATOR(not_like), $1, $4, pattern_form::keyword);
    }
    /* !~~ exists only with an ESCAPE part. */
  | expression "!~~" { kestrane::escapes::required_pattern_opened(); } expression %prec ESCAPED_PATTERN {
        kestrane::escapes::required_pattern_closed();
        $$ = pattern(OPERATOR(not_like), $1, $4, pattern_form::escape_required);
    }
  | expression "~~" expression { $$ = pattern(OPERATOR(like), $1, $3, pattern_form::symbol); }
  | expression ILIKE expression {
        if (chained($3, chain_set::pattern)) { refuse_chain($1, $3); YYERROR; }
        $$ = link(pattern(OPERATOR(ilike), $1, $3, pattern_form::keyword), $1, chain_set::pattern);
    }
  | expression ILIKE_AFTER_ESCAPE expression %prec ILIKE {
        if (chained($3, chain_set::pattern)) { refuse_chain($1, $3); YYERROR; }
        $$ = pattern(OPERATOR(ilike), $1, $3, pattern_form::keyword);
    }
  | expression NOT ILIKE expression %prec ILIKE {
        if (chained($4, chain_set::pattern)) { refuse_chain($1, $4); YYERROR; }
        $$ = pattern(OPERATOR(not_ilike), $1, $4, pattern_form::keyword);
    }
  | expression "~~*" expression { $$ = pattern(OPERATOR(ilike), $1, $3, pattern_form::symbol); }
  | expression "!~~*" expression { $$ = pattern(OPERATOR(not_ilike), $1, $3, pattern_form::symbol); }
  | expression SIMILAR TO expression %prec LIKE {
        if (chained($4, chain_set::pattern)) { refuse_chain($1, $4); YYERROR; }
        $$ = pattern(OPERATOR(similar_to), $1, $4, pattern_form::keyword);
    }
  | expression NOT SIMILAR TO expression %prec LIKE {
        if (chained($5, chain_set::pattern)) { refuse_chain($1, $5); YYERROR; }
        $$ = pattern(OPERATOR(not_similar_to), $1, $5, pattern_form::keyword);
    }
  | expression '~' expression { $$ = operation(OPERATOR(regex), $1, $3); }
  | expression "~*" expression { $$ = operation(OPERATOR(iregex), $1, $3); }
  | expression "!~" expression { $$ = operation(OPERATOR(not_regex), $1, $3); }
  | expression "!~*" expression { $$ = operation(OPERATOR(not_iregex), $1, $3); }
  | "!!" expression %prec UNARY_MINUS { $$ = operation(OPERATOR(factorial), $2); }
  | expression '!' {
        node_expression* factorial = operator_node(OPERATOR(factorial), $1, nullptr, nullptr);
        $$ = kestrane::escapes::operator_built(kestrane::escapes::postfix_factorial_built(factorial));
    }
  | expression '&' expression { $$ = operation(OPERATOR(bitwise_and), $1, $3); }
  | expression '|' expression { $$ = operation(OPERATOR(bitwise_or), $1, $3); }
  | expression '#' expression { $$ = operation(OPERATOR(bitwise_xor), $1, $3); }
  | '~' expression %prec PREFIX_OPERATOR { $$ = operation(OPERATOR(bitwise_not), $2); }
  | cast_expression {
        $$ = kestrane_node_expression_create();
        $$->cast_expression = $1;
        $$ = kestrane::escapes::operator_built($$);
    }
  | overlaps_expression OVERLAPS overlaps_expression {
        $$ = kestrane_node_expression_create();
        $$->operator_ = copy_text(OPERATOR(overlaps));
        $$->overlaps_expression_1 = $1;
        $$->overlaps_expression_2 = $3;
    }
  | case_expression { $$ = kestrane_node_expression_create(); $$->case_expression = $1; }
    /* An ESCAPE part binds tighter than anything: it is held after what
     * it follows until the pattern operator whose pattern it ends takes it. */
  | expression escape { $$ = kestrane::escapes::hold($1, $2); }
    ;

/* ---- CASE, OVERLAPS pairs and literals -------------------------------- */

case_expression:
    CASE expression when_list else_clausule END {
        $$ = kestrane_node_case_expression_create();
        $$->expression = $2;
        $$->when_list = $3;
        $$->else_clausule = $4;
    }
  | CASE when_list else_clausule END {
        $$ = kestrane_node_case_expression_create();
        $$->when_list = $2;
        $$->else_clausule = $3;
    }
    ;

when_list:
    when_list when_item { $$ = kestrane_node_when_list_create(); $$->when_list = $1; $$->when_item = $2; }
  | when_item { $$ = kestrane_node_when_list_create(); $$->when_item = $1; }
    ;

when_item:
    WHEN expression THEN expression {
        $$ = kestrane_node_when_item_create();
        $$->expression_1 = $2;
        $$->expression_2 = $4;
    }
    ;

else_clausule:
    %empty { $$ = nullptr; }
  | ELSE expression { $$ = kestrane_node_else_clausule_create(); $$->expression = $2; }
    ;

overlaps_expression:
    '(' expression ',' expression ')' {
        $$ = kestrane_node_overlaps_expression_create();
        $$->expression_1 = $2;
        $$->expression_2 = $4;
    }
    ;

const_string:
    STRING_CONSTANT { $$ = kestrane_node_const_string_create(); $$->string = $1; }
    ;

const_integer:
    INTEGER_CONSTANT { $$ = kestrane_node_const_integer_create(); $$->integer = $1; }
    ;

const_floating:
    FLOATING_CONSTANT { $$ = kestrane_node_const_floating_create(); $$->floating = $1; }
    ;

escape:
    ESCAPE STRING_CONSTANT { $$ = kestrane_node_escape_create(); $$->string = $2; }
    ;

const_boolean:
    TRUE { $$ = boolean(1); }
  | FALSE { $$ = boolean(2); }
  | UNKNOW { $$ = boolean(3); }
    ;

/* ---- casts ------------------------------------------------------------ */

cast_expression:
    CAST '(' expression AS identifier ')' {
        $$ = kestrane_node_cast_expression_create();
        $$->expression = $3;
        $$->type = take_type($5);
    }
  | expression "::" identifier {
        $$ = kestrane_node_cast_expression_create();
        $$->expression = $1;
        $$->type = take_type($3);
    }
    ;

/* ---- function calls and their arguments ------------------------------- */

function_call:
    identifier '(' ')' { $$ = call($1); }
  | DATETIME_KEYWORD { $$ = call(identifier_of($1)); }
  | DATETIME_KEYWORD '(' ')' { $$ = call(identifier_of($1)); }
  | DATETIME_KEYWORD '(' expressions_list ')' { $$ = call(identifier_of($1)); $$->expressions_list = $3; }
  | identifier '(' agregate_expression ')' { $$ = call($1); $$->agregate_expression = $3; }
  | identifier '(' expressions_list ')' { $$ = call($1); $$->expressions_list = $3; }
  | identifier '(' using_argument ')' { $$ = call($1); $$->using_argument = $3; }
  | identifier '(' placing_from_for_argument ')' { $$ = call($1); $$->placing_from_for_argument = $3; }
  | identifier '(' from_for_argument ')' { $$ = call($1); $$->from_for_argument = $3; }
  | identifier '(' in_argument ')' { $$ = call($1); $$->in_argument = $3; }
  | identifier '(' trim_argument ')' { $$ = call($1); $$->trim_argument = $3; }
    ;

using_argument:
    expression USING identifier {
        $$ = kestrane_node_using_argument_create();
        $$->expression = $1;
        $$->identifier = $3;
    }
    ;

placing_from_for_argument:
    expression PLACING expression FROM expression {
        $$ = kestrane_node_placing_from_for_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
        $$->expression_3 = $5;
    }
  | expression PLACING expression FROM expression FOR expression {
        $$ = kestrane_node_placing_from_for_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
        $$->expression_3 = $5;
        $$->expression_4 = $7;
    }
  | expression PLACING expression FOR expression {
        $$ = kestrane_node_placing_from_for_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
        $$->expression_4 = $5;
    }
  | expression PLACING expression {
        $$ = kestrane_node_placing_from_for_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
    }
    ;

from_for_argument:
    expression FROM expression {
        $$ = kestrane_node_from_for_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
    }
  | expression FROM expression FOR expression {
        $$ = kestrane_node_from_for_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
        $$->expression_3 = $5;
    }
    ;

in_argument:
    expression IN expression {
        $$ = kestrane_node_in_argument_create();
        $$->expression_1 = $1;
        $$->expression_2 = $3;
    }
    ;

trim_argument:
    LEADING expression FROM expression { $$ = trim(2, $2, $4); }
  | TRAILING expression FROM expression { $$ = trim(3, $2, $4); }
  | BOTH expression FROM expression { $$ = trim(1, $2, $4); }
  | LEADING FROM expression { $$ = trim(2, nullptr, $3); }
  | TRAILING FROM expression { $$ = trim(3, nullptr, $3); }
  | BOTH FROM expression { $$ = trim(1, nullptr, $3); }
  | FROM expression { $$ = trim(1, nullptr, $2); }
    ;

agregate_expression:
    DISTINCT expression { $$ = aggregate(1, $2); }
  | ALL expression { $$ = aggregate(2, $2); }
  | '*' { $$ = aggregate(3, nullptr); }
    ;

expressions_list:
    expression { $$ = kestrane_node_expressions_list_create(); $$->expression = $1; }
  | expressions_list ',' expression {
        $$ = kestrane_node_expressions_list_create();
        $$->expressions_list = $1;
        $$->expression = $3;
    }
    ;

/* ---- constants and typed literals ------------------------------------- */

const_generic:
    const_boolean { $$ = kestrane_node_const_generic_create(); $$->const_boolean = $1; }
  | const_string { $$ = kestrane_node_const_generic_create(); $$->const_string = $1; }
  | const_integer { $$ = kestrane_node_const_generic_create(); $$->const_integer = $1; }
  | const_floating { $$ = kestrane_node_const_generic_create(); $$->const_floating = $1; }
  | NULL { $$ = kestrane_node_const_generic_create(); }
  | identifier const_string at_time_zone { $$ = typed_literal(take_name($1), $2, $3); }
    /* A two-word type name such as double precision is looked up with one
     * blank between its words. */
  | identifier identifier const_string at_time_zone {
        kestrane_tmp = kestrane_sconcat($1->name, $2->name);
        kestrane_node_identifier_free($1);
        kestrane_node_identifier_free($2);
        $$ = typed_literal(std::exchange(kestrane_tmp, nullptr), $3, $4);
    }
    ;

at_time_zone:
    %empty { $$ = nullptr; }
  | AT identifier ZONE const_string {
        $$ = at_time_zone(take_type($2) == KESTRANE_TYPE_TIME ? 1 : 3, $4);
    }
  | AT identifier ZONE identifier const_string {
        const int first = take_type($2);
        const int second = take_type($4);
        $$ = at_time_zone(first == KESTRANE_TYPE_TIME && second == KESTRANE_TYPE_INTERVAL ? 2 : 3, $5);
    }
    ;

/* ---- identifiers and columns ------------------------------------------ */

column_reference_list:
    column_reference_list ',' column_reference {
        $$ = kestrane_node_column_reference_list_create();
        $$->column_reference_list = $1;
        $$->column_reference = $3;
    }
  | column_reference { $$ = kestrane_node_column_reference_list_create(); $$->column_reference = $1; }
    ;

column_reference:
    identifier { $$ = kestrane_node_column_reference_create(); $$->column_name = $1; }
  | identifier '.' identifier {
        $$ = kestrane_node_column_reference_create();
        $$->correlation_name = $1;
        $$->column_name = $3;
    }
    ;

identifier_list:
    identifier_list ',' identifier {
        $$ = kestrane_node_identifier_list_create();
        $$->identifier_list = $1;
        $$->identifier = $3;
    }
  | identifier { $$ = kestrane_node_identifier_list_create(); $$->identifier = $1; }
    ;

identifier:
    IDENTIFIER { $$ = identifier_of($1); }
    ;

%%

/* Both failures of a parse are reported here, on standard output. */
int yy_kestrane_error(const char* message) {
    std::printf("Error: %s\n", message);
    return 0;
}
