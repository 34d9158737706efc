#pragma once

// The extra kinds built so far, by slot: each kind's spec, its built-in list
// and, for a current-row kind, its built-in row.

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

// Null for a kind whose parser is not built.
const RowKindSpec* extraKindSpecAt(ExtraSlot slot);
// Empty for a kind without built-in rows.
RowList extraKindBuiltInList(ExtraSlot slot);
// The row a current-row kind falls back to; null for the others.
const void* extraKindBuiltInRow(ExtraSlot slot);

}  // namespace halvren::rules
