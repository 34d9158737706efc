#pragma once

// Block fields that stand for rows keyed by the block: report_icon of a
// fighter becomes KillIcon(fighter = ..., icon = ...), and the like.

#include <string_view>

#include "base/result.h"
#include "rules/load/pending_rows.h"

namespace halvren::rules {

// Appends the rows the block's linked fields give. `moduleName` is the
// declaring module's qualified name (empty for none); in nested mode only
// the links that apply to nested blocks run, keyed by the bare name.
Status linkBlockFieldsToRows(script::Arena& arena, std::string_view moduleName, const script::DataBlock& block,
                             PendingRows& rows, bool nested);

// Each block in order in nested mode with an empty module name, then its
// own nested blocks, depth first; stops at the first error.
Status linkNestedBlocks(script::Arena& arena, script::Span<script::DataBlock> blocks, PendingRows& rows);

}  // namespace halvren::rules
