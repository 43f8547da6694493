# Compares the conflicts that bison found in a grammar with the counts that
# the grammar locks, and fails on any difference.
#
# bison cannot lock reduce/reduce conflicts of a deterministic parser with
# %expect-rr, and once %expect is given it rejects every reduce/reduce
# conflict; the grammar therefore states both counts in lines of the form
#     locked shift/reduce conflicts: N
#     locked reduce/reduce conflicts: N
# and this script checks them against bison's state report.
#
#   cmake -DGRAMMAR=<file.y> -DREPORT=<bison report> -DSTAMP=<file> -P check_grammar_conflicts.cmake

file(READ "${GRAMMAR}" grammar)
foreach(kind shift reduce)
  if(NOT grammar MATCHES "locked ${kind}/reduce conflicts: ([0-9]+)")
    message(FATAL_ERROR "${GRAMMAR}: no line 'locked ${kind}/reduce conflicts: N'")
  endif()
  set(locked_${kind} ${CMAKE_MATCH_1})
  set(found_${kind} 0)
endforeach()

file(STRINGS "${REPORT}" states REGEX "^State [0-9]+ conflicts:")
foreach(state IN LISTS states)
  foreach(kind shift reduce)
    if(state MATCHES "([0-9]+) ${kind}/reduce")
      math(EXPR found_${kind} "${found_${kind}} + ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()

set(mismatch "")
foreach(kind shift reduce)
  if(NOT found_${kind} EQUAL locked_${kind})
    string(APPEND mismatch "\n  ${kind}/reduce conflicts: ${found_${kind}} found, ${locked_${kind}} locked")
  endif()
endforeach()
if(mismatch)
  message(FATAL_ERROR "${GRAMMAR}: the grammar's conflicts changed (see ${REPORT}):${mismatch}")
endif()
file(TOUCH "${STAMP}")
