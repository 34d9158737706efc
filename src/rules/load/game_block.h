#pragma once

// The rows a `game` block stands for: experience levels, battle values,
// the campaign, music, animations, holds, videos and tunable literals.

#include "base/result.h"
#include "rules/load/pending_rows.h"

namespace halvren::rules {

// Appends the rows of the fields of one block of kind `game`, in the order
// the loader dispatches them. OutOfMemory, or applyRecordLiteral's error.
Status appendGameBlockRows(script::Arena& arena, const script::DataBlock& block, PendingRows& rows);

}  // namespace halvren::rules
