#pragma once

// Data blocks against the registry and their kind's field schema.

#include <span>
#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script {

// The block and, recursively, its nested blocks.
Status checkDataBlocks(CheckContext& context, const DataBlock& block);
// A value inside a block; `record`: a call-shaped value is a record literal.
Status checkBlockValue(CheckContext& context, ExprNode* value, bool record);
// A string literal written with a sigil names a block or project data.
Status checkReferenceLiteral(CheckContext& context, const ExprNode& node);
// A block of one of `kinds` (any kind when empty) named `name` as written or
// inside the module.
bool hasBlockNamed(const PackageRegistry& registry, const ScriptModule* module, std::string_view name,
                   std::span<const std::string_view> kinds);

}  // namespace halvren::script
