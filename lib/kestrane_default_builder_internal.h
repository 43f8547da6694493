/*
 * What the standard slot functions share between their sources (C++ only,
 * not exported).
 */
#ifndef KESTRANE_DEFAULT_BUILDER_INTERNAL_H
#define KESTRANE_DEFAULT_BUILDER_INTERNAL_H

#include "kestrane_builder.h"

namespace kestrane {

/* A builder's slot for one operator; all operator slots have one type. */
using operator_slot = kestrane_build_operator_multiplicity_function builder::*;

/* The operator slot that an expression's operator name names: the first in
 * slot order whose "operator_" + name equals it exactly (whole text, letter
 * case included); NULL when none does. */
operator_slot find_operator_slot(const char* name);

}  // namespace kestrane

#endif
