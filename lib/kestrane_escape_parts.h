/*
 * The ESCAPE parts of the pattern operators, placed while the grammar
 * parses (C++ only, not exported).
 *
 * ESCAPE 'c' ends the pattern of a LIKE, ILIKE or SIMILAR TO. The grammar
 * cannot tell, when a pattern begins, whether an ESCAPE will end it, and
 * an ESCAPE that waited for the operators before it to be complete would
 * change how the operators after it group. So the grammar reads an ESCAPE
 * part as binding tighter than anything, holding it after the operand it
 * follows (hold), and goes on as if it were not there; the pattern
 * operator whose pattern it ends takes it as soon as it is built
 * (pattern_built), and whatever followed the ESCAPE in the pattern moves
 * above the operator. Every operator built on top of a held ESCAPE gives it
 * a chance to be placed (operator_built); the statement's end places what
 * is left (statement_complete).
 *
 * Which operator takes an ESCAPE: the LIKE, ILIKE or SIMILAR TO whose
 * pattern it ends, as PostgreSQL reads it; an operator ~~ ~~* !~~* in that
 * pattern never does (a LIKE b ~~ c ESCAPE 'x' is LIKE's). The forms that
 * PostgreSQL refuses but that have always been read here keep being read:
 * an ESCAPE after a symbol operator's pattern (a ~~ b ESCAPE 'x'), after
 * operators that bind looser than the pattern operator before them (a ~~ b
 * || c ESCAPE 'x'), and the !~~, which exists only with an ESCAPE.
 */
#ifndef KESTRANE_ESCAPE_PARTS_H
#define KESTRANE_ESCAPE_PARTS_H

#include <cstddef>

#include "kestrane_tree_node.h"

namespace kestrane::escapes {

/* Forgets what an earlier parse left pending. */
void begin_parse();

/* Gives back the storage the placing keeps between parses. */
void release();

/* The steps the placing of ESCAPE parts took in the last parse: every node
 * that one of its searches visited. Tests read it to see that the work
 * grows with the statement and no faster. */
std::size_t steps_taken();

/*
 * The longest run of ESCAPE parts, one right after another's literal. A
 * statement PostgreSQL reads has none longer than one: its pattern
 * operator is complete, and takes its ESCAPE, before another can follow.
 * Longer runs come only from chains of pattern operators that PostgreSQL
 * refuses (a SIMILAR TO b SIMILAR TO c ... ESCAPE 'x' ESCAPE 'y' ...), and each part of
 * a run may cost a search over the whole chain: the bound keeps the work
 * linear in the statement. A longer run is a syntax error.
 */
constexpr int kLongestRun = 16;

/* `written` followed by the ESCAPE part `escape`: a node that holds the
 * ESCAPE after it until a pattern operator takes it. */
node_expression* hold(node_expression* written, node_escape* escape);

/* An operator node just built; an ESCAPE held at the end of an operand
 * that its text goes on after is placed where it can be. Returns the node
 * that now stands for it. */
node_expression* operator_built(node_expression* node);

/* A factorial written after its operand (a !): where its operand ends
 * with a held ESCAPE, it follows that ESCAPE, which the prefix form !! a
 * of the same operator would not. */
node_expression* postfix_factorial_built(node_expression* node);

/* How a pattern operator was written: a keyword (LIKE, ILIKE, SIMILAR TO
 * and their negations), a symbol (~~, ~~*, !~~*), or !~~, which must have
 * an ESCAPE. */
enum class pattern_form { keyword, symbol, escape_required };

/* A pattern operator just built: it takes the first ESCAPE held in its
 * pattern, and what followed that ESCAPE moves above it. Returns the node
 * that now stands for it. */
node_expression* pattern_built(node_expression* node, pattern_form form);

/* The pattern of a !~~ begins, or ends with the operator's being built.
 * While one is open, what follows a held ESCAPE is left as it is: the !~~
 * takes the first ESCAPE in its pattern. */
void required_pattern_opened();
void required_pattern_closed();

/* The statement is complete: places every ESCAPE still held. False when
 * one cannot be placed, or a !~~ has none. */
bool statement_complete(node_main* statement);

}  // namespace kestrane::escapes

#endif
